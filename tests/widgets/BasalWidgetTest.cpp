#include "widgets/BasalHitTest.h"
#include "widgets/BasalWidget.h"
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"
#include "widgets/WindowManagerProbe.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

// last: Xlib's macros (None, Bool) would clash with the headers above
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace BasalHit;

namespace {

// Exposes the flags derived windows set in their constructors.
class TestWindow : public BasalWidget {
public:
    explicit TestWindow(QWidget* parent = nullptr)
        : BasalWidget(parent, true)
    {
    }
    using BasalWidget::m_captionMode;
    using BasalWidget::m_clientRect;
    using BasalWidget::m_dblClickMaximise;
    using BasalWidget::m_hitTesting;
    using BasalWidget::m_normalGeometry;
    using BasalWidget::m_resizable;
    using BasalWidget::m_stripExclusion;
    int closes = 0;
    void clickedClosed() override
    {
        ++closes;
        BasalWidget::clickedClosed();
    }
};

struct ZoneCase {
    QPoint at; // in a 400 x 300 window
    Code zone;
};
const ZoneCase kZones[] = {{{2, 2}, TopLeft}, {{397, 5}, TopRight}, {{6, 296}, BottomLeft}, {{395, 299}, BottomRight},
    {{200, 1}, Top}, {{1, 150}, Left}, {{398, 150}, Right}, {{200, 298}, Bottom}};

const QPoint kDelta(30, 20);

// Waits until `get()` gives `expected`; else says what it gave last. (Qt's
// own QTRY_ macros report to QtTest, which a gtest case never hears of.)
template <typename Get, typename T>
testing::AssertionResult becomes(Get get, const T& expected, int ms = 30000)
{
    if (QTest::qWaitFor([&] { return get() == expected; }, ms))
        return testing::AssertionSuccess();
    QString seen;
    QString wanted;
    QDebug(&seen) << get();
    QDebug(&wanted) << expected;
    return testing::AssertionFailure() << "still " << seen.toStdString() << ", not " << wanted.toStdString();
}

// The pointer as a hand moves it: through the X server, as a user's
// pointer reaches the program.
struct Hand {
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    void moveTo(QPoint global) const
    {
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), 0);
        XFlush(display);
    }
    void button(bool down) const
    {
        XTestFakeButtonEvent(display, 1, down ? True : False, 0);
        XFlush(display);
    }
};

// Counts the mouse releases a window has had: its handling of a click or a
// drag is done once its release is counted.
struct ReleaseCounter : QObject {
    explicit ReleaseCounter(QWindow* watched)
        : window(watched)
    {
        qApp->installEventFilter(this);
    }
    ~ReleaseCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window && event->type() == QEvent::MouseButtonRelease)
            ++releases;
        return false;
    }
    QWindow* window = nullptr;
    int releases = 0;
};

void placeWindow(TestWindow& w, const QRect& geometry)
{
    w.setMinimumSize(200, 150);
    w.setGeometry(geometry);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    EXPECT_TRUE(becomes([&] { return w.geometry(); }, geometry));
}

} // namespace

TEST(BasalHitTest, ZonesAreTestedCornersFirst)
{
    const QSize size(400, 300);
    for (const ZoneCase& c : kZones)
        EXPECT_EQ(borderZone(size, c.at), c.zone) << c.at.x() << "," << c.at.y();
    EXPECT_EQ(borderZone(size, QPoint(7, 7)), TopLeft);
    EXPECT_EQ(borderZone(size, QPoint(8, 3)), Top);
    EXPECT_EQ(borderZone(size, QPoint(4, 8)), Nowhere); // 4 px in from the left edge is inside
    EXPECT_EQ(borderZone(size, QPoint(200, 150)), Nowhere);
    EXPECT_EQ(zoneAnswer(Left, true, false), Left);
    EXPECT_EQ(zoneAnswer(Left, true, true), Nowhere);
    EXPECT_EQ(zoneAnswer(Left, false, false), Nowhere);
}

