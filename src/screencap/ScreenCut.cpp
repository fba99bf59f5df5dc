/*
 * Captures the whole screen or a picked region, with this widget as the visible frame and a
 * toolbar to control it. The GUI thread publishes the rectangle to capture; a grab thread reads it
 * and leaves its newest picture in latest_, and a send thread takes that picture and hands it to
 * the data callback. frameMutex_ guards the published rectangle and the frame passed between the
 * threads. The threads run only between rebroad(true) and rebroad(false) or stop(), while start()
 * merely shows the overlay and presses the toolbar's cast button.
 */
#include "src/screencap/ScreenCut.h"

#include "src/screencap/CaptureLoop.h"

#include "src/screencap/CaptureGeometry.h"
#include "src/screencap/FrameGrabber.h"
#include "src/screencap/RegionSelect.h"
#include "src/screencap/SampleStamper.h"
#include "src/screencap/ScreenCutBar.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"
#include "platform/threads/ThreadName.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <boost/make_shared.hpp>


namespace {

constexpr Qt::WindowFlags kOverlayFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// A corner gives two edges. Zones that do not resize give an empty set, which mousePressEvent()
// takes as a possible move.
Qt::Edges edgesFor(CaptureGeometry::HitZone zone)
{
    switch (zone) {
    case CaptureGeometry::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case CaptureGeometry::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case CaptureGeometry::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case CaptureGeometry::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case CaptureGeometry::Top:
        return Qt::TopEdge;
    case CaptureGeometry::Left:
        return Qt::LeftEdge;
    case CaptureGeometry::Right:
        return Qt::RightEdge;
    case CaptureGeometry::Bottom:
        return Qt::BottomEdge;
    default:
        return {};
    }
}

} // namespace

ScreenCut::ScreenCut(bool fullScreen, QWidget* parent)
    : QWidget(parent, kOverlayFlags)
    , fullScreen_(fullScreen)
    , loop_(std::make_unique<CaptureLoop>())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setGeometry(screenRect());
    if (fullScreen_) {
        // As a child, this toolbar is placed in overlay coordinates and deleted by Qt with the
        // overlay.
        toolbar_ = new ScreenCutBar(this);
        selection_ = screenRect();
        toolbar_->showRegionControls(false);
        toolbarPos_ = QPoint(CaptureGeometry::fullScreenToolbarX(screenRect()), 0);
    } else {
        // The region toolbar is a window of its own, since it sits relative to the overlay on the
        // screen; having no parent, it is deleted in the destructor.
        toolbar_ = new ScreenCutBar(nullptr);
        toolbar_->setWindowFlags(kOverlayFlags);
        toolbar_->showRegionControls(true);
        selection_ = QRect(QPoint(0, 0), size());
    }
    connect(toolbar_, &ScreenCutBar::sglRebroad, this, &ScreenCut::rebroad);
    connect(toolbar_, &ScreenCutBar::exitCapture, this, &ScreenCut::exitRecord);
    connect(toolbar_, &ScreenCutBar::mouseFollow, this, &ScreenCut::mouseFollow);
    connect(toolbar_, &ScreenCutBar::fixedSizeSelect, this, &ScreenCut::fixedSizeSelect);
    connect(toolbar_, &ScreenCutBar::posChanged, this, &ScreenCut::posChanged);
    toolbar_->hide();
    publishSelection();
}

ScreenCut::~ScreenCut()
{
    // The threads use this object's members and the toolbar, so they have to end before either is
    // destroyed.
    loop_->stop();
    if (!fullScreen_)
        delete toolbar_;
}

QRect ScreenCut::screenRect() const
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

// Called on the grab thread, which must not ask the widget for its geometry; it reads the copy
// that publishSelection() made on the GUI thread.
QRect ScreenCut::selectionOnScreen() const
{
    std::lock_guard<std::mutex> lock(frameMutex_);
    return publishedSelection_;
}

