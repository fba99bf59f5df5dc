#pragma once

#include "src/base/CaptureClock.h"
#include "src/base/HalvaneExport.h"
#include "src/screencap/ScreenCast.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class QTimer;
class ScreenCutBar;
class CaptureLoop;
struct VideoData;

// Capture of the whole primary screen or of a rectangle of it. In region
// mode the user first picks the rectangle, then a frame that can be dragged
// and resized sits around it with the toolbar beside it; in full-screen mode
// only the toolbar shows. While rebroadcasting, a grab thread reads the area
// at the frame rate and a send thread hands the new frames to the sink.
class HALVANE_API ScreenCut : public QWidget, public ScreenCast {
    Q_OBJECT
public:
    explicit ScreenCut(bool fullScreen, QWidget* parent = nullptr);
    ~ScreenCut() override;

    void start() override;
    void stop() override;

    bool fullScreen() const { return fullScreen_; }
    ScreenCutBar* toolbar() const { return toolbar_; }
    // The selection in screen coordinates as the grab thread reads it.
    QRect selectionOnScreen() const;
    // Places the toolbar beside the overlay (or at its full-screen spot).
    void placeToolbar();

public slots:
    void onTimer();
    void mouseFollow(bool on);
    void fixedSizeSelect(const QSize& size);
    void rebroad(bool on);
    void exitRecord();
    void posChanged(QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void captureLoop();
    void sendLoop();
    void publishSelection();
    void updateMask();
    QRect screenRect() const;

    const bool fullScreen_;
    QRect selection_;
    bool followMouse_ = false;
    QSize fixedSize_ {-1, -1};
    bool fixedSizeOn_ = false;
    QPoint lastFollowCursor_ {-1, -1};
    QPoint lastDragCursor_ {-1, -1};
    ScreenCutBar* toolbar_ = nullptr;
    QPoint toolbarPos_;
    QTimer* followTimer_ = nullptr;
    std::atomic<bool> rebroadcasting_ {false};
    std::unique_ptr<CaptureLoop> loop_;

    mutable std::mutex frameMutex_;
    boost::shared_ptr<VideoData> latest_;
    bool newFrame_ = false;
    QRect publishedSelection_;
    QSize lastReport_ {0, 0};
    CaptureClock clock_;
};
