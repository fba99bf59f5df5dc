/*
 * Tests screen, region and window capture from the outside, through the frames that reach a sink,
 * the events that reach a log and the state that the capture reports. Real X windows with known
 * colours serve as targets, and mouse and key events stand in for the user. A region capture is
 * answered while beginCapture runs, whereas a window capture returns at once and waits for a pick
 * on its overlay. Frames come in asynchronously, so tests wait for a count or poll for a condition
 * before they look at pixels.
 */
#include "src/screencap/RegionSelect.h"
#include "src/screencap/ScreenCapture.h"
#include "src/screencap/ScreenCut.h"
#include "src/screencap/ScreenCutBar.h"
#include "tests/src/screencap/ScreenTestSupport.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/ModalAnswer.h"
#include "src/screencap/WindowCapture.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Collects capture events behind a mutex, so that a callback on another thread can't change the
// vector while a test reads it. kinds() and sizes() build their results under the lock and return
// copies.
struct EventLog {
    std::mutex mutex;
    std::vector<std::pair<ScreenCapture::capture_event, boost::any>> events;
    ScreenCapture::EventCallback callback()
    {
        // The lambda keeps a bare pointer to this log, so the log has to outlive whatever holds
        // the callback.
        return [this](ScreenCapture::capture_event e, boost::any payload) {
            std::lock_guard<std::mutex> lock(mutex);
            events.emplace_back(e, payload);
        };
    }
    std::vector<ScreenCapture::capture_event> kinds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<ScreenCapture::capture_event> result;
        for (auto& e : events)
            result.push_back(e.first);
        return result;
    }
    std::vector<QSize> sizes()
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<QSize> result;
        for (auto& e : events) {
            // The payload is cast only for size events, because any_cast throws when the type held
            // is not a QSize.
            if (e.first == ScreenCapture::event_size_changed)
                result.push_back(boost::any_cast<QSize>(e.second));
        }
        return result;
    }
};

bool contains(const std::vector<ScreenCapture::capture_event>& kinds, ScreenCapture::capture_event e)
{
    return std::find(kinds.begin(), kinds.end(), e) != kinds.end();
}