void ScreenCut::publishSelection()
{
    const QRect onScreen = fullScreen_ ? screenRect() : geometry();
    {
        std::lock_guard<std::mutex> lock(frameMutex_);
        publishedSelection_ = onScreen;
    }
    updateMask();
}

void ScreenCut::updateMask()
{
    // Only the frame (or, on the full screen, the toolbar) belongs to the
    // window: the inside shows and passes clicks to what lies below, and the
    // grab reads the screen there rather than the overlay.
    if (fullScreen_) {
        // With the toolbar hidden a single pixel is kept, because setting an empty region removes
        // the mask and the overlay would cover the whole screen.
        setMask(toolbar_ && toolbar_->isVisible() ? QRegion(toolbar_->geometry()) : QRegion(0, 0, 1, 1));
        return;
    }
    // The hole comes from the same regionGrabRect() that captureLoop() uses, here in widget
    // coordinates, so the frame stays out of the grabbed area.
    const QRect inner = CaptureGeometry::regionGrabRect(QPoint(0, 0), size());
    setMask(QRegion(rect()) - QRegion(inner));
}

void ScreenCut::start()
{
    if (!fullScreen_) {
        RegionSelect picker(this);
        // A cancelled pick runs exitRecord() from inside exec(), so the exit event has already
        // gone out when start() returns without showing anything.
        connect(&picker, &QDialog::rejected, this, &ScreenCut::exitRecord);
        if (picker.exec() != QDialog::Accepted) {
            picker.close();
            return;
        }
        picker.hide();
        picker.setCursor(Qt::ArrowCursor);
        const QRect r = picker.selectedRect();
        move(r.left() - 5, r.top() - 5);
        resize(r.width(), r.height());
        picker.close();
    }
    show();
    placeToolbar();
    // Set before the click, so that a state set by rebroad() as a result of it is not overwritten.
    state = ScreenCapture::state_shown;
    if (toolbar_->isVisible())
        toolbar_->clickCastButton();
}

// Also shows a hidden toolbar, which is why the move and resize handlers skip it while the overlay
// follows the mouse. The mask is updated last because it depends on the toolbar's position and
// visibility.
void ScreenCut::placeToolbar()
{
    if (!toolbar_)
        return;
    if (fullScreen_) {
        toolbar_->move(toolbarPos_);
    } else {
        toolbar_->move(CaptureGeometry::regionToolbarPos(geometry(), toolbar_->size(), screenRect()));
    }
    if (toolbar_->isHidden())
        toolbar_->show();
    updateMask();
}

void ScreenCut::paintEvent(QPaintEvent*)
{
    if (fullScreen_)
        return;
    selection_ = QRect(QPoint(0, 0), size());
    const QPixmap frame(QStringLiteral(":/Resources/frame.png"));
    if (frame.isNull())
        return;
    QPainter painter(this);
    // The picture is a 3 × 3 grid: corners are drawn once, edges are tiled between them and the
    // middle is left out. With 10-pixel cells and an overlay 200 wide, r spans 1..198, the right
    // corner starts at 189 and the top edge fills the 178 pixels between.
    const int cw = frame.width() / 3;
    const int ch = frame.height() / 3;
    const QRect r = rect().adjusted(1, 1, -1, -1);
    auto cell = [&](int col, int row) { return frame.copy(col * cw, row * ch, cw, ch); };
    painter.drawPixmap(r.topLeft(), cell(0, 0));
    painter.drawPixmap(QPoint(r.right() - cw + 1, r.top()), cell(2, 0));
    painter.drawPixmap(QPoint(r.left(), r.bottom() - ch + 1), cell(0, 2));
    painter.drawPixmap(QPoint(r.right() - cw + 1, r.bottom() - ch + 1), cell(2, 2));
    painter.drawTiledPixmap(QRect(r.left() + cw, r.top(), r.width() - 2 * cw, ch), cell(1, 0));
    painter.drawTiledPixmap(QRect(r.left() + cw, r.bottom() - ch + 1, r.width() - 2 * cw, ch), cell(1, 2));
    painter.drawTiledPixmap(QRect(r.left(), r.top() + ch, cw, r.height() - 2 * ch), cell(0, 1));
    painter.drawTiledPixmap(QRect(r.right() - cw + 1, r.top() + ch, cw, r.height() - 2 * ch), cell(2, 1));
}

