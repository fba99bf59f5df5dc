#pragma once

#include <cstdint>

// Sample times of the screen and window sources, in milliseconds since the
// send loop started: the first frame carries 0, each later one the previous
// time plus the whole milliseconds between the two clock readings before it
// (one at the start, one after each stamped frame).
class SampleStamper {
public:
    explicit SampleStamper(std::int64_t startNs);
    // The time for the next frame; `afterNs` is the clock read right after
    // this frame was stamped.
    std::int64_t stamp(std::int64_t afterNs);

private:
    std::int64_t lastReadingNs_;
    std::int64_t previousReadingNs_;
    std::int64_t lastSampleMs_ = -1;
};
