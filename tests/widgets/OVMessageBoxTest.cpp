/*
 * Checks the message box: its buttons, default choice, return values, shape and drag areas. The
 * static calls such as warning() do not return until the box closes, so a test first arms
 * whenBoxShows() with an action and then makes the call; the action runs inside the box's own
 * event loop and must close it, or the call would not return. Other tests build a box directly and
 * look at it after show(). Buttons are named by their numeric standard value throughout.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVMessageBox.h"
#include "widgets/OVMessageBoxButton.h"
#include "widgets/TitleBar.h"

#include <QApplication>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Runs `act` on the message box once it is up (the static calls block in
// their own event loop).
void whenBoxShows(std::function<void(OVMessageBox*)> act)
{
    // Looks through the top-level widgets every 10 ms until a visible message box turns up. The
    // timer is stopped and marked for deletion before the action runs, so the action happens once
    // even if it enters another event loop. The lambda holds its own copy of the action, because
    // this function returns long before the box appears.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<OVMessageBox*>(w);
            if (box && box->isVisible()) {
                timer->stop();
                timer->deleteLater();
                act(box);
                return;
            }
        }
    });
    timer->start();
}

// Returns null when no button carries the value. The tests call it only for a button they asked
// for, so they use the result directly.
OVMessageBoxButton* buttonOf(OVMessageBox* box, int standard)
{
    for (QAbstractButton* b : box->buttons()) {
        auto* mb = qobject_cast<OVMessageBoxButton*>(b);
        if (mb && mb->standardButton() == standard)
            return mb;
    }
    return nullptr;
}

} // namespace

TEST(OVMessageBox, StandardButtonsCarryTheirTextsAndRoles)
{
    ensureKitApp();
    const struct {
        int value;
        const char* text;
        QMessageBox::ButtonRole role;
    } cases[] = {
        {0x400, "确定", QMessageBox::AcceptRole},
        {0x4000, "是", QMessageBox::YesRole},
        {0x10000, "否", QMessageBox::NoRole},
        {0x400000, "取消", QMessageBox::RejectRole},
        {0x800000, "丢弃", QMessageBox::DestructiveRole},
        {0x8000000, "恢复默认", QMessageBox::ResetRole},
    };
    OVMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("x"));
    for (const auto& c : cases) {
        // All six buttons go onto the same box, so each is checked through the pointer returned
        // here and not by its position.
        QAbstractButton* b = OVMessageBox::addStandardButton(&box, c.value);
        ASSERT_NE(b, nullptr) << c.value;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(box.buttonRole(b), c.role);
        EXPECT_EQ(static_cast<OVMessageBoxButton*>(b)->standardButton(), c.value);
    }
    // A value that is not a single known button yields null: the first is outside the table above,
    // the second combines two bits.
    EXPECT_EQ(OVMessageBox::addStandardButton(&box, 0x10000000), nullptr);
    EXPECT_EQ(OVMessageBox::addStandardButton(&box, 0x400 | 0x800), nullptr);
}

TEST(OVMessageBox, DefaultButtonChoice)
{
    ensureKitApp();
    // A default of 0 leaves the Yes and No pair without one, but gives Ok in the Ok and Cancel
    // pair. In the third row the default 0x400000 is not among the requested buttons (0x400), and
    // the box still shows it as a second button.
    const struct {
        int buttons;
        int defaultButton;
        QStringList shown;
        int expectedDefault; // 0: none
    } cases[] = {
        {0x4000 | 0x10000, 0, {QStringLiteral("是"), QStringLiteral("否")}, 0},
        {0x4000 | 0x10000, 0x10000, {QStringLiteral("是"), QStringLiteral("否")}, 0x10000},
        {0x400, 0x400000, {QStringLiteral("确定"), QStringLiteral("取消")}, 0x400000},
        {0x400 | 0x400000, 0, {QStringLiteral("确定"), QStringLiteral("取消")}, 0x400},
    };
    for (const auto& c : cases) {
        QStringList shown;
        // The value -1 marks an action that did not run; the lambda stores 0 when the box has no
        // default button, so the two outcomes stay apart.
        int defaultValue = -1;
        // The locals can be captured by reference because warning() below blocks until done(0)
        // closes the box, within the same pass of the loop.
        whenBoxShows([&](OVMessageBox* box) {
            for (QAbstractButton* b : box->buttons())
                shown << b->text();
            auto* d = qobject_cast<OVMessageBoxButton*>(box->defaultButton());
            defaultValue = d ? d->standardButton() : 0;
            box->done(0);
        });
        OVMessageBox::warning(nullptr, QStringLiteral("title"), QStringLiteral("text"), c.buttons, c.defaultButton);
        // The order of buttons depends on the platform's layout rules, so both lists are sorted
        // and only their contents count.
        shown.sort();
        QStringList expected = c.shown;
        expected.sort();
        EXPECT_EQ(shown, expected) << c.buttons;
        EXPECT_EQ(defaultValue, c.expectedDefault) << c.buttons;
    }
}

TEST(OVMessageBox, ResultIsTheClickedButtonOrCancel)
{
    ensureKitApp();
    // Clicking No closes the box and makes its own value, 0x10000, the result of the blocking
    // call.
    whenBoxShows([](OVMessageBox* box) { buttonOf(box, 0x10000)->click(); });
    EXPECT_EQ(OVMessageBox::information(nullptr, QStringLiteral("t"), QStringLiteral("x"), 0x4000 | 0x10000), 0x10000);

    // the title bar's close ends with the escape button: a lone Ok
    whenBoxShows([](OVMessageBox* box) { emit box->titleBar()->closeClicked(); });
    EXPECT_EQ(OVMessageBox::information(nullptr, QStringLiteral("t"), QStringLiteral("x"), 0x400), 0x400);

    // The box is closed here without a button having been clicked. The result must then be Cancel,
    // although only 0x400 and 0x10000 were asked for.
    whenBoxShows([](OVMessageBox* box) { box->done(0); });
    EXPECT_EQ(OVMessageBox::warning(nullptr, QStringLiteral("t"), QStringLiteral("x"), 0x400 | 0x10000),
        int(QMessageBox::Cancel));
}

TEST(OVMessageBox, ShapeCutsTheCornersAndTitleBarSpansTheTop)
{
    ensureKitApp();
    OVMessageBox box(QMessageBox::Warning, QStringLiteral("标题"), QStringLiteral("内容"));
    // Only the low 16 bits are compared, which leaves the other flag bits out of the check. The
    // same comparison is repeated after show(), as showing the box must not alter them.
    EXPECT_EQ(box.windowFlags() & 0xFFFF, Qt::WindowFlags(0xC801)) << Qt::hex << box.windowFlags().toInt();
    box.resize(300, 160);
    box.show();
    // the box sizes itself to its contents when shown
    const int w = box.width();
    const int h = box.height();
    // The mask is read after show() and tested against the width and height the box has then, not
    // the 300 by 160 asked for.
    const QRegion mask = box.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(w - 1, 0)));
    EXPECT_FALSE(mask.contains(QPoint(0, h - 1)));
    EXPECT_FALSE(mask.contains(QPoint(w - 1, h - 1)));
    EXPECT_TRUE(mask.contains(QPoint(w / 2, h / 2)));
    // The cut is small: (0, 0) is outside the shape while (2, 2) already belongs to it.
    EXPECT_TRUE(mask.contains(QPoint(2, 2)));
    // The title bar starts one pixel down and is one pixel narrower than the box. Its height of 32
    // matches the top contents margin, which keeps the text and buttons below it.
    EXPECT_EQ(box.titleBar()->geometry(), QRect(0, 1, box.width() - 1, 32));
    EXPECT_EQ(box.titleBar()->titleText(), QStringLiteral("标题"));
    EXPECT_EQ(box.windowFlags() & 0xFFFF, Qt::WindowFlags(0xC801)) << Qt::hex << box.windowFlags().toInt();
    EXPECT_EQ(box.contentsMargins(), QMargins(2, 32, 2, 2));
    // light look: white body under the caption
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(box.width() - 3, box.height() - 4)), QColor(Qt::white));
    box.setWindowTitle(QStringLiteral("新标题"));
    // The changed title is checked after the box has been hidden and shown again, so this does not
    // promise that the bar follows while the box stays open.
    box.hide();
    box.show();
    EXPECT_EQ(box.titleBar()->titleText(), QStringLiteral("新标题"));
}

TEST(OVMessageBox, PressesDragExceptOverFocusableChildren)
{
    ensureKitApp();
    OVMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("some text"));
    QAbstractButton* ok = OVMessageBox::addStandardButton(&box, 0x400);
    box.resize(300, 160);
    box.show();
    // The button's centre is mapped to the box's coordinates, which hitTest() expects. A point on
    // the button gives 1; a bare point below the title bar, which ends at y = 32, gives 2.
    EXPECT_EQ(box.hitTest(ok->mapTo(&box, ok->rect().center())), 1);
    EXPECT_EQ(box.hitTest(QPoint(150, 40)), 2);
}
