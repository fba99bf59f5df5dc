#pragma once

#include "src/base/CaptureClock.h"
#include "src/base/HalvaneExport.h"
#include "src/screencap/ScreenCast.h"

#include <QLabel>
#include <QPolygon>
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

// Capture of one window. A dimmed overlay over the screen outlines the
// window under the pointer until a left click picks it; then the overlay
// turns transparent, the toolbar sits over the window and two threads read
// the window's client area from the screen at the frame rate.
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
    QLabel* hint() const { return hint_; }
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

private:
    void refreshTargetRect();
    void pick();
    void cancel();
    void placeOverPicked();
    void placeToolbar(const QRect& target);
    void updateMask();
    void captureLoop();
    void sendLoop();

    ScreenCutBar* toolbar_ = nullptr;
    std::atomic<unsigned long> target_ {0};
    std::atomic<unsigned long> overlayWindowId_ {0};
    mutable std::mutex rectMutex_;
    QRect targetRect_ {QPoint(-1, -1), QPoint(-3, -3)};
    QRect timerRect_ {QPoint(-1, -1), QPoint(-3, -3)};
    QSize lastReport_ {-1, -1};
    QPolygon desktop_;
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
    QPoint toolbarOffset_ {0, 0};
    QLabel* hint_ = nullptr;
    CaptureClock clock_;
    std::unique_ptr<x11capture::WindowFinder> finder_;
};