TEST(BasalHitTest, CaptionBandLeavesTheButtonStripsToTheirWidgets)
{
    const QSize size(1000, 700);
    EXPECT_EQ(captionBand(size, QPoint(50, 50), false), Caption);
    EXPECT_EQ(captionBand(size, QPoint(50, 96), false), PassOn);
    EXPECT_EQ(captionBand(size, QPoint(900, 20), false), PassOn); // button strip
    EXPECT_EQ(captionBand(size, QPoint(600, 70), false), PassOn); // lower strip
    EXPECT_EQ(captionBand(size, QPoint(500, 50), false), Caption);
    EXPECT_EQ(captionBand(size, QPoint(200, 50), false), Caption);
    EXPECT_EQ(captionBand(size, QPoint(200, 50), true), PassOn);
}

TEST(BasalHitTest, DragKeepsTheOppositeEdgesAndTheSizeLimits)
{
    const QRect start(100, 100, 400, 300);
    const QSize min(200, 150), max(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    EXPECT_EQ(dragGeometry(Caption, start, kDelta, min, max), start.translated(kDelta));
    EXPECT_EQ(dragGeometry(TopLeft, start, kDelta, min, max), QRect(130, 120, 370, 280));
    EXPECT_EQ(dragGeometry(BottomRight, start, kDelta, min, max), QRect(100, 100, 430, 320));
    EXPECT_EQ(dragGeometry(Left, start, QPoint(350, 0), min, max), QRect(300, 100, 200, 300));
    EXPECT_EQ(dragGeometry(Bottom, start, QPoint(0, 50), min, QSize(1000, 320)), QRect(100, 100, 400, 320));
}

TEST(BasalWidget, HitTestSeparatesCaptionFromControls)
{
    ensureKitApp();
    TestWindow w;
    w.resize(400, 300);
    auto* label = new QLabel(QStringLiteral("drag me"), &w);
    label->setGeometry(20, 100, 80, 20);
    auto* button = new QPushButton(QStringLiteral("press"), &w);
    button->setGeometry(120, 100, 80, 20);
    EXPECT_EQ(w.hitTest(QPoint(30, 110)), Caption);
    EXPECT_EQ(w.hitTest(QPoint(130, 110)), Client);
    EXPECT_EQ(w.hitTest(QPoint(300, 200)), Caption);
    EXPECT_EQ(w.hitTest(QPoint(3, 150)), Left);
    w.m_clientRect = QRect(0, 40, 400, 260);
    EXPECT_EQ(w.hitTest(QPoint(30, 110)), Client);
    w.m_resizable = false;
    EXPECT_EQ(w.hitTest(QPoint(3, 150)), Nowhere);
    w.m_hitTesting = false;
    EXPECT_EQ(w.hitTest(QPoint(3, 150)), PassOn);
    w.m_captionMode = true;
    EXPECT_EQ(w.hitTest(QPoint(30, 50)), Caption);
}

TEST(BasalWidget, MovesAndResizesThroughEachZoneWithoutAWindowManager)
{
    ensureKitApp();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    if (kitHasWindowManager())
        GTEST_SKIP() << "a window manager moves the window itself";
    TestWindow w;
    placeWindow(w, QRect(200, 200, 400, 300));
    const Hand hand;
    ReleaseCounter counter(w.windowHandle());
    // The hand holds the button until the window has followed it (or shows
    // that it will not), then lets go.
    const auto drag = [&](QPoint at, const QRect& expected) {
        const QPoint global = w.mapToGlobal(at);
        const int releases = counter.releases;
        hand.moveTo(global);
        hand.button(true);
        hand.moveTo(global + kDelta);
        const testing::AssertionResult followed = becomes([&] { return w.geometry(); }, expected);
        hand.button(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.releases > releases; }, 30000));
        return followed;
    };
    for (const ZoneCase& c : kZones) {
        const QRect start = w.geometry();
        const QPoint at(c.at.x() * start.width() / 400, c.at.y() * start.height() / 300);
        ASSERT_EQ(w.hitTest(at), c.zone);
        EXPECT_TRUE(drag(at, dragGeometry(c.zone, start, kDelta, w.minimumSize(), w.maximumSize())));
        w.setGeometry(QRect(200, 200, 400, 300));
        EXPECT_TRUE(becomes([&] { return w.geometry(); }, QRect(200, 200, 400, 300)));
    }
    // the caption (an empty area) moves the window
    EXPECT_TRUE(drag(QPoint(200, 150), QRect(200, 200, 400, 300).translated(kDelta)));
    // a fixed window's border does nothing
    w.m_resizable = false;
    const QRect fixed = w.geometry();
    EXPECT_TRUE(drag(QPoint(2, 150), fixed));
    EXPECT_EQ(w.geometry(), fixed);
}

