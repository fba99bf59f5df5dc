#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class CaptureClock;
class PeriodPacer;
class SampleStamper;
class SourceDataCallBack;
struct VideoData;

// The threads, pacing and hand-over that the screen and the window capture
// share: each runs a grab thread and a send thread, both stepping once per
// frame period until stopped.
class CaptureLoop {
public:
    CaptureLoop();
    ~CaptureLoop();
    CaptureLoop(const CaptureLoop&) = delete;
    CaptureLoop& operator=(const CaptureLoop&) = delete;

    // Ends threads still running from an earlier start, then runs grab and
    // send on threads of their own.
    void start(std::function<void()> grab, std::function<void()> send);
    // Tells both threads to end, wakes them from their wait and joins them.
    void stop();
    bool running() const { return running_; }

    // Runs step() once per period of frameRate (read anew each time: the user
    // may change the rate while capturing) for as long as keepGoing() holds.
    // A step that returns false had nothing to do; it is tried again after a
    // millisecond instead of a whole period.
    void run(const std::atomic<int>& frameRate, const std::function<bool()>& keepGoing,
        const std::function<bool()>& step);

    // Stamps a frame as a capture frame (sample time, source type, capture
    // time) and hands it to the sink, if one is still there.
    static void send(boost::shared_ptr<VideoData> frame, SampleStamper& stamper, CaptureClock& clock,
        const boost::weak_ptr<SourceDataCallBack>& sink);

    // The monotonic clock in nanoseconds, which the sample stamps count in.
    static std::int64_t nowNs();

private:
    void join();

    std::unique_ptr<PeriodPacer> pacer_;
    std::atomic<bool> running_ {false};
    std::thread grabThread_;
    std::thread sendThread_;
};
