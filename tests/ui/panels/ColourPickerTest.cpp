/*
 * Checks picking the key colour from the screen with events sent through the X server, since a
 * pick can end over a window other than the page. The fixture shows the page and a window of one
 * known colour. Each test starts a pick, waits with overlaysShown until the overlays are up, and
 * only then sends the click or key through XInput. The X11 headers come last because their macros,
 * such as Bool and None, break Qt and gtest headers read after them.
 */
#include "ui/panels/CameraVirtualBackground.h"
#include "ui/panels/ScreenColourPicker.h"

#include "tests/ui/panels/PanelTestSupport.h"
#include "widgets/OVButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

// The pointer and keys as the X server sees them, from another connection.
class XInput {
public:
    XInput() : m_display(XOpenDisplay(nullptr)) { }
    ~XInput()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    bool ok() const { return m_display != nullptr; }
    // Coordinates are those of the whole screen, and screen -1 means the one the pointer is on.
    // Xlib buffers the requests, so without XFlush they could stay unsent while the test waits.
    void click(const QPoint& at, unsigned button)
    {
        XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(m_display, button, True, CurrentTime);
        XTestFakeButtonEvent(m_display, button, False, CurrentTime);
        XFlush(m_display);
    }
    void key(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(m_display, sym);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }

private:
    Display* m_display;
};

// A window of one colour somewhere away from the page.
class Patch : public QWidget {
public:
    explicit Patch(const QColor& colour)
    {
        // With the window manager bypassed, the window stays where setGeometry puts it: 700 to 899
        // across and 300 to 449 down, so the tests' point (800, 375) is well inside.
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setGeometry(700, 300, 200, 150);
    }
};

bool overlaysShown(const ScreenColourPicker& picker)
{
    if (!picker.picking())
        return false;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("ScreenColourPickerOverlay") && !w->isVisible())
            return false;
        if (w->objectName() == QLatin1String("ScreenColourPickerOverlay") && !w->windowHandle()->isExposed())
            return false;
    }
    return true;
}

class ColourPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(input.ok());
        engine = std::make_shared<FakeMatEngine>();
        page = std::make_unique<CameraVirtualBackground>(nullptr, engine);
        page->restoreMatSettings({});
        page->move(20, 20);
        page->show();
        patch.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), 30000));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&patch, 30000));
        // The patch is on the screen once the server paints it.
        ASSERT_TRUE(QTest::qWaitFor([this] {
            const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return shot.pixelColor(800, 375) == QColor(200, 40, 120);
        }, 10000));
        // Restoring and showing the page may already have reached the engine; the tests look only
        // at later calls.
        engine->calls.clear();
    }

    // Members are built in this order and destroyed in reverse, so env is there before the first
    // widget and outlives the patch and the page.
    PanelEnv env;
    XInput input;
    Patch patch {QColor(200, 40, 120)};
    std::shared_ptr<FakeMatEngine> engine;
    std::unique_ptr<CameraVirtualBackground> page;
};

TEST_F(ColourPickerTest, AClickAnywhereSetsTheKeyColour)
{
    QSignalSpy cursor(page.get(), &CameraVirtualBackground::eChangeCursorShape);
    QTest::mouseClick(page->findChild<OVButton*>(QStringLiteral("Matfontcolorbtn")), Qt::LeftButton);
    ASSERT_EQ(cursor.count(), 1);
    EXPECT_TRUE(cursor.at(0).at(0).toBool());
    EXPECT_EQ(page->cursor().hotSpot(), QPoint(0, 20));
    // A click sent before the overlays are exposed would land on whatever window is there instead.
    ASSERT_TRUE(QTest::qWaitFor([this] { return overlaysShown(*page->colourPicker()); }, 10000));

    QSignalSpy picked(page->colourPicker(), &ScreenColourPicker::picked);
    input.click(QPoint(800, 375), Button1);
    ASSERT_TRUE(picked.wait(10000));
    EXPECT_FALSE(page->colourPicker()->picking());
    EXPECT_EQ(page->keyColour(), QColor(200, 40, 120));
    EXPECT_EQ(page->swatch()->palette().color(QPalette::Window), QColor(200, 40, 120));
    // 200, 40 and 120 are c8, 28 and 78 in hexadecimal.
    EXPECT_EQ(engine->calls, QStringList {QStringLiteral("colour #c82878")});
    ASSERT_EQ(cursor.count(), 2);
    EXPECT_FALSE(cursor.at(1).at(0).toBool());
}

TEST_F(ColourPickerTest, EscapeOrTheRightButtonCancels)
{
    for (int round = 0; round < 2; ++round) {
        // New spies each round start from zero, so the second round again expects exactly two
        // cursor changes, on and off.
        QSignalSpy cursor(page.get(), &CameraVirtualBackground::eChangeCursorShape);
        QSignalSpy cancelled(page->colourPicker(), &ScreenColourPicker::cancelled);
        page->GetMatColor();
        ASSERT_TRUE(QTest::qWaitFor([this] { return overlaysShown(*page->colourPicker()); }, 10000));
        if (round == 0)
            input.key(XK_Escape);
        else
            input.click(QPoint(800, 375), Button3);
        ASSERT_TRUE(cancelled.wait(10000));
        EXPECT_FALSE(page->colourPicker()->picking());
        // The right button is pressed on the patch, yet the colour there must not be taken.
        EXPECT_EQ(page->keyColour(), QColor(Qt::black));
        EXPECT_TRUE(engine->calls.isEmpty());
        ASSERT_EQ(cursor.count(), 2);
        EXPECT_FALSE(cursor.at(1).at(0).toBool());
    }
}

} // namespace
