/*
 * Drives a slider popup and its value tip through real widgets and reads the outcome from signals,
 * geometry and visibility. Each popup case calls ensureKitApp() first, because PopupFixture
 * creates widgets and those need an application object. Changes go in through the popup's own
 * setters, its child slider or its child button, so the cases also pin how these three stay in
 * step. Tip and closing behaviour depend on the pointer and on timers, so some checks run the
 * event loop until the state is reached. The last case sends enter events to a ToolButtonSlider in
 * the same direct way.
 */
#include "widgets/ChannelMicroSlider.h"
#include "widgets/ChannelMicroValueTip.h"
#include "tests/widgets/KitTestSupport.h"
#include "widgets/OVSlider.h"
#include "widgets/ToolButtonSlider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A parent window with the popup placed away from wherever the pointer is.
struct PopupFixture {
    QWidget parent;
    // Owned by parent through Qt's parent-child link, so the fixture has no destructor: the popup
    // goes when parent does.
    ChannelMicroSlider* popup;
    PopupFixture()
    {
        parent.resize(200, 200);
        const QPoint cursor = QCursor::pos();
        // The side is chosen per axis. A pointer at x 100 puts the window at 400, while one at x
        // 500 puts it at 20, where its 200 pixels end well before the pointer. The closing case
        // relies on the pointer starting outside the popup.
        parent.move(cursor.x() > 400 ? 20 : cursor.x() + 300, cursor.y() > 400 ? 20 : cursor.y() + 300);
        popup = new ChannelMicroSlider(&parent);
        popup->move(60, 40);
        popup->hide();
        parent.show();
    }
};

} // namespace

TEST(ChannelMicroSlider, BuildsItsFormHiddenWithTheTipHidden)
{
    ensureKitApp();
    PopupFixture f;
    EXPECT_FALSE(f.popup->isVisible());
    EXPECT_EQ(f.popup->size(), QSize(27, 125));
    EXPECT_EQ(f.popup->verticalSlider()->geometry(), QRect(3, 10, 20, 83));
    EXPECT_EQ(f.popup->verticalSlider()->orientation(), Qt::Vertical);
    EXPECT_EQ(f.popup->verticalSlider()->maximum(), 100);
    EXPECT_EQ(f.popup->voiceButton()->geometry(), QRect(1, 98, 27, 27));
    EXPECT_TRUE(f.popup->voiceButton()->isCheckable());
    // The tip is a child of the popup's parent, not of the popup. Qt clips a child to its parent,
    // so inside the 27 pixel wide popup it could not stand beside it.
    EXPECT_EQ(f.popup->valueTip()->parentWidget(), &f.parent);
    EXPECT_FALSE(f.popup->valueTip()->isVisible());
}

TEST(ChannelMicroSlider, TipShowsThePercentBesideThePopupAndHidesAfterTheLastMove)
{
    ensureKitApp();
    const struct {
        int maximum;
        int value;
        QString text;
    } cases[] = {{100, 37, QStringLiteral("37")}, {200, 37, QStringLiteral("18")}};
    for (const auto& c : cases) {
        PopupFixture f;
        f.popup->setRange(0, c.maximum);
        f.popup->show();
        QSignalSpy changed(f.popup, &ChannelMicroSlider::sliderValueChanged);
        // Read before the value changes, because the tip's height follows the pointer at that
        // moment.
        const QPoint pointer = QCursor::pos();
        f.popup->verticalSlider()->setValue(c.value);
        ASSERT_EQ(changed.count(), 1);
        EXPECT_EQ(changed.at(0).at(0).toInt(), c.value);
        ChannelMicroValueTip* tip = f.popup->valueTip();
        EXPECT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->text(), c.text);
        // The tip overlaps the popup's right edge by 5 pixels: with the popup at x 60 and 27 wide,
        // it starts at 82.
        EXPECT_EQ(tip->x(), f.popup->x() + f.popup->width() - 5);
        if (QCursor::pos() == pointer) { // another program on the display may move it
            EXPECT_EQ(tip->y(), f.parent.mapFromGlobal(pointer).y() - 24);
        }
        // Runs the event loop so the tip can hide by itself. The 5000 ms are the longest wait
        // allowed, not the tip's delay.
        QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 5000);
    }
}

TEST(ChannelMicroSlider, HiddenPopupReportsValuesWithoutTip)
{
    ensureKitApp();
    PopupFixture f;
    QSignalSpy changed(f.popup, &ChannelMicroSlider::sliderValueChanged);
    f.popup->setValue(55);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(f.popup->valueTip()->isVisible());
}

