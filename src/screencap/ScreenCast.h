#pragma once

#include "src/base/HalvaneExport.h"
#include "src/screencap/ScreenCapture.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <mutex>

// A running screen capture behind the controller: the controller writes the
// members, then calls start(). No virtual destructor: a capture is made and
// destroyed through a shared pointer of its own concrete type.
class HALVANE_API ScreenCast {
public:
    virtual void start() = 0;
    // Ends the capture, joins its threads and hides its windows; no event.
    virtual void stop() = 0;

    boost::weak_ptr<SourceDataCallBack> dataCallback;
    std::atomic<int> state {ScreenCapture::state_none};
    QString recordPath;
    std::atomic<int> frameRate {15};

    void setEventCallback(const ScreenCapture::EventCallback& callback);

protected:
    ~ScreenCast() = default;

    // Events go out only when a callback is set; the size event comes from a
    // grab thread while the GUI may be replacing the callback, hence the lock.
    void sendEvent(ScreenCapture::capture_event event);
    // False when no callback was set, so nothing went out.
    bool sendSize(QSize size);

private:
    std::mutex eventMutex_;
    ScreenCapture::EventCallback eventCallback_;
};
