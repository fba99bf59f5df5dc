// The settings dialog as a user meets it: a hot key on the plus key is
// kept; hot keys cleared under the Chinese interface are stored so that an
// English start finds them unassigned (no "occupied" notice); the mouse
// wheel over the settings page scrolls it and changes no box it passes; the
// menu's sound entry opens the dialog on its sound section.
#include "tests/journeys/support/JourneyProgram.h"

#include <QColor>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

// The main screen's title-bar gear, which opens the settings menu.
constexpr QPoint kGear(1030, 20);
// Places in the settings dialog (512 x 401) by its own coordinates: the
// navigation's Hotkey entry, and with the page on its Hotkey section the
// "Show" edit and the button that clears every hot key (the section's heading
// at the page's top).
constexpr QPoint kHotkeyNavigation(46, 108);
constexpr QPoint kShowEdit(275, 113);
constexpr QPoint kRestoreHotkeys(425, 193);
// With the page at its top: the frame-rate box.
constexpr QPoint kFrameRateBox(275, 353);
constexpr QPoint kCloseDialog(512 - 28, 24);
// The navigation's entries, by their place in the dialog.
constexpr QPoint kVoiceNavigation(46, 148);
constexpr QPoint kLanguageNavigation(46, 188);

QVariant stored(const JourneyProgram& program, const QString& key)
{
    return QSettings(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat)
        .value(key);
}

class Settings : public ::testing::Test {
protected:
    // Opens the settings dialog from the main screen's gear menu, by its
    // first entry (the settings) or its second (the sound).
    JourneyDisplay::Window openSettings(JourneyProgram& program, int entry = 0)
    {
        const JourneyDisplay& display = program.display();
        program.clickScreen(kGear);
        const JourneyDisplay::Window menu
            = display.waitFor([](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 40; }, 30s);
        if (menu.id == 0)
            return {};
        // Its entries, one below the other.
        const int entryHeight = (menu.rect.height() - 8) / 3;
        display.click(QPoint(menu.rect.center().x(), menu.rect.top() + 4 + entryHeight * entry + entryHeight / 2));
        JourneyDisplay::Window dialog = display.waitFor(
            [](const JourneyDisplay::Window& w) { return w.rect.size() == QSize(512, 401) && !w.overrideRedirect; }, 30s);
        // Drawn where it stays: its blue title strip is on the screen there.
        const auto drawn = [&] {
            dialog.rect = display.geometry(dialog.id);
            const QColor strip(display.pixel(dialog.rect.topLeft() + QPoint(200, 10)));
            return !dialog.rect.isEmpty() && strip.blue() > 200 && strip.red() < 120;
        };
        if (dialog.id == 0 || !JourneyDisplay::waitUntil(drawn, 30s))
            return {};
        return dialog;
    }

    // Moves the page to its Hotkey section, as the navigation's entry does,
    // and waits for the page to show it.
    void showHotkeys(const JourneyProgram& program, const JourneyDisplay::Window& dialog)
    {
        const JourneyDisplay& display = program.display();
        const QRect page(dialog.rect.topLeft() + QPoint(80, 40), QSize(419, 358));
        const QImage before = display.grab(page);
        display.click(dialog.rect.topLeft() + kHotkeyNavigation);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.grab(page) != before; }, 30s));
    }

    void closeDialog(const JourneyProgram& program, const JourneyDisplay::Window& dialog)
    {
        program.display().click(dialog.rect.topLeft() + kCloseDialog);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(dialog.id); }, 30s));
    }

    // Quits the program as the title bar's close button does when it is set
    // to quit, and waits for its end.
    static void endProgram(JourneyProgram& program)
    {
        program.signal(SIGTERM);
        if (program.waitForExit(30s) < 0)
            program.signal(SIGKILL);
        program.waitForExit();
    }
};

} // namespace