TEST(BasalWidget, MovesAndResizesThroughTheWindowManager)
{
    ensureKitApp();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !kitHasWindowManager()) {
        // The suite runs this case once more on a display of its own with a
        // window manager, where skipping would hide a failure.
        if (qEnvironmentVariableIsSet("VANTIRO_EXPECT_WINDOW_MANAGER"))
            FAIL() << "no window manager on the display prepared for this test";
        GTEST_SKIP() << "no window manager on this display";
    }
    TestWindow w;
    placeWindow(w, QRect(200, 200, 400, 300));
    const Hand hand;
    ReleaseCounter counter(w.windowHandle());
    // Real pointer events, the button held until the window has followed.
    const auto drag = [&](QPoint local, const std::function<bool()>& followed) {
        const QPoint g = w.mapToGlobal(local);
        const int releases = counter.releases;
        hand.moveTo(g);
        hand.button(true);
        hand.moveTo(g + kDelta);
        const bool done = QTest::qWaitFor(followed, 30000);
        hand.button(false);
        EXPECT_TRUE(QTest::qWaitFor([&] { return counter.releases > releases; }, 30000));
        return done;
    };
    const QRect start = w.geometry();
    EXPECT_TRUE(drag(QPoint(200, 150), [&] { return w.geometry().topLeft() == start.topLeft() + kDelta; }))
        << "at " << w.geometry().x() << "," << w.geometry().y();
    const QRect moved = w.geometry();
    EXPECT_TRUE(drag(QPoint(398, 296),
        [&] { return w.geometry().size() == moved.size() + QSize(kDelta.x(), kDelta.y()); }))
        << w.geometry().width() << " x " << w.geometry().height();
    EXPECT_EQ(w.geometry().topLeft(), moved.topLeft());
}

TEST(BasalWidget, AQuickClickOnTheCaptionStartsNoMoveUnderTheWindowManager)
{
    ensureKitApp();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !kitHasWindowManager()) {
        if (qEnvironmentVariableIsSet("VANTIRO_EXPECT_WINDOW_MANAGER"))
            FAIL() << "no window manager on the display prepared for this test";
        GTEST_SKIP() << "no window manager on this display";
    }
    TestWindow w;
    placeWindow(w, QRect(200, 200, 400, 300));
    const Hand hand;
    ReleaseCounter counter(w.windowHandle());
    const QRect start = w.geometry();
    const QPoint caption = w.mapToGlobal(QPoint(200, 150));
    // Pressed and let go at once, and the pointer goes on before the
    // program has read the click.
    hand.moveTo(caption);
    hand.button(true);
    hand.button(false);
    for (int step = 1; step <= 8; ++step)
        hand.moveTo(caption + QPoint(25 * step, 20 * step));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.releases == 1; }, 30000));
    // A window the window manager maps and focuses after those moves: once
    // it has the focus, the window manager has dealt with every move before
    // it, and what it did to the first window has reached this process.
    QWidget later;
    later.setGeometry(900, 700, 100, 80);
    later.show();
    later.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.isActiveWindow(); }, 30000));
    EXPECT_EQ(w.geometry(), start) << "the window followed the pointer after a click";
    later.hide();

    // A drag moves the window by its own length, no step at its start lost.
    hand.moveTo(caption);
    hand.button(true);
    for (int step = 1; step <= 6; ++step) {
        hand.moveTo(caption + QPoint(10 * step, 5 * step));
        // The hand moves on once the window has followed.
        if (step > 2) {
            EXPECT_TRUE(becomes([&] { return w.geometry().topLeft(); }, start.topLeft() + QPoint(10 * step, 5 * step)));
        }
    }
    hand.button(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.releases == 2; }, 30000));
    EXPECT_EQ(w.geometry().topLeft(), start.topLeft() + QPoint(60, 30));
}

