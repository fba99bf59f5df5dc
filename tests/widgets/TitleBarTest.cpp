/*
 * Tests the title bar from outside: which elements a button set shows, which signal each button
 * emits, how the title's width is computed and how the hover tip lives. The first tests work on a
 * bar that is never shown; the tip tests need a window on screen, because positions and visibility
 * are checked there. Pointer events are sent by hand and handled synchronously, so results can be
 * checked straight after.
 */
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVButton.h"
#include "widgets/OVLabel.h"
#include "widgets/OVToolTips.h"
#include "widgets/TitleBar.h"

#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(TitleBar, ButtonSetChoosesTheVisibleElements)
{
    ensureKitApp();
    const struct {
        int set;
        bool close, text, setting, min, icon;
    } cases[] = {{0x1, true, false, false, false, false}, {0x1F, true, true, true, true, true},
        {0xA, false, true, false, true, false}};
    for (const auto& c : cases) {
        TitleBar bar(nullptr, c.set);
        // isHidden() and not isVisible(): the bar is never shown, so isVisible() would be false
        // for every child. 0xA is binary 1010, two bits, and exactly two elements are expected.
        EXPECT_EQ(!bar.closeButton()->isHidden(), c.close) << c.set;
        EXPECT_EQ(!bar.textLabel()->isHidden(), c.text) << c.set;
        EXPECT_EQ(!bar.settingButton()->isHidden(), c.setting) << c.set;
        EXPECT_EQ(!bar.minButton()->isHidden(), c.min) << c.set;
        EXPECT_EQ(!bar.iconLabel()->isHidden(), c.icon) << c.set;
        EXPECT_TRUE(bar.callbackButton()->isHidden());
        EXPECT_TRUE(bar.groupChatButton()->isHidden());
        EXPECT_TRUE(bar.onlineServeButton()->isHidden());
    }
}

TEST(TitleBar, EachButtonEmitsItsSignal)
{
    ensureKitApp();
    TitleBar bar(nullptr, 0x1F);
    const struct {
        OVButton* button;
        void (TitleBar::*signal)();
    } cases[] = {{bar.closeButton(), &TitleBar::closeClicked}, {bar.settingButton(), &TitleBar::eSetingClicked},
        {bar.minButton(), &TitleBar::minClicked}, {bar.callbackButton(), &TitleBar::eQuestionCallback},
        {bar.groupChatButton(), &TitleBar::eGroupChat}, {bar.onlineServeButton(), &TitleBar::eOnlineServe}};
    for (const auto& c : cases) {
        // The spy must exist before the click, as it counts only what is emitted after its
        // creation. click() also works on hidden buttons, which matters for the last three in the
        // table.
        QSignalSpy spy(&bar, c.signal);
        c.button->click();
        EXPECT_EQ(spy.count(), 1) << c.button->objectName().toStdString();
    }
    EXPECT_EQ(bar.closeButton()->buttonType(), 1);
    EXPECT_EQ(bar.onlineServeButton()->buttonType(), 3);
}

TEST(TitleBar, TitleWidthFollowsTheText)
{
    ensureKitApp();
    TitleBar bar(nullptr, 0x3);
    // An empty title measures 0, so only the fixed 100 pixels remain; a title 150 pixels wide
    // would give 250.
    bar.setTitleText(QString());
    EXPECT_EQ(bar.textLabel()->width(), 100);
    const QString title = QStringLiteral("A rather long window title");
    bar.setTitleText(title);
    EXPECT_EQ(bar.textLabel()->width(), QFontMetrics(bar.font()).boundingRect(title).width() + 100);
    EXPECT_EQ(bar.titleText(), title);
    EXPECT_FALSE(bar.textLabel()->isHidden());
}

TEST(TitleBar, OneTipFollowsTheHoveredButton)
{
    ensureKitApp();
    QWidget window;
    auto* bar = new TitleBar(&window, 0x1F);
    bar->setGeometry(0, 0, 400, 32);
    window.resize(400, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
    const auto enter = [](QWidget* w) {
        QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(w, &e);
    };
    // No Leave is sent between the two buttons: the second Enter alone must change the text, and
    // the same tip object must be reused.
    enter(bar->minButton());
    OVToolTips* tip = bar->hoverTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->tipText(), QStringLiteral("Minimize"));
    const QPoint minAt = bar->minButton()->mapToGlobal(QPoint(0, 0));
    // The tip is centred on a width of 30: for a button at x 300 and a tip 50 wide, x is 300 + (30
    // - 50) / 2 = 290.
    EXPECT_EQ(tip->pos(), QPoint(minAt.x() + (30 - tip->width()) / 2, minAt.y() + 32));
    enter(bar->closeButton());
    EXPECT_EQ(bar->hoverTip(), tip);
    EXPECT_EQ(tip->tipText(), QStringLiteral("Close"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(bar->closeButton(), &leave);
    EXPECT_FALSE(tip->isVisible());
}

// The close button's tip shows while the pointer rests on it; a click that
// closes the window (or Esc, or the program) takes the tip away with it.
TEST(TitleBar, TheTipGoesWithItsWindow)
{
    ensureKitApp();
    for (const bool byClick : {true, false}) {
        QWidget window;
        auto* bar = new TitleBar(&window, 0x1F);
        bar->setGeometry(0, 0, 400, 32);
        window.resize(400, 100);
        // Needed by the click round; the other round hides the window directly. Neither sends a
        // Leave to the button, so the tip has to go because its window goes.
        QObject::connect(bar, &TitleBar::closeClicked, &window, &QWidget::hide);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 30000));
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), bar->closeButton()->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(bar->closeButton(), &enter);
        // Without this check the last expectation could pass for a tip that never appeared, or
        // dereference null.
        ASSERT_TRUE(bar->hoverTip() && bar->hoverTip()->isVisible());
        if (byClick)
            QTest::mouseClick(bar->closeButton(), Qt::LeftButton);
        else
            window.hide();
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(bar->hoverTip()->isVisible()) << (byClick ? "closed by a click" : "hidden");
    }
}