void ScreenCut::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize snapped = CaptureGeometry::snapToMinimum(size());
    // The corrected resize brings an event of its own, and that one publishes the size; going on
    // here would publish one that is too small.
    if (snapped != size()) {
        resize(snapped);
        return;
    }
    publishSelection();
    if (!followMouse_ && isVisible())
        placeToolbar();
}

void ScreenCut::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Done here and not in the mouse code, because the window system also moves the overlay after
    // startSystemMove().
    publishSelection();
    if (!followMouse_ && isVisible())
        placeToolbar();
}

void ScreenCut::mousePressEvent(QMouseEvent* event)
{
    // What the native frame hit test did: the border resizes, the rest of
    // the frame moves the overlay; a fixed size or a maximised overlay only
    // moves.
    if (fullScreen_ || event->button() != Qt::LeftButton || !windowHandle())
        return;
    const bool locked = fixedSizeOn_ || isMaximized();
    const CaptureGeometry::HitZone zone = CaptureGeometry::hitTest(event->position().toPoint(), size(), locked);
    const Qt::Edges edges = edgesFor(zone);
    if (edges)
        windowHandle()->startSystemResize(edges);
    else if (zone != CaptureGeometry::Nowhere)
        windowHandle()->startSystemMove();
}

void ScreenCut::rebroad(bool on)
{
    if (on) {
        // sendLoop() drops frames while this is false, so it is set before the threads start.
        rebroadcasting_ = true;
        if (followMouse_)
            toolbar_->hide();
        if (!followTimer_) {
            followTimer_ = new QTimer(this);
            connect(followTimer_, &QTimer::timeout, this, &ScreenCut::onTimer);
        }
        followTimer_->start(66);
        // Sent before the threads start, so the receiver hears of the start ahead of the first
        // size event or frame.
        sendEvent(ScreenCapture::event_rebroad_started);
        state = ScreenCapture::state_rebroadcasting;
        loop_->start([this] { captureLoop(); }, [this] { sendLoop(); });
    } else {
        // The reverse order: sending is switched off and the threads are ended first, so no frame
        // follows the stopped event. placeToolbar() then brings back a toolbar that was hidden for
        // mouse following.
        rebroadcasting_ = false;
        if (followTimer_)
            followTimer_->stop();
        state = ScreenCapture::state_rebroad_stopped;
        loop_->stop();
        sendEvent(ScreenCapture::event_rebroad_stopped);
        placeToolbar();
        update();
    }
}

// Body of the grab thread. The rectangle and the toolbar's highlight settings are read again on
// each pass, so changes made during the capture show in the next picture.
void ScreenCut::captureLoop()
{
    setThreadName("screen-grab");
    FrameGrabber grabber;
    loop_->run(frameRate, [this] { return loop_->running() && toolbar_; }, [&] {
        const QRect selection = selectionOnScreen();
        const QRect area = CaptureGeometry::regionGrabRect(selection.topLeft(), selection.size());
        if (!CaptureGeometry::grabbable(area))
            return true;
        CursorLook look;
        look.highlight = toolbar_->highlightOn();
        look.diameter = CaptureGeometry::highlightDiameter(toolbar_->sizeChoice());
        look.color = toolbar_->highlightColor();
        QImage image = grabber.grab(CaptureGeometry::cutToMultipleOf4(area), look);
        // lastReport_ changes only if the event really went out; with no callback set, the same
        // size is tried again on the next pass.
        if (selection.size() != lastReport_ && sendSize(selection.size()))
            lastReport_ = selection.size();
        if (!image.isNull()) {
            auto frame = boost::make_shared<VideoData>();
            frame->image = std::move(image);
            // The lock is taken only after the slow grab. An unsent older frame is replaced and
            // not queued, so a slow receiver loses pictures instead of falling behind.
            std::lock_guard<std::mutex> lock(frameMutex_);
            latest_ = frame;
            newFrame_ = true;
        }
        return true;
    });
}

