// A new user's first hour, looked at again: a click on the title area that
// leaves the window where it is, windows that come to the front when asked
// for again and close with Esc, a window picker that says what to do, a
// language change that says the program closes, and a launcher that repairs
// a version.ini that names no version.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSettings>

#include <chrono>
#include <csignal>
#include <string>

namespace {

using namespace std::chrono_literals;

// The main screen's title-bar gear, which opens the settings menu, and a
// place of the title area with nothing on it.
constexpr QPoint kGear(1030, 20);
constexpr QPoint kTitleArea(400, 24);

// Ends the program as the desktop's log-out does, and waits for its end.
void endProgram(JourneyProgram& program)
{
    program.signal(SIGTERM);
    if (program.waitForExit(60s) < 0)
        program.signal(SIGKILL);
    program.waitForExit();
}

// The gear's menu, shown; an empty window when it does not come.
JourneyDisplay::Window openGearMenu(const JourneyProgram& program)
{
    program.clickScreen(kGear);
    return program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 40; }, 30s);
}

// Clicks the menu's entry (0 Setting, 1 Sound, 2 About), one below the other.
void clickMenuEntry(const JourneyProgram& program, const JourneyDisplay::Window& menu, int entry)
{
    const int entryHeight = (menu.rect.height() - 8) / 3;
    program.display().click(QPoint(menu.rect.center().x(), menu.rect.top() + 4 + entryHeight * entry + entryHeight / 2));
}

} // namespace

// A quick click (press and release at once, as a touchpad's tap gives it) on
// the title area, then the pointer going on: the window stays where it is,
// and the next click reaches it (the gear opens its menu).
TEST(TheTitleArea, AQuickClickLeavesTheWindowWhereItIs)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window screen = program.waitForScreen();
    const QRect before = display.geometry(screen.id);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        display.click(before.topLeft() + kTitleArea);
        // The pointer goes on, as a hand moves it, over the desktop.
        for (int step = 1; step <= 10; ++step)
            display.move(before.topLeft() + kTitleArea + QPoint(20 * step, 36 * step));
        // A window manager that had begun a move would take this click to end
        // it; the gear is where it was only if the window did not move.
        display.click(before.topLeft() + kGear);
        const JourneyDisplay::Window menu = display.waitFor(
            [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 40; }, 30s);
        EXPECT_NE(menu.id, 0u) << "the gear's menu did not open";
        EXPECT_EQ(display.geometry(screen.id), before);
        display.key("Escape");
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return menu.id == 0 || !display.shown(menu.id); }, 30s));
    }
    // A drag still moves it, by the drag: the hand lets go once the window
    // has followed.
    display.press(before.topLeft() + kTitleArea);
    for (int step = 1; step <= 4; ++step)
        display.move(before.topLeft() + kTitleArea + QPoint(30 * step, 20 * step));
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return display.geometry(screen.id).topLeft() == before.topLeft() + QPoint(120, 80); }, 30s))
        << "at " << display.geometry(screen.id).x() << "," << display.geometry(screen.id).y();
    display.release();
    program.keepScreenshot("title-area-dragged");
    endProgram(program);
}

// Settings open behind the main screen (the user clicked the main screen):
// the gear's Setting brings them to the front again, as the tray's does.
TEST(SettingsAlreadyOpen, ComeToTheFrontWhenOpenedAgain)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window screen = program.waitForScreen();
    const auto dialogWindow = [&] {
        return display.waitFor(
            [](const JourneyDisplay::Window& w) { return w.rect.size() == QSize(512, 401) && !w.overrideRedirect; }, 30s);
    };
    // Above the main screen in the stacking order.
    const auto inFront = [&](JourneyDisplay::WindowId dialog) {
        int screenAt = -1, dialogAt = -1, index = 0;
        for (const JourneyDisplay::Window& w : display.windows()) {
            if (w.id == screen.id)
                screenAt = index;
            if (w.id == dialog)
                dialogAt = index;
            ++index;
        }
        return dialogAt > screenAt && screenAt >= 0;
    };
    JourneyDisplay::Window menu = openGearMenu(program);
    ASSERT_NE(menu.id, 0u) << program.output();
    clickMenuEntry(program, menu, 0);
    const JourneyDisplay::Window dialog = dialogWindow();
    ASSERT_NE(dialog.id, 0u) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return inFront(dialog.id); }, 30s));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The main screen clicked where the dialog does not cover it comes
        // over the dialog.
        program.clickScreen(QPoint(60, 24));
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !inFront(dialog.id); }, 30s))
            << "the main screen did not come to the front";
        menu = openGearMenu(program);
        ASSERT_NE(menu.id, 0u) << program.output();
        clickMenuEntry(program, menu, 0);
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return inFront(dialog.id); }, 30s))
            << "the settings stay behind the main screen";
        EXPECT_EQ(dialogWindow().id, dialog.id) << "one dialog, not a second";
        program.keepScreenshot("settings-to-the-front-" + std::to_string(round));
    }
    endProgram(program);
}
