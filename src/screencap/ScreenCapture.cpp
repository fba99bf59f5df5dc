/*
 * Remembers the callbacks, frame rate and record path, and passes them to whichever capture is
 * running. Settings may therefore come before or after beginCapture(): each setter stores its
 * value and also writes it to the current capture, and a new capture is given the stored values
 * before it starts. Copies of the controller share all of this through impl_.
 */
#include "src/screencap/ScreenCapture.h"

#include "src/screencap/ScreenCut.h"
#include "src/screencap/WindowCapture.h"

#include <boost/make_shared.hpp>

class ScreenCapture::Impl {
public:
    EventCallback eventCallback;
    boost::weak_ptr<SourceDataCallBack> dataCallback;
    int frameRate = 15;
    int captureType = -1;
    boost::shared_ptr<ScreenCast> cast;
    QString recordPath;
};

ScreenCapture::ScreenCapture()
    : impl_(boost::make_shared<Impl>())
{
}

ScreenCapture::ScreenCapture(const ScreenCapture& other) = default;
ScreenCapture& ScreenCapture::operator=(const ScreenCapture& other) = default;
ScreenCapture::~ScreenCapture() = default;

void ScreenCapture::setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback)
{
    impl_->dataCallback = callback;
    if (impl_->cast)
        impl_->cast->dataCallback = callback;
}

void ScreenCapture::setEventCallback(EventCallback& callback)
{
    impl_->eventCallback = callback;
    if (impl_->cast)
        impl_->cast->setEventCallback(callback);
}

void ScreenCapture::setFrameRate(int rate)
{
    impl_->frameRate = rate;
    if (impl_->cast)
        impl_->cast->frameRate = rate;
}

void ScreenCapture::setRecordPath(const QString& path)
{
    impl_->recordPath = path;
    if (impl_->cast)
        impl_->cast->recordPath = path;
}

void ScreenCapture::beginCapture(capture_type type)
{
    // The old capture has to end before another one puts its windows on the screen.
    if (impl_->cast)
        impl_->cast->stop();
    boost::shared_ptr<ScreenCast> made;
    switch (type) {
    case capture_fullscreen:
        // The shared pointer is created from the concrete type, so its deleter destroys a
        // ScreenCut even after the conversion to ScreenCast, which has no virtual destructor.
        made = boost::shared_ptr<ScreenCut>(new ScreenCut(true));
        break;
    case capture_window:
        made = boost::shared_ptr<WindowCapture>(new WindowCapture());
        break;
    case capture_region:
        made = boost::shared_ptr<ScreenCut>(new ScreenCut(false));
        break;
    default:
        // An unknown type leaves the previous capture in place, already stopped.
        impl_->captureType = type;
        return;
    }
    // Stored before start(), which for a region runs a modal picker, so that setters and
    // stopCapture() called meanwhile reach the new capture.
    impl_->cast = made;
    made->dataCallback = impl_->dataCallback;
    made->setEventCallback(impl_->eventCallback);
    made->frameRate = impl_->frameRate;
    made->recordPath = impl_->recordPath;
    made->start();
    impl_->captureType = type;
}

void ScreenCapture::stopCapture()
{
    if (impl_->cast)
        impl_->cast->stop();
}

ScreenCapture::CaptureState ScreenCapture::getState()
{
    return impl_->cast ? static_cast<CaptureState>(impl_->cast->state.load()) : state_none;
}

void ScreenCapture::startRecord(bool)
{
}

void ScreenCapture::switchToolbarTheme(capture_type, skin_type)
{
}
