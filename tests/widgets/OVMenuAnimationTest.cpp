/*
 * Checks a tab bar whose hint picture slides to the clicked tab, together with the tab buttons
 * themselves. The Bar fixture builds a bar with three tabs under the keys 0 to 2, and the tests
 * then click by key or by button and read the selection, text colours, hint geometry and animation
 * values. Sizes are worked out from the fonts and pictures in use, so the expectations hold on
 * machines with other fonts. Hover is simulated with enter and leave events sent to a single
 * button.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/MenuButton.h"
#include "widgets/OVMenuAnimation.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString kHint = QStringLiteral(":/Resources/mainui_image/tab_hint.png");
const QString kStrip = QStringLiteral(":/Resources/mainui_image/tab_strip.png");
const QColor kNormal(150, 170, 190);
const QColor kSelected(10, 152, 252);

// The buttons are children of the bar, which deletes them, so the list holds plain pointers that
// are valid as long as the fixture. The settings, buttons, pictures and text style are all in
// place before initMenu() runs, and the tests look at the layout it leaves behind.
struct Bar {
    OVMenuAnimation bar;
    QList<MenuButton*> buttons;
    explicit Bar(bool animated = true, int mode = 1)
    {
        bar.resize(400, 40);
        bar.m_step = 20;
        bar.m_hintMode = mode;
        bar.m_animated = animated;
        for (const char* text : {"摄像头", "视频", "图片"}) {
            auto* b = new MenuButton(&bar);
            b->setText(QString::fromUtf8(text));
            // The key is the list's size before the button is appended, which gives 0, 1 and 2 and
            // makes each key equal to the button's index in the list.
            bar.addButton(b, int(buttons.size()));
            buttons << b;
        }
        bar.setHintPictures(kHint, kStrip);
        bar.setTextStyle(kNormal, kSelected, QFont());
        bar.initMenu();
    }
};

// Reads the Active group of the palette, so the answer does not depend on whether the window is
// active.
QColor textColor(MenuButton* b)
{
    return b->palette().color(QPalette::Active, QPalette::ButtonText);
}

} // namespace

TEST(OVMenuAnimation, FirstTabSelectedWithTheHintUnderItAfterInit)
{
    ensureKitApp();
    Bar b;
    EXPECT_TRUE(b.buttons[0]->selected());
    EXPECT_FALSE(b.buttons[1]->selected());
    EXPECT_EQ(textColor(b.buttons[0]), kSelected);
    EXPECT_EQ(textColor(b.buttons[1]), kNormal);
    QLabel* hint = b.bar.hintLabel();
    ASSERT_NE(hint, nullptr);
    // In mode 1 the hint follows the tab's width plus the step of 20. Its first position works out
    // as (20 - 20) / 2 - 5 = -5, slightly left of the area's edge.
    EXPECT_EQ(hint->width(), b.buttons[0]->width() + 20);
    EXPECT_EQ(hint->pos(), QPoint((20 - 20) / 2 - 5, 0));
    EXPECT_EQ(b.bar.hintArea()->height(), QPixmap(kHint).height());
    const QRect caption = b.buttons[1]->fontMetrics().boundingRect(b.buttons[1]->text());
    // A tab is sized from its caption: the text's bounding box plus 10 pixels across and 2 down.
    EXPECT_EQ(b.buttons[1]->size(), QSize(caption.width() + 10, caption.height() + 2));
}

TEST(OVMenuAnimation, CentredHintModeKeepsItsWidth)
{
    ensureKitApp();
    Bar b(true, 0);
    QLabel* hint = b.bar.hintLabel();
    // In mode 0 the width comes from the picture, plus 30, and not from the tab. The hint is
    // centred on the tab and then moved right by half the step, 20 / 2 = 10.
    EXPECT_EQ(hint->width(), QPixmap(kHint).width() + 30);
    EXPECT_EQ(hint->x(), (b.buttons[0]->width() - hint->width()) / 2 + 20 / 2);
}

TEST(OVMenuAnimation, ClickSelectsReportsAndSlidesTheHint)
{
    ensureKitApp();
    Bar b;
    b.bar.show();
    QSignalSpy clicked(&b.bar, &OVMenuAnimation::buttonClicked);
    b.bar.clickButton(2);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<MenuButton*>(), b.buttons[2]);
    EXPECT_EQ(b.bar.currentKey(), 2);
    EXPECT_TRUE(b.buttons[2]->selected());
    EXPECT_FALSE(b.buttons[0]->selected());
    EXPECT_EQ(textColor(b.buttons[0]), kNormal);
    QPropertyAnimation* slide = b.bar.hintAnimation();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->duration(), 300);
    // The hint is 20 pixels wider than its tab, so ending 10 to the left of the tab leaves an
    // overhang of 10 on each side.
    const QPoint end(b.buttons[2]->x() - 10, 0);
    EXPECT_EQ(slide->endValue().toPoint(), end);
    // The slide runs on the event loop for 300 ms. This polls for up to 5 seconds and goes on as
    // soon as the hint arrives, which leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(b.bar.hintLabel()->pos(), end, 5000);

    // the selected tab again: reported again, a slide of no length
    b.bar.clickButton(2);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(slide->startValue().toPoint(), end);
    EXPECT_EQ(slide->endValue().toPoint(), end);
}

TEST(OVMenuAnimation, ClickDuringASlideStartsFromWhereTheHintIs)
{
    ensureKitApp();
    Bar b;
    b.bar.show();
    b.bar.clickButton(2);
    QPropertyAnimation* slide = b.bar.hintAnimation();
    // Pausing freezes the clock, so the position read at 150 ms, half of the 300, cannot drift
    // before it is stored. The slide is resumed so that the next click interrupts one that is
    // running.
    slide->pause();
    slide->setCurrentTime(150);
    const QPoint midway = b.bar.hintLabel()->pos();
    slide->resume();
    b.bar.clickButton(1);
    // The new slide must begin at the hint's present place and not at the tab it was heading for,
    // or the picture would jump.
    EXPECT_EQ(slide->startValue().toPoint(), midway);
    EXPECT_EQ(slide->endValue().toPoint(), QPoint(b.buttons[1]->x() - 10, 0));
}

TEST(OVMenuAnimation, WithoutAnimationClicksSelectAndTheHintAreaIsFlat)
{
    ensureKitApp();
    Bar b(false);
    QSignalSpy clicked(&b.bar, &OVMenuAnimation::buttonClicked);
    b.bar.clickButton(1);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(b.buttons[1]->selected());
    EXPECT_EQ(b.bar.hintArea()->height(), 0);
    // With animation off there is no animation object at all, so callers of hintAnimation() must
    // expect null.
    EXPECT_EQ(b.bar.hintAnimation(), nullptr);
}

TEST(OVMenuAnimation, ReplacedKeyLeavesTheOldButtonUnselectable)
{
    ensureKitApp();
    Bar b;
    auto* replacement = new MenuButton(&b.bar);
    replacement->setText(QStringLiteral("新"));
    b.bar.addButton(replacement, 1);
    EXPECT_EQ(b.bar.button(1), replacement);
    QSignalSpy clicked(&b.bar, &OVMenuAnimation::buttonClicked);
    // The old button's click still arrives, but key 1 now leads to the replacement. Nothing is
    // therefore reported or selected until the replacement itself is clicked.
    b.buttons[1]->click(); // still connected, never found by key
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(b.buttons[1]->selected());
    replacement->click();
    EXPECT_EQ(clicked.count(), 1);
}

TEST(OVMenuAnimation, RedPointBadge)
{
    ensureKitApp();
    Bar b;
    b.bar.setRedPoint(7, true); // no such tab: nothing happens
    MenuButton* tab = b.buttons[1];
    b.bar.setRedPoint(1, true);
    QLabel* badge = tab->redPoint();
    EXPECT_FALSE(badge->isHidden());
    const QPoint at = badge->pos();
    EXPECT_EQ(at, QPoint(tab->width() - badge->width() - 1, 0));
    // Widening the tab by 30 and showing the badge again must not move it: its place, one pixel in
    // from the tab's right edge, is kept from the first showing.
    tab->resize(tab->width() + 30, tab->height());
    b.bar.setRedPoint(1, true);
    EXPECT_EQ(badge->pos(), at);
    b.bar.setRedPoint(1, false);
    EXPECT_TRUE(badge->isHidden());
}

TEST(MenuButton, HoverShowsTheSelectedColourUntilLeft)
{
    ensureKitApp();
    MenuButton tab;
    tab.setTextColors(kNormal, kSelected);
    // The three points are the local, scene and global positions. The event is sent directly, so
    // the result does not depend on the real pointer.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&tab, &enter);
    EXPECT_EQ(textColor(&tab), kSelected);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&tab, &leave);
    EXPECT_EQ(textColor(&tab), kNormal);
    // For a selected tab the selected colour is also the resting one, so entering and leaving must
    // end on it and not on the normal colour.
    tab.setSelected(true);
    QCoreApplication::sendEvent(&tab, &enter);
    QCoreApplication::sendEvent(&tab, &leave);
    EXPECT_EQ(textColor(&tab), kSelected);
}
