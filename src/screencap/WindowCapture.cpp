/*
 * Lets the user pick a window on a dimmed picture of the desktop, then keeps a toolbar beside that
 * window while its picture is sent out. Moving the mouse sets the target; the pick shrinks the
 * overlay to the toolbar, starts a timer that follows the target, and presses the cast button.
 * That button starts two threads: one grabs the target into latest_, the other sends latest_ on at
 * the frame rate. frameMutex_ guards that picture, and rectMutex_ guards the target and toolbar
 * rectangles that the GUI and grab threads share.
 */
#include "src/screencap/WindowCapture.h"

#include "src/screencap/CaptureLoop.h"

#include "platform/basekit/AppPaths.h"
#include "src/screencap/CaptureGeometry.h"
#include "src/screencap/FrameGrabber.h"
#include "src/recorder/Record.h"
#include "src/screencap/RecordFileName.h"
#include "src/screencap/SampleStamper.h"
#include "src/screencap/ScreenCutBar.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"
#include "platform/x11capture/WindowFinder.h"
#include "platform/threads/ThreadName.h"

#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <boost/make_shared.hpp>


namespace {

constexpr Qt::WindowFlags kOverlayFlags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
// The value for no window. QRect includes its bottom right corner, so this one has size 0 by 0 and
// isValid() is false.
const QRect kNoTarget(QPoint(0, 0), QPoint(-1, -1));

// The right and bottom values are taken as the last pixels inside: left 0 and right 99 make a
// width of 100.
QRect toQRect(const x11capture::ScreenRect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

QRect primaryScreenRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

} // namespace

WindowCapture::WindowCapture(QWidget* parent)
    : QWidget(parent, kOverlayFlags)
    , loop_(std::make_unique<CaptureLoop>())
    , finder_(std::make_unique<x11capture::WindowFinder>())
{
    // The window under the pointer is looked up on plain moves, with no button held.
    setMouseTracking(true);
    // The desktop as it is before the overlay covers it. The overlay draws
    // it dimmed itself: a see-through window is opaque black on a desktop
    // without a compositor.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        desktop_ = screen->grabWindow(0);

    toolbar_ = new ScreenCutBar(this);
    toolbar_->showRegionControls(false);
    toolbar_->hide();
    connect(toolbar_, &ScreenCutBar::sglRebroad, this, &WindowCapture::rebroad);
    connect(toolbar_, &ScreenCutBar::exitCapture, this, &WindowCapture::exitRecord);
    connect(toolbar_, &ScreenCutBar::posChanged, this, &WindowCapture::toolbarPosChanged);
    setGeometry(primaryScreenRect());
    // Shown only after the desktop picture has been taken, or the overlay would be in its own
    // background.
    show();

    windowTimer_ = new QTimer(this);
    windowTimer_->setInterval(100);
    connect(windowTimer_, &QTimer::timeout, this, &WindowCapture::timeout);

    // One line on the dimmed desktop: what to do, and how to leave.
    hint_ = new QLabel(this);
    hint_->setStyleSheet(QStringLiteral("color:white;background-color:black;font-size: 14px"));
    hint_->setAutoFillBackground(true);
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setTextFormat(Qt::PlainText);
    hint_->setText(tr("单击鼠标左键选定此窗口，按Esc或者单击鼠标右键退出"));
    // The style sheet sets the font size, and it has to be applied before sizeHint() can measure
    // the text.
    hint_->ensurePolished();
    hint_->setFixedSize(std::max(190, hint_->sizeHint().width() + 16), 30);
    placeHint(mapFromGlobal(QCursor::pos()));
    hint_->hide();
}

void WindowCapture::placeHint(QPoint cursor)
{
    // Beside the pointer, and on the screen however near its edge the
    // pointer is.
    QPoint at = cursor + QPoint(25, 25);
    // The inner max keeps the upper limit from dropping below 0 when the hint is larger than the
    // overlay, which std::clamp does not allow.
    at.setX(std::clamp(at.x(), 0, std::max(0, width() - hint_->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, height() - hint_->height())));
    // Near the bottom right corner the clamped hint would lie under the pointer, so it goes above.
    // With a 1920 by 1080 overlay, a 316 by 30 hint and the pointer at (1900, 1070), it is clamped
    // to (1604, 1050), which covers the pointer, and then moves to y 1070 - 25 - 30 = 1015.
    if (QRect(at, hint_->size()).contains(cursor))
        at.setY(std::max(0, cursor.y() - 25 - hint_->height()));
    hint_->move(at);
}

void WindowCapture::grabKeys()
{
    // Esc must reach the picker wherever the keyboard was: it holds the
    // keyboard while the user picks. A window not yet on the screen cannot
    // take it; its first exposure tries again.
    if (picked_ || keysGrabbed_ || !isVisible() || !windowHandle() || !windowHandle()->isExposed())
        return;
    activateWindow();
    // A refused grab leaves the flag false, so a later exposure can try once more.
    keysGrabbed_ = windowHandle()->setKeyboardGrabEnabled(true);
}

// Harmless to repeat: pick, cancel, stop and the destructor all call it without asking whether the
// keyboard is held.
void WindowCapture::releaseKeys()
{
    if (keysGrabbed_ && windowHandle())
        windowHandle()->setKeyboardGrabEnabled(false);
    keysGrabbed_ = false;
}

bool WindowCapture::eventFilter(QObject* watched, QEvent* event)
{
    // The grab waits for the event loop, so it runs after this exposure has been handled. The
    // event itself is passed on as usual.
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        QTimer::singleShot(0, this, &WindowCapture::grabKeys);
    return QWidget::eventFilter(watched, event);
}

WindowCapture::~WindowCapture()
{
    releaseKeys();
    // The loop bodies use this object's members, so the loop is stopped before those are
    // destroyed.
    loop_->stop();
}

unsigned long WindowCapture::overlayWindow() const
{
    return static_cast<unsigned long>(winId());
}

QRect WindowCapture::targetRect() const
{
    std::lock_guard<std::mutex> lock(rectMutex_);
    return targetRect_;
}

QRect WindowCapture::toolbarRect() const
{
    std::lock_guard<std::mutex> lock(rectMutex_);
    return toolbarRect_;
}

QRect WindowCapture::grabRect() const
{
    std::lock_guard<std::mutex> lock(rectMutex_);
    // Both rectangles are read under one lock, so they cannot come from two different updates.
    return CaptureGeometry::uncoveredPart(targetRect_, toolbarRect_);
}

void WindowCapture::start()
{
    setCursor(QCursor(QPixmap(QStringLiteral(":/Resources/screenCutCursor.png"))));
    // Kept as a plain number for the grab thread, which then has no need to call into the widget.
    overlayWindowId_ = overlayWindow();
    state = ScreenCapture::state_shown;
    // The words show at once, before the pointer moves.
    placeHint(mapFromGlobal(QCursor::pos()));
    hint_->show();
    hint_->raise();
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    grabKeys();
}

void WindowCapture::refreshTargetRect()
{
    QRect rect = kNoTarget;
    x11capture::ScreenRect found;
    // The window system is asked before the lock is taken, so the grab thread does not wait for
    // the answer. No target, or a failed lookup, gives kNoTarget.
    if (target_ && finder_->clientRect(target_, found))
        rect = toQRect(found);
    std::lock_guard<std::mutex> lock(rectMutex_);
    targetRect_ = rect;
}

void WindowCapture::mouseMoveEvent(QMouseEvent* event)
{
    if (picked_)
        return;
    const QPoint global = event->globalPosition().toPoint();
    const unsigned long candidate = finder_->windowAt(global.x(), global.y(), overlayWindow());
    // With nothing found the last target stays, and the overlay is repainted only when the target
    // changes.
    if (candidate && candidate != target_) {
        target_ = candidate;
        refreshTargetRect();
        update();
    }
    placeHint(event->position().toPoint());
    hint_->show();
}

void WindowCapture::mouseReleaseEvent(QMouseEvent* event)
{
    if (!picked_) {
        if (event->button() == Qt::LeftButton)
            pick();
        else if (event->button() == Qt::RightButton) {
            // cancel() has already hidden the overlay, so the steps below are skipped.
            cancel();
            return;
        }
    }
    hint_->hide();
    update();
}

void WindowCapture::keyReleaseEvent(QKeyEvent* event)
{
    // After the pick Esc is left to the toolbar, which uses it to stop the rebroadcast.
    if (!picked_ && event->key() == Qt::Key_Escape)
        cancel();
}

void WindowCapture::cancel()
{
    releaseKeys();
    setCursor(Qt::ArrowCursor);
    exitRecord();
    hide();
}

void WindowCapture::pick()
{
    releaseKeys();
    setCursor(Qt::ArrowCursor);
    // Set before the toolbar is placed: publishToolbarRect reports an empty rectangle until
    // picked_ is true and the toolbar is visible.
    picked_ = true;
    windowTimer_->start();
    if (!toolbar_)
        return;
    // The overlay becomes the toolbar's window; it is in place before the
    // first frame is read.
    toolbarDragged_ = false;
    toolbar_->move(0, 0);
    toolbar_->show();
    followTarget(targetRect());
    // The first timer tick then sees an unchanged target and leaves the toolbar alone.
    timerRect_ = targetRect();
    toolbar_->clickCastButton();
}

// Beside the target, or where the user dragged it relative to the target.
void WindowCapture::followTarget(const QRect& target)
{
    // With no valid rectangle there is nothing to sit beside, so the toolbar stays where it is.
    if (!target.isValid())
        return;
    const QRect screen = primaryScreenRect();
    // A dragged toolbar keeps its distance from the target's corner: a target at (100, 200) with
    // offset (50, -40) puts it at (150, 160), before it is kept on the screen.
    const QPoint at = toolbarDragged_
        ? CaptureGeometry::keepInside(target.topLeft() + toolbarOffset_, toolbar_->size(), screen)
        : CaptureGeometry::windowToolbarPos(target, toolbar_->size(), screen);
    placeToolbarAt(at);
}

void WindowCapture::placeToolbarAt(QPoint onScreen)
{
    // Measured from the final position. If the screen edge pushed the toolbar back, the new,
    // shorter or longer distance is the one kept.
    toolbarOffset_ = onScreen - targetRect().topLeft();
    const QRect wanted(onScreen, toolbar_->size());
    if (geometry() != wanted)
        setGeometry(wanted);
    toolbar_->move(0, 0);
    publishToolbarRect();
}

void WindowCapture::publishToolbarRect()
{
    // The widgets are asked here, on the GUI thread, and only the result is shared. An empty
    // rectangle means nothing has to be cut out of the picture.
    const QRect shown = picked_ && isVisible() && toolbar_ && toolbar_->isVisible() ? geometry() : QRect();
    std::lock_guard<std::mutex> lock(rectMutex_);
    toolbarRect_ = shown;
}

void WindowCapture::paintEvent(QPaintEvent*)
{
    // After the pick the overlay is the toolbar's window and shows only it.
    if (picked_)
        return;
    refreshTargetRect();
    // From screen to overlay coordinates: on a screen that starts at x 1920, a target at x 2000 is
    // drawn at x 80.
    const QRect local = targetRect().translated(-geometry().topLeft());
    QPainter painter(this);
    painter.drawPixmap(rect(), desktop_);
    QRegion outside(rect());
    if (local.isValid())
        outside -= QRegion(local);
    // Dimming is clipped to everything outside the target, so the target keeps its full
    // brightness.
    painter.setClipRegion(outside);
    painter.fillRect(rect(), QColor(0, 0, 0, 150));
    // The frame's pen is 3 pixels wide and centred on the target's edge, so with the clip still on
    // its inner part would be missing.
    painter.setClipping(false);
    if (local.isValid()) {
        painter.setPen(QPen(Qt::red, 3));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(local);
    }
}

// Runs ten times a second after the pick. It hides the toolbar while an unrelated window is active
// and moves it when the target moves.
void WindowCapture::timeout()
{
    if (!target_)
        return;
    const unsigned long foreground = finder_->activeWindow();
    // An unknown foreground (no window manager to say) leaves the overlay
    // as it is.
    if (foreground) {
        // The toolbar's own window counts as ours, or clicking a button on it would make it
        // vanish. So does a window whose top level is the target.
        const bool ours
            = foreground == overlayWindow() || foreground == target_ || finder_->topLevelOf(foreground) == target_;
        if (ours && isHidden())
            show();
        else if (!ours && isVisible())
            hide();
        publishToolbarRect();
    }
    refreshTargetRect();
    const QRect target = targetRect();
    // Acting only on a change avoids placing the toolbar again on every tick.
    if (target != timerRect_) {
        followTarget(target);
        timerRect_ = target;
    }
}

void WindowCapture::toolbarPosChanged(QPoint pos)
{
    if (pos == QPoint(-1, -1)) {
        dragging_ = false;
        return;
    }
    // The first call of a drag only records where the pointer is; its argument is the toolbar's
    // start mark, not a position.
    if (!dragging_) {
        dragging_ = true;
        lastDragCursor_ = QCursor::pos();
        return;
    }
    // Each move shifts the window by the step since the last one: from (500, 300) to (510, 305) it
    // moves by (10, 5).
    const QPoint delta = pos - lastDragCursor_;
    lastDragCursor_ = pos;
    toolbarDragged_ = true;
    placeToolbarAt(CaptureGeometry::keepInside(geometry().topLeft() + delta, toolbar_->size(), primaryScreenRect()));
}

void WindowCapture::rebroad(bool on)
{
    rebroadcasting_ = on;
    if (on) {
        // The event and the state come before the threads start, so listeners hear of the
        // rebroadcast before its first frame.
        sendEvent(ScreenCapture::event_rebroad_started);
        state = ScreenCapture::state_rebroadcasting;
        loop_->start([this] { captureLoop(); }, [this] { sendLoop(); });
    } else {
        state = ScreenCapture::state_rebroad_stopped;
        loop_->stop();
        sendEvent(ScreenCapture::event_rebroad_stopped);
    }
}

void WindowCapture::captureLoop()
{
    setThreadName("window-grab");
    FrameGrabber grabber;
    // The thread has its own finder; finder_ belongs to the GUI thread.
    x11capture::WindowFinder finder;
    loop_->run(frameRate, [this] { return loop_->running() && toolbar_; }, [&] {
        // Read once per pass, so the rectangle, the existence check and the cursor decision
        // concern the same window even if target_ changes.
        const unsigned long target = target_;
        QRect rect = kNoTarget;
        x11capture::ScreenRect found;
        if (target && finder.clientRect(target, found))
            rect = toQRect(found);
        {
            // The toolbar is never recorded.
            std::lock_guard<std::mutex> lock(rectMutex_);
            if (rect.isValid())
                rect = CaptureGeometry::uncoveredPart(rect, toolbarRect_);
        }
        // A size is remembered only once sendSize accepts it; otherwise the next pass tries again.
        // A window that is gone is reported as 0 by 0.
        if (rect.size() != lastReport_ && sendSize(rect.size()))
            lastReport_ = rect.size();
        boost::shared_ptr<VideoData> frame;
        // The area is read once and the frame is made for exactly that area,
        // so a window that grows or shrinks meanwhile cannot overrun it.
        if (CaptureGeometry::grabbable(rect) && finder.exists(target)) {
            const unsigned long foreground = finder.activeWindow();
            CursorLook look;
            // The pointer is drawn while the target or the toolbar is active, or when the active
            // window is unknown. Over another program it would not belong in the picture.
            look.draw = !foreground || foreground == target || foreground == overlayWindowId_;
            look.highlight = toolbar_->highlightOn();
            look.diameter = CaptureGeometry::highlightDiameter(toolbar_->sizeChoice());
            look.color = toolbar_->highlightColor();
            QImage image = grabber.grab(CaptureGeometry::cutToMultipleOf4(rect), look);
            if (!image.isNull()) {
                frame = boost::make_shared<VideoData>();
                frame->image = std::move(image);
            }
        }
        // A window that is gone leaves no picture behind to be sent again.
        std::lock_guard<std::mutex> lock(frameMutex_);
        // A failed grab of a window that still has a valid rectangle keeps the previous picture.
        if (frame || !rect.isValid())
            latest_ = frame;
        return true;
    });
}

void WindowCapture::sendLoop()
{
    setThreadName("window-send");
    SampleStamper stamper(CaptureLoop::nowNs());
    loop_->run(frameRate, [this] { return loop_->running(); }, [&] {
        boost::shared_ptr<VideoData> latest;
        {
            std::lock_guard<std::mutex> lock(frameMutex_);
            // Only the pointer is copied under the lock, so the grab thread never waits for the
            // sending.
            latest = latest_;
        }
        if (!latest || latest->image.isNull())
            return false;
        if (rebroadcasting_) {
            // The same picture goes out every period; each sending is a record
            // of its own, since the sink may still hold the last one.
            auto frame = boost::make_shared<VideoData>();
            // QImage shares its pixels until one side writes, so a new record each period costs no
            // pixel copy.
            frame->image = latest->image;
            CaptureLoop::send(frame, stamper, clock_, dataCallback);
        }
        if (recording_) {
            boost::shared_ptr<Record> recorder = recorder_;
            if (recorder && !recorder->is_record_pause()) {
                // A deep copy, so the recorder gets pixels that it shares with no other frame.
                QImage copy = latest->image.copy();
                recorder->add_video_data(copy);
            }
        }
        return true;
    });
}

void WindowCapture::record(bool on)
{
    recording_ = on;
    if (!on) {
        // Switching off only pauses. The recorder is kept, and stop() ends it.
        if (recorder_)
            recorder_->pause_record();
        sendEvent(ScreenCapture::event_record_paused);
        return;
    }
    sendEvent(ScreenCapture::event_record_started);
    if (!recorder_)
        recorder_ = boost::make_shared<Record>();
    QString path = recordPath;
    if (path.isEmpty()) {
        const QString folder
            = QString::fromStdString(ov::common::tools::get_app_data_directory_utf8("OvelaCamera\\UserVideo\\"));
        QDir().mkpath(folder);
        path = folder + RecordFileName::forTime(QDateTime::currentDateTime());
    }
    recorder_->set_record_file_path(path.toStdString());
    QSize size(640, 480);
    recorder_->start_record(size);
}

void WindowCapture::stopRecord()
{
    sendEvent(ScreenCapture::event_record_stopped);
}

void WindowCapture::stop()
{
    rebroadcasting_ = false;
    state = ScreenCapture::state_none;
    // The loop is stopped before the recorder is, as the send thread feeds it.
    loop_->stop();
    if (recorder_)
        recorder_->stop_record();
    if (toolbar_) {
        // A click on the cast button would come back through rebroad(false) and send an event;
        // this resets the toolbar without a signal.
        toolbar_->resetRebroadcast();
        toolbar_->hide();
    }
    picked_ = false;
    releaseKeys();
    hide();
    // Called after hide(), so the shared toolbar rectangle becomes empty.
    publishToolbarRect();
    windowTimer_->stop();
}

void WindowCapture::exitRecord()
{
    // Everything is stopped first, so whoever handles the exit event finds the state already at
    // state_none.
    stop();
    sendEvent(ScreenCapture::event_user_exit);
}
