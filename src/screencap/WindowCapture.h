#pragma once

#include "src/base/CaptureClock.h"
#include "src/base/HalvaneExport.h"
#include "src/screencap/ScreenCast.h"

#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QTimer;
class Record;
class ScreenCutBar;
class CaptureLoop;
struct VideoData;
namespace x11capture {
class WindowFinder;
}

// Capture of one window. An overlay over the screen shows the desktop's
// picture dimmed (taken when the capture starts, so it needs no compositor)
// and outlines the window under the pointer until a left click picks it;
// then the overlay shrinks to the toolbar, which stands beside the window so
// that it is not recorded, and two threads read the window's client area
// from the screen at the frame rate. Where the toolbar has to lie over the
// window (a window that fills the screen), the rows or columns it covers
// are left out of the frames.
class HALVANE_API WindowCapture : public QWidget, public ScreenCast {
    Q_OBJECT
public:
    explicit WindowCapture(QWidget* parent = nullptr);
    ~WindowCapture() override;

    void start() override;
    void stop() override;

    ScreenCutBar* toolbar() const { return toolbar_; }
    unsigned long target() const { return target_; }
    bool picked() const { return picked_; }
    QRect targetRect() const;
    // The toolbar's place on the screen while it is shown, else empty.
    QRect toolbarRect() const;
    // The part of the screen the frames are read from.
    QRect grabRect() const;
    const QPixmap& desktopPicture() const { return desktop_; }
    QLabel* hint() const { return hint_; }
    // The picker holds the keyboard (for Esc) while the user picks.
    bool holdsKeyboard() const { return keysGrabbed_; }
    // The overlay's own X window, never picked.
    unsigned long overlayWindow() const;

public slots:
    void exitRecord();
    void timeout();
    void toolbarPosChanged(QPoint pos);
    void rebroad(bool on);
    void record(bool on);
    void stopRecord();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshTargetRect();
    void placeHint(QPoint cursor);
    void grabKeys();
    void releaseKeys();
    void pick();
    void cancel();
    void placeToolbarAt(QPoint onScreen);
    void followTarget(const QRect& target);
    void publishToolbarRect();
    void captureLoop();
    void sendLoop();

    ScreenCutBar* toolbar_ = nullptr;
    std::atomic<unsigned long> target_ {0};
    std::atomic<unsigned long> overlayWindowId_ {0};
    mutable std::mutex rectMutex_;
    QRect targetRect_ {QPoint(-1, -1), QPoint(-3, -3)};
    QRect timerRect_ {QPoint(-1, -1), QPoint(-3, -3)};
    QRect toolbarRect_;
    QSize lastReport_ {-1, -1};
    QPixmap desktop_;
    bool picked_ = false;
    std::atomic<bool> rebroadcasting_ {false};
    std::atomic<bool> recording_ {false};
    boost::shared_ptr<Record> recorder_;
    std::unique_ptr<CaptureLoop> loop_;
    std::mutex frameMutex_;
    boost::shared_ptr<VideoData> latest_;
    QTimer* windowTimer_ = nullptr;
    QPoint lastDragCursor_ {-1, -1};
    bool dragging_ = false;
    // The user moved the toolbar: it keeps its offset from the target
    // instead of standing beside it.
    bool toolbarDragged_ = false;
    QPoint toolbarOffset_ {0, 0};
    QLabel* hint_ = nullptr;
    bool keysGrabbed_ = false;
    CaptureClock clock_;
    std::unique_ptr<x11capture::WindowFinder> finder_;
};