// Delivers a mouse event straight to the widget, and its handlers have run by the time this
// returns. The real pointer doesn't move.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButton button)
{
    const QPoint local = widget->mapFromGlobal(global);
    // The fourth argument is the button that caused the event, the fifth the buttons still held.
    // After a release the button is up, so none is held.
    QMouseEvent event(type, QPointF(local), QPointF(global), button,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Wires a capture to a sink and an event log. The capture is declared last, so it is destroyed
// before the log and the sink that its callbacks use.
struct CaptureFixture : ::testing::Test {
    CaptureFixture()
    {
        weak = sink;
        capture.setDataCallback(weak);
        callback = log.callback();
        capture.setEventCallback(callback);
        capture.setFrameRate(30);
    }
    // Ends a capture that a failed ASSERT left running.
    ~CaptureFixture() override { capture.stopCapture(); }
    TempXdgEnv env;
    boost::shared_ptr<FrameSink> sink = boost::make_shared<FrameSink>();
    boost::weak_ptr<SourceDataCallBack> weak;
    EventLog log;
    ScreenCapture::EventCallback callback;
    ScreenCapture capture;
};

} // namespace

TEST_F(CaptureFixture, NothingRunsBeforeTheFirstCaptureAndUnknownTypesChangeNothing)
{
    EXPECT_EQ(capture.getState(), ScreenCapture::state_none);
    capture.stopCapture();
    capture.startRecord(true);
    capture.switchToolbarTheme(ScreenCapture::capture_region, skin_default);
    capture.beginCapture(static_cast<ScreenCapture::capture_type>(7));
    EXPECT_EQ(capture.getState(), ScreenCapture::state_none);
    EXPECT_TRUE(log.kinds().empty());
}

TEST_F(CaptureFixture, FullScreenCastsAtOnceWithMillisecondStampsBottomRowFirst)
{
    PaintedWindow window(100, 200, 120, 80, "full-screen-target");
    ASSERT_TRUE(window.ok());
    // The copy is taken before the start and yet reports the new state, so copies share one
    // capture.
    ScreenCapture copy = capture;
    capture.beginCapture(ScreenCapture::capture_fullscreen);
    EXPECT_EQ(copy.getState(), ScreenCapture::state_rebroadcasting);
    ASSERT_TRUE(sink->waitFor(1));
    // Sample times count from the first frame of the capture, so that one is stamped 0.
    EXPECT_EQ(sink->frames().front()->sampleTime, 0);
    window.paint();
    sink->clear();
    ASSERT_TRUE(sink->waitFor(4));
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // The grab is 15 pixels narrower and 16 lower than the screen, then cut down to multiples of
    // 4. For 1920 × 1080 that is 1905 × 1064, cut to 1904 × 1064.
    const QSize expected((screen.width() - 15) / 4 * 4, (screen.height() - 16) / 4 * 4);
    // Starts below zero so that a first stamp of 0 passes. Equal stamps are allowed, falling ones
    // are not.
    std::int64_t previous = -1;
    for (const auto& frame : sink->frames()) {
        EXPECT_EQ(frame->sourceType, 2);
        EXPECT_EQ(frame->image.size(), expected);
        EXPECT_EQ(frame->image.format(), QImage::Format_ARGB32);
        EXPECT_GT(frame->captureTime, 0);
        EXPECT_GE(frame->sampleTime, previous);
        previous = frame->sampleTime;
    }
    // The window's red top row sits at screen y 200, which is grab row 191,
    // counted from the bottom in memory.
    const QImage image = sink->frames().back()->image;
    const int h = image.height();
    EXPECT_EQ(image.pixel(110 - 9, h - 1 - (200 - 9)), qRgb(255, 0, 0));
    // Screen y 279 is the window's last row (200 + 80 - 1), grab row 270, and lies in the blue
    // half. Column 110 - 9 = 101 allows for the same offset of 9 at the left edge.
    EXPECT_EQ(image.pixel(110 - 9, h - 1 - (279 - 9)), qRgb(0, 0, 255));
    const auto kinds = log.kinds();
    EXPECT_TRUE(contains(kinds, ScreenCapture::event_rebroad_started));
    ASSERT_FALSE(log.sizes().empty());
    EXPECT_EQ(log.sizes().front(), screen);
    EXPECT_EQ(log.sizes().size(), 1u); // the size did not change

    capture.stopCapture();
    EXPECT_EQ(capture.getState(), ScreenCapture::state_none);
    // Counted only after the stop has returned, so one later frame is enough to fail the
    // comparison below.
    const std::size_t delivered = sink->count();
    pump(150);
    EXPECT_EQ(sink->count(), delivered);
}

TEST_F(CaptureFixture, ASecondCaptureStopsTheFirst)
{
    capture.beginCapture(ScreenCapture::capture_fullscreen);
    ASSERT_TRUE(sink->waitFor(1));
    // The window capture has no target yet and sends nothing, so a frame seen after the clear
    // could only come from the full-screen capture.
    capture.beginCapture(ScreenCapture::capture_window);
    EXPECT_EQ(capture.getState(), ScreenCapture::state_shown);
    sink->clear();
    pump(150);
    EXPECT_EQ(sink->count(), 0u); // the first capture's threads are gone
}

TEST_F(CaptureFixture, ClickInThePickerGivesTheMinimumRegionAndCastsAtOnce)
{
    // The answer must be in place before beginCapture, because the click is handled inside that
    // call: the state is checked as soon as it returns.
    ModalAnswer answer([](QWidget* window) {
        auto* picker = qobject_cast<RegionSelect*>(window);
        if (!picker)
            return;
        sendMouse(picker, QEvent::MouseButtonPress, picker->mapToGlobal(QPoint(300, 200)), Qt::LeftButton);
        sendMouse(picker, QEvent::MouseButtonRelease, picker->mapToGlobal(QPoint(300, 200)), Qt::LeftButton);
    });
    capture.beginCapture(ScreenCapture::capture_region);
    EXPECT_EQ(capture.getState(), ScreenCapture::state_rebroadcasting);
    ASSERT_TRUE(sink->waitFor(2));
    // 80 × 60: grab 65 × 44 before the cut to multiples of 4.
    EXPECT_EQ(sink->frames().back()->image.size(), QSize(64, 44));
    ASSERT_FALSE(log.sizes().empty());
    // The event reports the chosen region itself, not the smaller picture that is cut from it.
    EXPECT_EQ(log.sizes().front(), QSize(80, 60));
}

TEST_F(CaptureFixture, EscInThePickerEndsTheCaptureWithEventTwo)
{
    ModalAnswer answer([](QWidget* picker) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(picker, &press);
    });
    capture.beginCapture(ScreenCapture::capture_region);
    EXPECT_EQ(capture.getState(), ScreenCapture::state_none);
    // Comparing the whole list also shows that no cast was started before the exit.
    EXPECT_EQ(log.kinds(), std::vector<ScreenCapture::capture_event> {ScreenCapture::event_user_exit});
    EXPECT_EQ(sink->count(), 0u);
}

