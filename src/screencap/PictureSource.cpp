/*
 * Shows still pictures as a stream of video frames, sliding from one picture to the next. The
 * public methods pass to a shared Impl, whose setCurrentPixmap starts a thread when needed and
 * posts the picture to the queue that thread runs. There takePicture fits the picture and, for the
 * first one, calls tick, which sends a frame to the callback and sets the timer for the next tick.
 * current_, previous_ and slideOffset_ are used in those queued calls without a lock, while the
 * output size, set from outside, has a mutex.
 */
#include "src/screencap/PictureSource.h"

#include "platform/tracewell/Logger.h"
#include "src/screencap/PictureFrames.h"
#include "src/screencap/PictureSourceImpl.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"
#include "platform/threads/ThreadName.h"

#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>


#include <chrono>

namespace {
constexpr const char* kLogSource = "src\\picturesource";
}

PictureSource::PictureSource()
    : impl_(boost::make_shared<Impl>())
{
}

// Copies share one Impl, so stopping or changing one PictureSource acts on its copies too.
PictureSource::PictureSource(const PictureSource& other) = default;
PictureSource& PictureSource::operator=(const PictureSource& other) = default;
PictureSource::~PictureSource() = default;

void PictureSource::setCurrentPixmap(const QImage picture)
{
    impl_->setCurrentPixmap(picture);
}

void PictureSource::stopPictureSource()
{
    impl_->stop();
}

bool PictureSource::isPlaying()
{
    return impl_->playing;
}

void PictureSource::setSwitchTime(int milliseconds)
{
    impl_->switchTime = milliseconds;
}

void PictureSource::setFrameRate(int rate)
{
    impl_->frameRate = rate;
}

void PictureSource::setSourceSize(const QSize size)
{
    impl_->setOutputSize(size);
}

void PictureSource::setPicIsStatic(bool isStatic)
{
    impl_->isStatic = isStatic;
}

void PictureSource::setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback)
{
    impl_->callback = callback;
}

PictureSource::Impl::Impl()
    : timer_(*queue_)
{
}

PictureSource::Impl::~Impl()
{
    stop();
}

void PictureSource::Impl::setOutputSize(QSize size)
{
    std::lock_guard<std::mutex> lock(sizeMutex_);
    outputSize_ = size;
}

QSize PictureSource::Impl::outputSize()
{
    std::lock_guard<std::mutex> lock(sizeMutex_);
    return outputSize_;
}

void PictureSource::Impl::startThread()
{
    started = true;
    // After stop() the queue stays stopped, and run() would return at once without this.
    queue_->restart();
    // Keeps run() from returning while no picture or timer wait is queued.
    guard_.emplace(boost::asio::make_work_guard(*queue_));
    // Assigning to a std::thread that is still joinable ends the program, so an old one is let go
    // first.
    if (thread_.joinable())
        thread_.detach();
    // The thread has its own copy of the queue pointer, because the Impl may be destroyed on this
    // very thread while run() is still at work.
    thread_ = std::thread([queue = queue_] {
        setThreadName("picture-timer");
        queue->run();
    });
}

void PictureSource::Impl::setCurrentPixmap(const QImage& picture)
{
    if (!started)
        startThread();
    // Queued work holds the implementation weakly: a task left in the
    // stopped queue must not keep it (and the queue it owns) alive.
    boost::asio::post(*queue_, [weak = weakSelf(), picture] {
        if (auto self = weak.lock())
            self->takePicture(picture);
    });
}

boost::weak_ptr<PictureSource::Impl> PictureSource::Impl::weakSelf()
{
    return boost::weak_ptr<Impl>(shared_from_this());
}

void PictureSource::Impl::stop()
{
    playing = false;
    started = false;
    if (!thread_.joinable())
        return;
    guard_.reset();
    queue_->stop();
    // The destructor can run on the timer thread when the last task lets go
    // of the implementation; that thread cannot wait for itself.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void PictureSource::Impl::takePicture(const QImage& picture)
{
    const QSize output = outputSize();
    previous_ = current_;
    current_ = PictureFrames::fit(picture, output);
    // The first picture of a show slides in over black and starts the ticks; a later one just
    // replaces current_ for the running ticks to pick up.
    if (!playing) {
        previous_ = PictureFrames::black(output);
        playing = true;
        slideOffset_ = 0;
        tick(boost::system::error_code());
    }
}

void PictureSource::Impl::tick(const boost::system::error_code& error)
{
    // A wait cancelled is how a show ends: a stop, a new show that sets the
    // timer again, or the source going away.
    if (error == boost::asio::error::operation_aborted)
        return;
    if (error) {
        OV_LOG(ov::logger::kFailure, kLogSource, 111, "async_wait timer failed error:" << error.category().name() << ':' << error.value());
        return;
    }
    boost::shared_ptr<SourceDataCallBack> sink = callback.lock();
    if (!sink) {
        OV_LOG(ov::logger::kFailure, kLogSource, 118,
            "picture data callback is null error:" << error.category().name() << ':' << error.value());
        return;
    }
    if (!started)
        return;
    // Read once, so the slide step and the wait below use the same value even if setSwitchTime is
    // called meanwhile.
    const int interval = switchTime;
    if (playing && !current_.isNull()) {
        auto frame = boost::make_shared<VideoData>();
        if (previous_.isNull() || isStatic) {
            frame->image = current_;
        } else {
            const int width = current_.width();
            // At width 1920, 25 frames a second and 100 ms the step is 768: offsets 768 and 1536
            // draw slides, and 2304 is past the width, so the third tick sends the whole picture
            // and clears previous_. Later ticks resend current_.
            slideOffset_ += PictureFrames::slideStep(width, frameRate, interval);
            if (slideOffset_ > width) {
                frame->image = current_;
                previous_ = QImage();
                slideOffset_ = 0;
            } else {
                frame->image = PictureFrames::slideFrame(previous_, current_, slideOffset_, current_.size());
            }
        }
        frame->sourceType = kSourcePictures;
        frame->captureTime = clock_.now100ns();
        sink->onVideoSource(frame);
    }
    sink.reset();
    // A time of 0 or less waits 1 ms. Setting the expiry also cancels a wait still pending, which
    // then reaches tick as operation_aborted.
    timer_.expires_after(std::chrono::milliseconds(interval > 0 ? interval : 1));
    timer_.async_wait([weak = weakSelf()](const boost::system::error_code& e) {
        if (auto self = weak.lock())
            self->tick(e);
    });
}
