#pragma once

#include <cstdint>

// When a client pin's delivery loop hands out its next sample. Samples keep
// the client's rate: one for every frame time, each with a due time on a
// schedule. A new engine picture goes out as soon as it is written when that
// is within half a frame time of the next sample's due time (or since the
// window of the sample before closed); a sample for which no new picture
// came goes out half a frame time after its due time with the picture there
// is (the engine is slower, stopped or absent). The schedule moves towards
// the moments the pictures go out, so that they fall in the middle of their
// windows, but by at most half a frame time from where the client's rate
// alone would put it, and that allowance comes back by a 256th of a frame
// time a frame: a camera whose clock runs a little fast or slow is followed
// for good, one of another rate is not, and over any long stretch the client
// gets its own rate within that 256th.
class FramePace {
public:
    // `frameNs`: the client's frame time; `now`: the stream's start, when
    // the first sample is due.
    FramePace(std::int64_t frameNs, std::int64_t now);

    // From when a new picture may go out.
    std::int64_t opens() const;
    // When the sample goes out without a new picture.
    std::int64_t closes() const { return due_ + frame_ / 2; }

    // A sample went out at `now`; `fresh`: it carried a new picture.
    void delivered(std::int64_t now, bool fresh);

private:
    std::int64_t frame_;
    std::int64_t due_;
    // When the window of the sample before closed: the next one opens no
    // later, so that no moment is outside every window.
    std::int64_t lastCloses_;
    // How far the schedule stands from where the client's rate alone would
    // put it, within ±frame_ / 2.
    std::int64_t shift_ = 0;
};
