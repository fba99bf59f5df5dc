/*
 * Delivers events through a copy of the callback taken under the lock and called after the lock is
 * released. A callback may thus replace itself or cause another event without deadlock, but one
 * just replaced can still be running.
 */
#include "src/screencap/ScreenCast.h"

void ScreenCast::setEventCallback(const ScreenCapture::EventCallback& callback)
{
    std::lock_guard<std::mutex> lock(eventMutex_);
    eventCallback_ = callback;
}

void ScreenCast::sendEvent(ScreenCapture::capture_event event)
{
    ScreenCapture::EventCallback callback;
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        callback = eventCallback_;
    }
    if (callback)
        callback(event, boost::any(0));
}

bool ScreenCast::sendSize(QSize size)
{
    ScreenCapture::EventCallback callback;
    {
        std::lock_guard<std::mutex> lock(eventMutex_);
        callback = eventCallback_;
    }
    if (!callback)
        return false;
    callback(ScreenCapture::event_size_changed, boost::any(size));
    return true;
}