TEST(ChannelMicroSlider, OutOfRangeBoundsAndValuesAreIgnored)
{
    ensureKitApp();
    PopupFixture f;
    f.popup->setValue(40);
    f.popup->setRange(0, 70000);
    EXPECT_EQ(f.popup->verticalSlider()->maximum(), 100);
    // The negative lower bound is refused, so the minimum stays at 0.
    f.popup->setRange(-1, 50);
    EXPECT_EQ(f.popup->verticalSlider()->minimum(), 0);
    // Bad values are dropped, not clamped: clamping to the range would leave 0 or 100 here instead
    // of the 40 set at the start.
    f.popup->setValue(-3);
    f.popup->setValue(65536);
    EXPECT_EQ(f.popup->value(), 40);
    f.popup->setRange(0, 0);
    f.popup->show();
    f.popup->verticalSlider()->setValue(0); // no division by an empty range
    EXPECT_EQ(f.popup->value(), 0);
}

TEST(ChannelMicroSlider, MuteButtonTogglesAndSetVoiceOnIsSilent)
{
    ensureKitApp();
    PopupFixture f;
    QSignalSpy icon(f.popup, &ChannelMicroSlider::iconStateChange);
    // A checked button means muted. The first click sends true, locks the slider and turns the
    // tool tip into the offer to switch on; the second undoes all three.
    f.popup->voiceButton()->click();
    ASSERT_EQ(icon.count(), 1);
    EXPECT_TRUE(icon.at(0).at(0).toBool());
    EXPECT_FALSE(f.popup->verticalSlider()->isEnabled());
    EXPECT_EQ(f.popup->voiceButton()->toolTip(), ChannelMicroSlider::turnOnText());
    f.popup->voiceButton()->click();
    EXPECT_FALSE(icon.at(1).at(0).toBool());
    EXPECT_TRUE(f.popup->verticalSlider()->isEnabled());
    EXPECT_EQ(f.popup->voiceButton()->toolTip(), ChannelMicroSlider::turnOffText());

    // The argument has the opposite sense to the button: voice off is checked. The signal count
    // stays at the 2 from the clicks, so a caller can set the state without hearing its own change
    // back.
    f.popup->setVoiceOn(false);
    EXPECT_TRUE(f.popup->voiceButton()->isChecked());
    EXPECT_FALSE(f.popup->verticalSlider()->isEnabled());
    // Spelled out so the wording itself is pinned; comparing with turnOnText() alone would pass
    // for whatever text it returned.
    EXPECT_EQ(f.popup->voiceButton()->toolTip(), QStringLiteral("打开麦克风"));
    f.popup->setVoiceOn(true);
    EXPECT_FALSE(f.popup->voiceButton()->isChecked());
    EXPECT_EQ(f.popup->voiceButton()->toolTip(), QStringLiteral("关闭麦克风"));
    EXPECT_EQ(icon.count(), 2);
}

TEST(ChannelMicroSlider, ClosesWhenThePointerIsOutside)
{
    ensureKitApp();
    PopupFixture f;
    f.popup->popup();
    EXPECT_TRUE(f.popup->isVisible());
    EXPECT_TRUE(f.popup->popupTimerRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!f.popup->isVisible(), 5000);
    EXPECT_FALSE(f.popup->popupTimerRunning());

    f.popup->popup();
    // Made after popup(), so that only the signal sent on closing is counted.
    QSignalSpy state(f.popup, &ChannelMicroSlider::eMircoVolumeBottomWidgetState);
    QEvent leave(QEvent::Leave);
    // sendEvent() delivers before it returns and no event loop runs in between, so this close
    // comes from the leave event and not from the timer.
    QCoreApplication::sendEvent(f.popup, &leave);
    EXPECT_FALSE(f.popup->isVisible());
    ASSERT_EQ(state.count(), 1);
    EXPECT_FALSE(state.at(0).at(0).toBool());
}

TEST(ToolButtonSlider, ReportsEnteringOnlyWhileEnabled)
{
    ensureKitApp();
    ToolButtonSlider button(nullptr, QString());
    QSignalSpy entered(&button, &ToolButtonSlider::mouseEnter);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(entered.count(), 1);
    button.setEnabled(false);
    // The same event object can be sent again because sendEvent() does not take ownership. The
    // count staying at 1 shows that the disabled button reports nothing.
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_EQ(entered.count(), 1);
}