void ScreenCut::sendLoop()
{
    setThreadName("screen-send");
    // Made anew each time the loop starts, so sample times begin at 0 again for every rebroadcast.
    SampleStamper stamper(CaptureLoop::nowNs());
    loop_->run(frameRate, [this] { return loop_->running(); }, [&] {
        boost::shared_ptr<VideoData> frame;
        bool fresh = false;
        {
            std::lock_guard<std::mutex> lock(frameMutex_);
            frame = latest_;
            // Taking the flag and the frame under one lock means each grabbed picture is sent at
            // most once.
            fresh = newFrame_;
            newFrame_ = false;
        }
        if (!fresh || !frame || frame->image.isNull())
            return false;
        if (rebroadcasting_)
            CaptureLoop::send(frame, stamper, clock_, dataCallback);
        return true;
    });
}

// Moves the overlay to the cursor while following is on and frames are going out. The new geometry
// reaches the grab thread through moveEvent().
void ScreenCut::onTimer()
{
    if (!followMouse_ || state != ScreenCapture::state_rebroadcasting)
        return;
    const QPoint cursor = QCursor::pos();
    if (cursor == lastFollowCursor_)
        return;
    lastFollowCursor_ = cursor;
    setGeometry(CaptureGeometry::followMouse(geometry(), cursor, screenRect()));
    QThread::msleep(50);
    update();
}

void ScreenCut::mouseFollow(bool on)
{
    followMouse_ = on;
    if (on)
        toolbar_->hide();
}

void ScreenCut::fixedSizeSelect(const QSize& size)
{
    fixedSize_ = size;
    // (-1, -1) means no fixed size: the overlay keeps its present size and its border can resize
    // it again.
    if (size == QSize(-1, -1)) {
        fixedSizeOn_ = false;
        return;
    }
    fixedSizeOn_ = true;
    setGeometry(CaptureGeometry::fixedSizeOverlay(geometry(), size, screenRect()));
    placeToolbar();
    update();
}

void ScreenCut::posChanged(QPoint pos)
{
    if (pos == QPoint(-1, -1))
        return;
    // (-2, -2) marks the start of a drag and only records the cursor. Later points are screen
    // positions, each compared with the one before: a start at (500, 20) followed by (510, 25)
    // moves by (10, 5), and (512, 25) then moves by (2, 0).
    if (pos == QPoint(-2, -2)) {
        lastDragCursor_ = QCursor::pos();
        return;
    }
    const QPoint delta = pos - lastDragCursor_;
    lastDragCursor_ = pos;
    if (fullScreen_) {
        toolbarPos_ += delta;
        placeToolbar();
        return;
    }
    // The region toolbar needs no move of its own here, as moveEvent() places it again unless the
    // overlay follows the mouse.
    setGeometry(CaptureGeometry::dragOverlay(geometry(), delta, screenRect()));
    update();
}

// Can run before any thread or timer exists, for instance when the region pick is cancelled, so
// the timer is checked and the loop must accept a stop without a start.
void ScreenCut::stop()
{
    rebroadcasting_ = false;
    state = ScreenCapture::state_none;
    loop_->stop();
    if (followTimer_)
        followTimer_->stop();
    if (toolbar_) {
        toolbar_->resetRebroadcast();
        toolbar_->hide();
    }
    hide();
}

void ScreenCut::exitRecord()
{
    // Stopping first means that the receiver of the exit event already finds state_none and no
    // running threads.
    stop();
    sendEvent(ScreenCapture::event_user_exit);
}
