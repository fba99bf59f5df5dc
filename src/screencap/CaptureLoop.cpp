/*
 * Runs a grab and a send function on two threads and paces the steps made in run(). Waits in run()
 * go through the one shared pacer, so a single wake ends them all. stop() clears running_ before
 * it wakes and joins the threads, and the destructor goes through stop() too.
 */
#include "src/screencap/CaptureLoop.h"

#include "src/base/CaptureClock.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"
#include "src/screencap/CaptureGeometry.h"
#include "src/screencap/FrameGrabber.h"
#include "src/screencap/SampleStamper.h"

#include <chrono>

CaptureLoop::CaptureLoop()
    : pacer_(std::make_unique<PeriodPacer>())
{
}

CaptureLoop::~CaptureLoop()
{
    stop();
}

void CaptureLoop::start(std::function<void()> grab, std::function<void()> send)
{
    join();
    running_ = true;
    // join() leaves the pacer stopped, in which state waits return at once, so it must be reset
    // before the new threads begin.
    pacer_->reset();
    grabThread_ = std::thread(std::move(grab));
    sendThread_ = std::thread(std::move(send));
}

void CaptureLoop::stop()
{
    running_ = false;
    join();
}

void CaptureLoop::join()
{
    pacer_->wake();
    if (grabThread_.joinable())
        grabThread_.join();
    if (sendThread_.joinable())
        sendThread_.join();
}

void CaptureLoop::run(const std::atomic<int>& frameRate, const std::function<bool()>& keepGoing,
    const std::function<bool()>& step)
{
    PeriodPacer& pacer = *pacer_;
    while (keepGoing()) {
        const auto started = std::chrono::steady_clock::now();
        const auto period = std::chrono::microseconds(CaptureGeometry::periodMicroseconds(frameRate));
        // The period counts from the start of the step, so the step's own time comes out of the
        // wait: at 30 frames a second, a 10 ms step is followed by about 23 ms.
        if (step())
            pacer.waitUntil(started + period);
        else
            pacer.waitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    }
}

void CaptureLoop::send(boost::shared_ptr<VideoData> frame, SampleStamper& stamper, CaptureClock& clock,
    const boost::weak_ptr<SourceDataCallBack>& sink)
{
    frame->sampleTime = stamper.stamp(nowNs());
    frame->sourceType = kSourceCapture;
    frame->captureTime = clock.now100ns();
    if (boost::shared_ptr<SourceDataCallBack> target = sink.lock())
        target->onVideoSource(frame);
}

std::int64_t CaptureLoop::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
