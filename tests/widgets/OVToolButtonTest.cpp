/*
 * These tests drive a tool button that can carry an arrow part on its right side. They send mouse
 * events at fixed pixels and count which signal comes out, then check the size hint, the popup
 * placement, the popup's link to the arrow's checked state, and the painted colours. Buttons are
 * sized explicitly, so hit positions can be given as plain numbers. The shared application has to
 * exist before the first widget, which is why each test starts with ensureKitApp.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVToolButton.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(OVToolButton, WithoutArrowPartOnlyTheBaseClickFires)
{
    ensureKitApp();
    OVToolButton button(nullptr, QStringLiteral("播放器"));
    button.resize(100, 28);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QSignalSpy arrow(&button, &OVToolButton::clickedArrow);
    QSignalSpy part(&button, &OVToolButton::clickedButton);
    // With an arrow part on, x 95 would fall in the arrow, which spans columns 79 to 98 at this
    // width, so the silence of clickedArrow comes from the part being off.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(95, 14));
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(arrow.count() + part.count(), 0);
}

// Press and release are sent separately because a mouseClick has only one position. The third case
// shows that the release point alone picks the signal.
TEST(OVToolButton, PartsReportWhereTheReleaseLands)
{
    ensureKitApp();
    const struct {
        QPoint press;
        QPoint release;
        int arrow;
        int button;
    } cases[] = {
        {{90, 14}, {90, 14}, 1, 0},
        {{10, 14}, {10, 14}, 0, 1},
        {{10, 14}, {90, 14}, 1, 0}, // pressed on the button part, released over the arrow
        {{78, 14}, {78, 14}, 0, 1}, // the column just left of the arrow
        {{79, 14}, {79, 14}, 1, 0},
    };
    for (const auto& c : cases) {
        // A fresh button per case keeps signal counts and pressed state from carrying over.
        OVToolButton b(nullptr, QStringLiteral("x"));
        b.resize(100, 28);
        b.setArrowPart(true);
        // QRect built from two corners includes both, so this is 20 columns by 28 rows, and the
        // last column, 99, stays outside the arrow.
        EXPECT_EQ(b.arrowRect(), QRect(QPoint(79, 0), QPoint(98, 27)));
        QSignalSpy arrow(&b, &OVToolButton::clickedArrow);
        QSignalSpy part(&b, &OVToolButton::clickedButton);
        QTest::mousePress(&b, Qt::LeftButton, {}, c.press);
        QTest::mouseRelease(&b, Qt::LeftButton, {}, c.release);
        EXPECT_EQ(arrow.count(), c.arrow) << c.press.x() << "->" << c.release.x();
        EXPECT_EQ(part.count(), c.button) << c.press.x() << "->" << c.release.x();
    }
}

TEST(OVToolButton, SizeHintWidensByTheArrow)
{
    ensureKitApp();
    OVToolButton b(nullptr, QStringLiteral("text"));
    const QSize plain = b.sizeHint();
    b.setArrowPart(true);
    // Only the width grows, by the same 20 pixels that the arrow rectangle covers.
    EXPECT_EQ(b.sizeHint(), plain + QSize(20, 0));
}

TEST(OVToolButton, PopupGoesBelowTheArrowOrUpWhereTheScreenEnds)
{
    ensureKitApp();
    const QRect screen(0, 0, 1280, 1000);
    const struct {
        QPoint global;
        QPoint expected;
    } cases[] = {
        {{100, 100}, {100 + 120 - 20 - 4, 100 + 30}},
        {{100, 900}, {100 + 120 - 20 - 4, 900 + 30 - 80}}, // bottom lines up with the button's bottom
        {{1200, 100}, {1280 - 150, 130}},
    };
    for (const auto& c : cases) {
        // The wanted x is button left + 120 - 20 - 4, the wanted y the button's bottom. At y 900
        // the popup would end at 930 + 80 = 1010, past 1000, so it moves up to 850. At x 1200 it
        // would start at 1296 and end at 1446, past 1280, so it is pushed left to 1130.
        EXPECT_EQ(OVToolButton::popupPosition(screen, c.global, QSize(120, 30), 20, QSize(150, 80), 4), c.expected)
            << c.global.x() << "," << c.global.y();
    }
}

TEST(OVToolButton, ArrowClickOpensThePopupAndItsHidingUnchecks)
{
    ensureKitApp();
    QWidget window;
    window.resize(200, 100);
    auto* b = new OVToolButton(&window, QStringLiteral("x"));
    b->setGeometry(10, 10, 100, 28);
    b->setArrowPart(true);
    QMenu menu;
    menu.addAction(QStringLiteral("one"));
    b->setPopup(&menu);
    window.show();
    b->setArrowChecked(true);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(90, 14));
    EXPECT_TRUE(menu.isVisible());
    // Checked again so that the hide below has a state to clear, whatever the click left behind.
    b->setArrowChecked(true);
    menu.hide();
    EXPECT_FALSE(b->arrowChecked());
    // x 10 is on the button part, which must not open the popup.
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(10, 14));
    EXPECT_FALSE(menu.isVisible());
}

TEST(OVToolButton, EmptyArrowPicturePathKeepsThePicture)
{
    ensureKitApp();
    OVToolButton b(nullptr, QString());
    b.setArrowPicture(QStringLiteral(":/Resources/submainui_image/combox_arrow.png"));
    const qint64 key = b.arrowPicture().cacheKey();
    // Without this check the test could pass on a picture that failed to load, since null pixmaps
    // have equal keys too.
    EXPECT_FALSE(b.arrowPicture().isNull());
    b.setArrowPicture(QString());
    b.setArrowPicture(QPixmap());
    // An equal cache key means the very same pixmap data is still held; both the path and the
    // pixmap overload have to ignore empty input.
    EXPECT_EQ(b.arrowPicture().cacheKey(), key);
}

TEST(OVToolButton, PlayerChoiceLookHoverIsBluePressedIsDark)
{
    ensureKitApp();
    const auto centre = [](bool hover, bool pressed) {
        OVToolButton b(nullptr, QString());
        b.resize(80, 28);
        b.setButtonKind(4);
        b.setArrowKind(4);
        b.setPictureKind(3);
        // Hover and press are set as widget state, so the result does not depend on where the real
        // pointer is.
        b.setAttribute(Qt::WA_UnderMouse, hover);
        b.setDown(pressed);
        return grabImage(&b).pixelColor(40, 20);
    };
    const QColor rest = centre(false, false);
    const QColor hover = centre(true, false);
    const QColor pressed = centre(false, true);
    // the background gradient is near white; blue hover lowers red most,
    // the dark press lowers all three
    EXPECT_GT(rest.red(), 220);
    EXPECT_LT(hover.red(), rest.red() - 20);
    EXPECT_GT(hover.blue(), hover.red());
    EXPECT_LT(pressed.red(), rest.red());
    EXPECT_LT(pressed.blue(), rest.blue());
    // Together with the checks above this orders red as hover, then pressed, then rest, from low
    // to high.
    EXPECT_GT(pressed.red(), hover.red());
}
