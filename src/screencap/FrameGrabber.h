#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace x11capture {
class ScreenGrabber;
}

// How the pointer appears in a grabbed frame: a filled circle when the
// highlight is on, otherwise the pointer's own picture.
struct CursorLook {
    bool highlight = false;
    int diameter = 30;
    QColor color = Qt::black;
    bool draw = true;
};

// One grab thread's reader of the screen: the area as a frame of ARGB32
// rows, bottom row first, every pixel opaque, with the pointer drawn in.
class FrameGrabber {
public:
    FrameGrabber();
    ~FrameGrabber();

    bool isOpen() const;
    // A null image when the area cannot be read.
    QImage grab(const QRect& area, const CursorLook& look);

private:
    std::unique_ptr<x11capture::ScreenGrabber> grabber_;
};

// Paces a capture thread: waits until the end of the period, or less when
// the capture is stopped meanwhile.
class PeriodPacer {
public:
    void waitUntil(std::chrono::steady_clock::time_point deadline);
    void wake();
    void reset();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
};
