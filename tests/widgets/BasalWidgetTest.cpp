#include "widgets/BasalHitTest.h"
#include "widgets/BasalWidget.h"
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVButton.h"
#include "widgets/TitleBar.h"
#include "widgets/WindowManagerProbe.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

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

void placeWindow(TestWindow& w, const QRect& geometry)
{
    w.setMinimumSize(200, 150);
    w.setGeometry(geometry);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 30000));
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), geometry, 30000);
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
    QWindow* win = w.windowHandle();
    const auto drag = [&](QPoint at) {
        QTest::mousePress(win, Qt::LeftButton, {}, at);
        QTest::mouseMove(win, at + kDelta);
        QTest::mouseRelease(win, Qt::LeftButton, {}, at + kDelta);
    };
    for (const ZoneCase& c : kZones) {
        const QRect start = w.geometry();
        const QPoint at(c.at.x() * start.width() / 400, c.at.y() * start.height() / 300);
        ASSERT_EQ(w.hitTest(at), c.zone);
        drag(at);
        const QRect expected = dragGeometry(c.zone, start, kDelta, w.minimumSize(), w.maximumSize());
        QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), expected, 30000);
        w.setGeometry(QRect(200, 200, 400, 300));
        QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), QRect(200, 200, 400, 300), 30000);
    }
    // the caption (an empty area) moves the window
    drag(QPoint(200, 150));
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), QRect(200, 200, 400, 300).translated(kDelta), 30000);
    // a fixed window's border does nothing
    w.m_resizable = false;
    const QRect fixed = w.geometry();
    drag(QPoint(2, 150));
    QTest::qWait(50);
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
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11->display();
    TestWindow w;
    placeWindow(w, QRect(200, 200, 400, 300));
    // real pointer events: the window manager takes over the drag
    const auto drag = [&](QPoint local) {
        const QPoint g = w.mapToGlobal(local);
        XTestFakeMotionEvent(dpy, -1, g.x(), g.y(), 0);
        XTestFakeButtonEvent(dpy, 1, True, 0);
        XFlush(dpy);
        QTest::qWait(100);
        XTestFakeMotionEvent(dpy, -1, g.x() + kDelta.x(), g.y() + kDelta.y(), 0);
        XFlush(dpy);
        QTest::qWait(100);
        XTestFakeButtonEvent(dpy, 1, False, 0);
        XFlush(dpy);
    };
    const QRect start = w.geometry();
    drag(QPoint(200, 150));
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry().topLeft(), start.topLeft() + kDelta, 30000);
    const QRect moved = w.geometry();
    drag(QPoint(398, 296));
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry().size(), moved.size() + QSize(kDelta.x(), kDelta.y()), 30000);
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
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), QRect(available.topLeft(), QSize(900, available.height())), 30000);
    EXPECT_FALSE(w.titleBar()->isNormalState());
    w.m_normalGeometry = QRect(50, 60, 300, 200);
    w.setNomalState();
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), QRect(50, 60, 300, 200), 30000);
    EXPECT_TRUE(w.titleBar()->isNormalState());
    EXPECT_TRUE(w.m_normalGeometry.isNull());
    w.setGeometry(QRect(70, 80, 320, 220));
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), QRect(70, 80, 320, 220), 30000);
    // The server's notices of the earlier sizes may still be on their way
    // and show for a moment; what counts is where the window comes to rest.
    w.setNomalState();
    QTRY_COMPARE_WITH_TIMEOUT(w.geometry(), QRect(70, 80, 320, 220), 30000);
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
