#pragma once

#include "src/base/HalvaneExport.h"

#include <QString>

#include <boost/any.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

class SourceDataCallBack;

// The toolbar's look; it has one.
enum skin_type { skin_default = 0 };

// The engine's screen source: builds the capture the user asked for (the
// whole screen, a window or a region), which shows its own overlay and
// toolbar and hands every frame to the data callback. Called on the GUI
// thread only. Copies share one controller.
class HALVANE_API ScreenCapture {
public:
    enum capture_type { capture_fullscreen = 0, capture_window = 1, capture_region = 2 };
    enum capture_event {
        event_rebroad_started = 0,
        event_rebroad_stopped = 1,
        event_user_exit = 2,
        event_record_started = 3,
        event_record_paused = 4,
        event_record_stopped = 5,
        event_size_changed = 6,
    };
    enum CaptureState { state_none = 0, state_shown = 1, state_rebroadcasting = 2, state_rebroad_stopped = 3 };
    using EventCallback = boost::function<void(capture_event, boost::any)>;

    ScreenCapture();
    ScreenCapture(const ScreenCapture& other);
    ScreenCapture& operator=(const ScreenCapture& other);
    ~ScreenCapture();

    void setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback);
    void setEventCallback(EventCallback& callback);
    void setFrameRate(int rate);
    void setRecordPath(const QString& path);
    void beginCapture(capture_type type);
    void stopCapture();
    CaptureState getState();
    void startRecord(bool on);
    void switchToolbarTheme(capture_type type, skin_type skin);

    class Impl;

private:
    boost::shared_ptr<Impl> impl_;
};
