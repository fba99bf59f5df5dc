#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>

class CaptureClock;
class PeriodPacer;
class SampleStamper;
class SourceDataCallBack;
struct VideoData;

// The pacing and the hand-over that the screen and the window capture share:
// each runs a grab thread and a send thread, both stepping once per frame
// period.
class CaptureLoop {
public:
    // Runs step() once per period of frameRate (read anew each time: the user
    // may change the rate while capturing) for as long as keepGoing() holds.
    // A step that returns false had nothing to do; it is tried again after a
    // millisecond instead of a whole period.
    static void run(PeriodPacer& pacer, const std::atomic<int>& frameRate, const std::function<bool()>& keepGoing,
        const std::function<bool()>& step);

    // Stamps a frame as a capture frame (sample time, source type, capture
    // time) and hands it to the sink, if one is still there.
    static void send(boost::shared_ptr<VideoData> frame, SampleStamper& stamper, CaptureClock& clock,
        const boost::weak_ptr<SourceDataCallBack>& sink);

    // The monotonic clock in nanoseconds, which the sample stamps count in.
    static std::int64_t nowNs();
};