TEST(RegionCapture, DraggingTheToolbarMovesTheOverlayWithinTheScreen)
{
    TempXdgEnv env;
    ScreenCut cut(false);
    cut.setGeometry(100, 100, 200, 150);
    cut.show();
    cut.posChanged(QPoint(-2, -2));
    // Moves are measured from where the cursor stood when the drag began. An offset of (30, 20)
    // takes the corner from (100, 100) to (130, 120).
    const QPoint start = QCursor::pos();
    cut.posChanged(start + QPoint(30, 20));
    EXPECT_EQ(cut.geometry().topLeft(), QPoint(130, 120));
    cut.posChanged(start + QPoint(-1000, 20));
    EXPECT_EQ(cut.geometry().topLeft(), QPoint(130, 120)); // horizontal part taken back
    cut.posChanged(QPoint(-1, -1));
    // A fixed size of 640 × 480 and shrinking below the minimum.
    cut.fixedSizeSelect(QSize(640, 480));
    // The overlay is 18 pixels larger each way than the area asked for: 640 + 18 = 658 and 480 +
    // 18 = 498.
    EXPECT_EQ(cut.geometry().size(), QSize(658, 498));
    cut.resize(40, 40);
    EXPECT_EQ(cut.size(), QSize(80, 60));
}

TEST_F(CaptureFixture, WindowCaptureSendsTheClientAreaAndSurvivesItsWindowClosing)
{
    // The process id keeps titles apart when several test processes share one display.
    const std::string title = "window-target-" + std::to_string(getpid());
    // Held by pointer so that the test can close the window in the middle of the capture.
    auto window = std::make_unique<PaintedWindow>(300, 300, 120, 160, title);
    ASSERT_TRUE(window->ok());
    capture.beginCapture(ScreenCapture::capture_window);
    EXPECT_EQ(capture.getState(), ScreenCapture::state_shown);
    WindowCapture* overlay = nullptr;
    // beginCapture doesn't hand out its overlay, so it is looked up among the top-level widgets.
    // The visibility test skips hidden overlays.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<WindowCapture*>(w); candidate && candidate->isVisible())
            overlay = candidate;
    }
    ASSERT_NE(overlay, nullptr);
    // The picker shows the desktop dimmed, drawn by itself (no compositor
    // here to see through it): the window's red half is dark red, not black.
    const QImage picker = overlay->grab().toImage();
    // Screen y 320 is row 20 of the window, inside the red half that covers rows 0 to 79.
    const QRgb dimmed = picker.pixel(overlay->mapFromGlobal(QPoint(350, 320)));
    EXPECT_GT(qRed(dimmed), 60);
    EXPECT_LT(qRed(dimmed), 160);
    EXPECT_LT(qBlue(dimmed), 30);
    // The move chooses the window under the pointer, and the release that follows confirms it and
    // starts the cast.
    sendMouse(overlay, QEvent::MouseMove, QPoint(350, 400), Qt::NoButton);
    EXPECT_EQ(overlay->target(), window->id());
    EXPECT_EQ(overlay->targetRect(), QRect(300, 300, 120, 160));
    sendMouse(overlay, QEvent::MouseButtonRelease, QPoint(350, 400), Qt::LeftButton);
    EXPECT_TRUE(overlay->picked());
    // The toolbar stands beside the window, so the whole client area is read.
    ASSERT_FALSE(overlay->toolbarRect().isEmpty());
    EXPECT_FALSE(overlay->toolbarRect().intersects(overlay->targetRect()));
    EXPECT_EQ(overlay->grabRect(), overlay->targetRect());
    EXPECT_EQ(capture.getState(), ScreenCapture::state_rebroadcasting);
    ASSERT_TRUE(sink->waitFor(1));
    pump(100);
    window->paint();
    // The newest frame shows the painted window, however busy the machine.
    const auto newest = [&] {
        const auto frames = sink->frames();
        // With no frames this gives a null image, whose size matches none of the sizes polled for,
        // so the polls just go on.
        return frames.empty() ? QImage() : frames.back()->image;
    };
    // Frames grabbed before the repaint may still be coming in, so this polls for the red pixel
    // instead of trusting a fixed number of frames.
    ASSERT_TRUE(pumpUntil([&] {
        const QImage shown = newest();
        return shown.size() == QSize(120, 160) && shown.pixel(60, 159 - 60) == qRgb(255, 0, 0);
    }));
    const QImage image = sink->frames().back()->image;
    ASSERT_EQ(image.size(), QSize(120, 160));
    EXPECT_EQ(sink->frames().back()->sourceType, 2);
    // Picture rows 2 and 60 are red (no toolbar over them), row 150 blue;
    // memory holds the bottom row first.
    EXPECT_EQ(image.pixel(60, 159 - 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(60, 159 - 60), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(60, 159 - 150), qRgb(0, 0, 255));
    EXPECT_EQ(log.sizes().front(), QSize(120, 160));

    // A window that shrinks or grows under the capture: every frame is made
    // for the area it was read from. (The toolbar follows the window's foot;
    // for a moment it may lie over a window that grew under it.)
    window->resize(80, 100);
    // Waits for the smaller size before growing the window again. Otherwise both resizes could
    // fall between two grabs and the shrink would go untested.
    EXPECT_TRUE(pumpUntil([&] { return newest().size() == QSize(80, 100); }));
    window->resize(200, 120);
    EXPECT_TRUE(pumpUntil([&] { return newest().size() == QSize(200, 120); }));
    EXPECT_EQ(log.sizes().back(), QSize(200, 120));

    // Once the capture has seen the window go (it reports the size 0 x 0),
    // no stale picture of the closed window follows, however busy the machine.
    window.reset();
    ASSERT_TRUE(pumpUntil([&] { return log.sizes().back() == QSize(0, 0); }));
    // Frames sent before the 0 x 0 report are legitimate, so the count is taken only after it.
    const std::size_t afterClose = sink->count();
    pump(200);
    EXPECT_EQ(sink->count(), afterClose);
    // Losing the window doesn't end the capture. It stays in the casting state until stopCapture
    // is called.
    EXPECT_EQ(capture.getState(), ScreenCapture::state_rebroadcasting);
    capture.stopCapture();
    EXPECT_EQ(capture.getState(), ScreenCapture::state_none);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(CaptureFixture, RightClickBeforeThePickEndsTheWindowCapture)
{
    capture.beginCapture(ScreenCapture::capture_window);
    WindowCapture* overlay = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<WindowCapture*>(w); candidate && candidate->isVisible())
            overlay = candidate;
    }
    ASSERT_NE(overlay, nullptr);
    // A right click before a target is picked cancels, and the exit is the only event logged.
    sendMouse(overlay, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::RightButton);
    EXPECT_EQ(log.kinds(), std::vector<ScreenCapture::capture_event> {ScreenCapture::event_user_exit});
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(capture.getState(), ScreenCapture::state_none);
}