TEST_F(Settings, APlusKeyIsKeptAndKeysClearedInChineseAreFreeInEnglish)
{
    JourneyProgram::Options chinese;
    chinese.language = "Chinese";
    JourneyProgram program(chinese);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();

    JourneyDisplay::Window dialog = openSettings(program);
    ASSERT_NE(dialog.id, 0u) << program.output();
    ASSERT_NO_FATAL_FAILURE(showHotkeys(program, dialog));
    program.keepScreenshot("settings-hotkeys", dialog.rect);
    // "Show" takes the keypad's plus, with the fixed Ctrl+Alt.
    // Typed into once it shows its text cursor: the window manager hands the
    // click on, so a key pressed at once could come first.
    const QRect showEdit(dialog.rect.topLeft() + kShowEdit - QPoint(90, 9), QSize(180, 18));
    const QImage unfocused = display.grab(showEdit);
    display.click(dialog.rect.topLeft() + kShowEdit);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.grab(showEdit) != unfocused; }, 30s));
    display.key("KP_Add");
    display.key("Return");
    program.keepScreenshot("settings-hotkey-plus", dialog.rect);
    ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return stored(program, "hot_key_show_main_window/text").toString() == "Ctrl+Alt++"; }, 30s))
        << stored(program, "hot_key_show_main_window/text").toString().toStdString();
    EXPECT_NE(stored(program, "hot_key_show_main_window/key").toInt(), 0);

    // Every key cleared, in Chinese.
    dialog = openSettings(program);
    ASSERT_NE(dialog.id, 0u) << program.output();
    ASSERT_NO_FATAL_FAILURE(showHotkeys(program, dialog));
    // The boxes show the keys cleared before the dialog is closed.
    const QRect shownKey(dialog.rect.topLeft() + kShowEdit - QPoint(90, 9), QSize(180, 18));
    const QImage assigned = display.grab(shownKey);
    display.click(dialog.rect.topLeft() + kRestoreHotkeys);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.grab(shownKey) != assigned; }, 30s));
    program.keepScreenshot("settings-hotkeys-cleared-chinese", dialog.rect);
    ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return stored(program, "hot_key_show_main_window/text").toString() == "None"; }, 30s))
        << stored(program, "hot_key_show_main_window/text").toString().toStdString();
    endProgram(program);

    // In English no key is counted as taken: no "occupied" notice comes,
    // which the program shows before its screen.
    QSettings(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat)
        .setValue("language/type", 1);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    EXPECT_EQ(display.findTitled("MessageTipWidget").id, 0u);
    for (const char* group : {"hot_key_show_main_window", "hot_key_minimize_app", "hot_key_index_scene_ctrl_six"})
        EXPECT_EQ(stored(program, QString::fromLatin1(group) + "/text").toString(), "None") << group;
}

TEST_F(Settings, TheWheelScrollsThePagePastTheFrameRateBox)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::Window dialog = openSettings(program);
    ASSERT_NE(dialog.id, 0u) << program.output();
    const QVariant before = stored(program, "frameRate/type");
    const QRect page(dialog.rect.topLeft() + QPoint(80, 40), QSize(419, 358));
    const QImage top = display.grab(page);
    display.wheel(dialog.rect.topLeft() + kFrameRateBox, -3);
    // The page moves under the pointer ...
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.grab(page) != top; }, 30s));
    program.keepScreenshot("settings-wheel", dialog.rect);
    // ... and the frame rate, which the dialog stores at once, stays.
    EXPECT_EQ(stored(program, "frameRate/type"), before);
}

// The gear menu's sound entry, with no dialog open before, opens the dialog
// at the end of its page with the sound entry marked, in either language.
TEST_F(Settings, TheSoundEntryOpensTheDialogOnItsSoundSection)
{
    for (const char* language : {"English", "Chinese"}) {
        SCOPED_TRACE(language);
        JourneyProgram::Options options;
        options.language = language;
        JourneyProgram program(options);
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        const JourneyDisplay& display = program.display();
        const JourneyDisplay::Window dialog = openSettings(program, 1);
        ASSERT_NE(dialog.id, 0u) << program.output();
        // The marked entry is white, the others a shade darker.
        const auto lightness = [&](QPoint place) { return QColor(display.pixel(dialog.rect.topLeft() + place)).lightness(); };
        EXPECT_TRUE(JourneyDisplay::waitUntil(
            [&] { return lightness(kVoiceNavigation - QPoint(30, 0)) > lightness(kLanguageNavigation - QPoint(30, 0)); },
            30s))
            << "sound " << lightness(kVoiceNavigation - QPoint(30, 0)) << ", language "
            << lightness(kLanguageNavigation - QPoint(30, 0));
        program.keepScreenshot(std::string("settings-sound-entry-") + language, dialog.rect);
        ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
        endProgram(program);
    }
}
