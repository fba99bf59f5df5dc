/*
 * Exercises the capture toolbar without a capture behind it: tests call its slots or click its
 * buttons, then read its geometry, its state and the signals caught by spies. Casting is announced
 * through sglRebroad, with true for a start and false for a stop, and several ways of stopping are
 * checked against that signal. Each test that builds a bar creates a temporary environment first.
 */
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "src/screencap/ScreenCutBar.h"
#include "tests/src/screencap/ScreenTestSupport.h"
#include "tests/support/TempXdgEnv.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <gtest/gtest.h>

TEST(ScreenCutBar, CursorPanelOpensToSeventySevenPixelsAndCloses)
{
    TempXdgEnv env;
    ScreenCutBar bar;
    EXPECT_EQ(bar.height(), 30);
    bar.cursorSettingsButton()->click();
    EXPECT_EQ(bar.height(), 77);
    EXPECT_GE(bar.width(), 335);
    EXPECT_FALSE(bar.panel()->isHidden());
    // The same button closes the panel again, and the bar goes back to its exact closed size of
    // 394 × 30.
    bar.cursorSettingsButton()->click();
    EXPECT_EQ(bar.height(), 30);
    EXPECT_EQ(bar.width(), 394);
    EXPECT_TRUE(bar.panel()->isHidden());
}

TEST(ScreenCutBar, HighlightColourAndSizeChoice)
{
    TempXdgEnv env;
    ScreenCutBar bar;
    EXPECT_EQ(bar.highlightColor(), QColor(Qt::black));
    EXPECT_FALSE(bar.highlightOn());
    EXPECT_FALSE(bar.sizeButton(0)->isEnabled());
    // Choices count from 1 while buttons count from 0: sizeButton(2) gives choice 3.
    EXPECT_EQ(bar.sizeChoice(), 1);
    bar.sizeButton(2)->setChecked(true); // still answered while disabled
    EXPECT_EQ(bar.sizeChoice(), 3);
    bar.highlightBox()->setChecked(true);
    EXPECT_TRUE(bar.highlightOn());
    EXPECT_TRUE(bar.sizeButton(1)->isEnabled());
    // Emitting the table's signal directly stands in for a click on the cell at row 1, column 2,
    // so no widget has to be shown.
    emit bar.colorTable()->cellPressed(1, 2);
    EXPECT_EQ(bar.highlightColor(), QColor(Qt::red));
    EXPECT_EQ(bar.colorPreview()->pixmap().toImage().pixel(15, 15), QColor(Qt::red).rgb());
    emit bar.colorTable()->cellPressed(0, 7);
    EXPECT_EQ(bar.highlightColor(), QColor(Qt::darkGray));
}

TEST(ScreenCutBar, SizeListEmitsSizesAndCustomClearsThem)
{
    TempXdgEnv env;
    ScreenCutBar bar;
    QSignalSpy sizes(&bar, &ScreenCutBar::fixedSizeSelect);
    const QSize expected[] = {QSize(-1, -1), QSize(480, 360), QSize(640, 480), QSize(360, 640)};
    for (int i = 0; i < 4; ++i)
        bar.fixedSizeChanged(i);
    ASSERT_EQ(sizes.count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sizes.at(i).at(0).toSize(), expected[i]);
}

TEST(ScreenCutBar, FollowHidesTheBarWhileCastingAndEscStopsAndShowsIt)
{
    TempXdgEnv env;
    ScreenCutBar bar;
    bar.show();
    QSignalSpy rebroad(&bar, &ScreenCutBar::sglRebroad);
    bar.clickCastButton();
    ASSERT_EQ(rebroad.count(), 1);
    EXPECT_TRUE(rebroad.at(0).at(0).toBool());
    // Following hides the inner bar during a cast, which leaves Esc as the way to stop that this
    // test uses. The stop also brings the bar back.
    bar.followBox()->setChecked(true);
    EXPECT_TRUE(bar.bar()->isHidden());
    bar.escapePressed();
    ASSERT_EQ(rebroad.count(), 2);
    EXPECT_FALSE(rebroad.at(1).at(0).toBool());
    EXPECT_FALSE(bar.bar()->isHidden());
    EXPECT_FALSE(bar.rebroadcasting());
    // Esc while not casting does nothing.
    bar.escapePressed();
    EXPECT_EQ(rebroad.count(), 2);
}

TEST(ScreenCutBar, CloseStopsTheCastThenAsksToExitAndHides)
{
    TempXdgEnv env;
    ScreenCutBar bar;
    bar.show();
    QSignalSpy rebroad(&bar, &ScreenCutBar::sglRebroad);
    QSignalSpy exits(&bar, &ScreenCutBar::exitCapture);
    bar.clickCastButton();
    // Leaving during a cast emits the stop itself, so the receiver gets false on sglRebroad as
    // well as the exit request.
    bar.exitRecord();
    ASSERT_EQ(rebroad.count(), 2);
    EXPECT_FALSE(rebroad.at(1).at(0).toBool());
    EXPECT_EQ(exits.count(), 1);
    EXPECT_TRUE(bar.isHidden());
}

TEST(ScreenCutBar, EscPressedInAnyWindowStopsTheCast)
{
    TempXdgEnv env;
    ScreenCutBar bar;
    // The bar is never shown in this test, so the key can't reach it through its own keyboard
    // focus.
    bar.clickCastButton();
    ASSERT_TRUE(bar.rebroadcasting());
    pump(50);
    pressEscapeOnTheDisplay();
    // The key arrives asynchronously. The loop ends as soon as the cast stops and gives up after
    // 500 rounds.
    for (int i = 0; i < 500 && bar.rebroadcasting(); ++i)
        pump(10);
    EXPECT_FALSE(bar.rebroadcasting());
    EXPECT_TRUE(bar.castButton()->isChecked());
}

TEST(ScreenCutBar, PicturesItPaintsAreInTheEngineResources)
{
    const char* names[] = { ":/Resources/frame.png", ":/Resources/screenCutCursor.png",
        ":/Resources/submainui_image/SeparatorLine.png", ":/Resources/submainui_image/stop_cast.png",
        ":/Resources/submainui_image/mouse_setting.png", ":/Resources/submainui_image/screencapclose.png",
        ":/Resources/english_image/stop_cast.png", ":/Resources/english_image/mouse_setting.png",
        ":/Resources/english_image/screencapclose.png" };
    for (const char* name : names)
        EXPECT_FALSE(QPixmap(QString::fromLatin1(name)).isNull()) << name;
}