TEST(BasalWidget, MaximiseStaysInTheWorkAreaAndRestoreAppliesSavedGeometryOnce)
{
    ensureKitApp();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || kitHasWindowManager())
        GTEST_SKIP() << "checks the window's own maximise on a bare X server";
    TestWindow w;
    w.setMaximumSize(900, 5000);
    placeWindow(w, QRect(100, 100, 400, 300));
    w.setMaximumState();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(becomes([&] { return w.geometry(); }, QRect(available.topLeft(), QSize(900, available.height()))));
    EXPECT_FALSE(w.titleBar()->isNormalState());
    w.m_normalGeometry = QRect(50, 60, 300, 200);
    w.setNomalState();
    EXPECT_TRUE(becomes([&] { return w.geometry(); }, QRect(50, 60, 300, 200)));
    EXPECT_TRUE(w.titleBar()->isNormalState());
    EXPECT_TRUE(w.m_normalGeometry.isNull());
    w.setGeometry(QRect(70, 80, 320, 220));
    EXPECT_TRUE(becomes([&] { return w.geometry(); }, QRect(70, 80, 320, 220)));
    // The server's notices of the earlier sizes may still be on their way
    // and show for a moment; what counts is where the window comes to rest.
    w.setNomalState();
    EXPECT_TRUE(becomes([&] { return w.geometry(); }, QRect(70, 80, 320, 220)));
}

TEST(BasalWidget, TitleBarFollowsStateChangesTheKitDidNotMake)
{
    // As when the window manager maximises, minimises and restores the
    // window. The window stays unmapped while its state is set, so that no
    // display without a window manager answers the changes in between.
    ensureKitApp();
    TestWindow w;
    w.resize(400, 300);
    const struct {
        Qt::WindowStates state;
        bool normal;
    } steps[] = {
        {Qt::WindowMaximized, false},
        {Qt::WindowMaximized | Qt::WindowMinimized, false}, // minimised while maximised
        {Qt::WindowNoState, true},
        {Qt::WindowMinimized, true},
        {Qt::WindowFullScreen, true},
    };
    for (const auto& step : steps) {
        w.setWindowState(step.state);
        EXPECT_EQ(w.titleBar()->isNormalState(), step.normal) << int(step.state);
    }
    // Minimised while maximised, it comes back maximised.
    w.setWindowState(Qt::WindowMaximized);
    w.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    w.showWindow();
    EXPECT_FALSE(w.isMinimized());
    EXPECT_FALSE(w.titleBar()->isNormalState()) << "comes back maximised";
}

TEST(BasalWidget, DoubleClickOnCaptionTogglesOnlyWithTheFlag)
{
    ensureKitApp();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server";
    TestWindow w;
    placeWindow(w, QRect(100, 100, 400, 300));
    QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_TRUE(w.titleBar()->isNormalState());
    w.setMinButtonVisible(true);
    QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_FALSE(w.titleBar()->isNormalState());
    QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, QPoint(200, 150));
    EXPECT_TRUE(w.titleBar()->isNormalState());
}

TEST(BasalWidget, TitleBarButtonsAndSetup)
{
    ensureKitApp();
    TestWindow top;
    EXPECT_FALSE(top.titleBar()->minButton()->isHidden());
    EXPECT_TRUE(top.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(top.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QWidget owner;
    TestWindow child(&owner);
    EXPECT_TRUE(child.titleBar()->minButton()->isHidden());
    EXPECT_FALSE(child.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    child.setTitle(QStringLiteral("Settings"));
    EXPECT_EQ(child.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(child.titleBar()->titleText(), QStringLiteral("Settings"));
    child.resize(300, 200);
    child.show();
    EXPECT_EQ(child.titleBar()->geometry(), QRect(0, 0, 300, 32)); // opaque: full width

    child.titleBar()->closeButton()->click();
    EXPECT_EQ(child.closes, 1);
    EXPECT_FALSE(child.isVisible());

    // an empty path keeps the current background picture
    child.setBackgroundPicture(QStringLiteral(":/Resources/mainui_image/CameraWinIcon.png"));
    const QImage before = grabImage(&child);
    child.setBackgroundPicture(QString());
    EXPECT_EQ(grabImage(&child), before);
    EXPECT_FALSE(BasalWidget::openUrl(QString()));
}