// The window picker says what to do and how to leave at once, in one line on
// the screen beside the pointer (before the pointer moves), holds the
// keyboard, and a real Esc, wherever the keyboard was, cancels it.
TEST_F(CaptureFixture, TheWindowPickerSaysWhatToDoAtOnceAndEscCancelsIt)
{
    QWidget elsewhere;
    elsewhere.setGeometry(40, 40, 200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    // Activation goes through the window system and takes time. The other window must really be
    // active first, or the picker would have nothing to take the keyboard from.
    ASSERT_TRUE(QTest::qWaitFor([&] { return elsewhere.isActiveWindow(); }, 30000));
    // The pointer at the screen's lower right corner: the words stay on it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::right() is the last column inside, so on a 1920 × 1080 screen at the origin the
    // pointer goes to (1917, 1077).
    movePointerOnTheDisplay(screen.right() - 2, screen.bottom() - 2);

    capture.beginCapture(ScreenCapture::capture_window);
    WindowCapture* overlay = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<WindowCapture*>(w); candidate && candidate->isVisible())
            overlay = candidate;
    }
    ASSERT_NE(overlay, nullptr);
    QLabel* hint = overlay->hint();
    EXPECT_TRUE(hint->isVisibleTo(overlay));
    EXPECT_FALSE(hint->text().isEmpty());
    EXPECT_FALSE(hint->text().contains(QLatin1Char('\n')));
    // The label is at least as wide as its text, so the line isn't cut off.
    EXPECT_GE(hint->width(), hint->fontMetrics().horizontalAdvance(hint->text()));
    EXPECT_TRUE(overlay->rect().contains(hint->geometry())) << "on the screen";
    // A real key press goes to whoever holds the keyboard, so Esc may be sent only once the picker
    // has it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->holdsKeyboard(); }, 30000));

    pressEscapeOnTheDisplay();
    // The key travels through the X server and the event loop, so the picker closes some time
    // after the call above returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 30000));
    EXPECT_EQ(log.kinds(), std::vector<ScreenCapture::capture_event> {ScreenCapture::event_user_exit});
    EXPECT_EQ(capture.getState(), ScreenCapture::state_none);
    EXPECT_FALSE(overlay->holdsKeyboard());
}

TEST_F(CaptureFixture, OwnRecordingReportsItsStepsAndMakesTheVideoFolder)
{
    capture.beginCapture(ScreenCapture::capture_window);
    WindowCapture* overlay = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* candidate = qobject_cast<WindowCapture*>(w); candidate && candidate->isVisible())
            overlay = candidate;
    }
    ASSERT_NE(overlay, nullptr);
    overlay->record(false); // nothing recorded yet: only the event
    overlay->record(true);
    overlay->record(false);
    overlay->stopRecord();
    // Each of the four calls gives one event, in call order, and the leading pause is reported
    // although no recording is running.
    const std::vector<ScreenCapture::capture_event> expected {ScreenCapture::event_record_paused,
        ScreenCapture::event_record_started, ScreenCapture::event_record_paused, ScreenCapture::event_record_stopped};
    EXPECT_EQ(log.kinds(), expected);
    // The folder is looked for under the data home of the temporary environment.
    EXPECT_TRUE(QDir(QString::fromStdString(env.dataHome() + "/OvelaCamera/UserVideo")).exists());
}
