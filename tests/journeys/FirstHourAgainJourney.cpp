// A new user's first hour, looked at again: a click on the title area that
// leaves the window where it is, settings that come to the front when asked
// for again, About and the Sound window that close with Esc, a window picker
// that says what to do and leaves with Esc, a language change that says the
// program closes, and a launcher that repairs a version.ini with an empty
// version or names why it cannot.
#include "tests/journeys/InstalledCopy.h"
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QSettings>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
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

// A dialog of the program: a window of this size, shown, not a menu.
JourneyDisplay::Window dialogOfSize(const JourneyDisplay& display, QSize size)
{
    return display.waitFor(
        [&](const JourneyDisplay::Window& w) { return w.rect.size() == size && !w.overrideRedirect && display.shown(w.id); },
        30s);
}

// Once the window holds the keyboard, Esc; true when it has gone then.
bool closesWithEsc(const JourneyDisplay& display, const JourneyDisplay::Window& shown)
{
    if (!JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(shown.id); }, 30s))
        return false;
    display.key("Escape");
    return JourneyDisplay::waitUntil([&] { return !display.shown(shown.id); }, 30s);
}

// The settings dialog (512 x 401) through the gear's menu entry, drawn.
JourneyDisplay::Window openSettingsDialog(const JourneyProgram& program, int entry)
{
    const JourneyDisplay::Window menu = openGearMenu(program);
    if (menu.id == 0)
        return {};
    clickMenuEntry(program, menu, entry);
    JourneyDisplay::Window dialog = dialogOfSize(program.display(), QSize(512, 401));
    const auto drawn = [&] {
        dialog.rect = program.display().geometry(dialog.id);
        const QColor strip(program.display().pixel(dialog.rect.topLeft() + QPoint(200, 10)));
        return !dialog.rect.isEmpty() && strip.blue() > 200 && strip.red() < 120;
    };
    if (dialog.id == 0 || !JourneyDisplay::waitUntil(drawn, 30s))
        return {};
    return dialog;
}

// The centre of the tab row's n-th caption, found where its light caption
// pixels lie on the dark bar (the captions' places differ by language).
QPoint tabCaption(const JourneyProgram& program, int n)
{
    const QRect row(program.onScreen(QPoint(651, 50)), QSize(450, 46));
    const QImage picture = program.display().grab(row);
    int start = -1, lastLit = -100, found = 0;
    for (int x = 0; x <= picture.width(); ++x) {
        bool lit = false;
        for (int y = 8; x < picture.width() && y < picture.height() - 8 && !lit; ++y)
            lit = qGray(picture.pixel(x, y)) > 170;
        if (!lit && x < picture.width())
            continue;
        if (x == picture.width() || x - lastLit > 12) {
            if (start >= 0 && found++ == n)
                return row.topLeft() + QPoint((start + lastLit) / 2, row.height() / 2);
            start = x;
        }
        lastLit = x;
    }
    return {};
}

struct Language {
    const char* name; // as JourneyProgram stores it, and for the screenshots
    const char* tipTitle;
};
const Language kLanguages[] = {{"English", "Tip"}, {"Chinese", "操作提示"}};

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
        // The desktop has taken the click before the hand goes on: until
        // then a client holds the pointer (the window manager passing the
        // press on, the program between press and release). On a busy
        // machine, input sent during that hold reached the program in part:
        // the release and the next press were lost, so it saw a press that
        // never ended and followed the pointer. A hand is never that quick;
        // XTest's events, sent at once, are.
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.pointerHeld(); }, 30s));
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

// About and the Sound window (Setting › Sound › Adjust) close with Esc as
// every other dialog of the program does, and open again afterwards.
TEST(EscCloses, AboutAndTheSoundWindow)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const JourneyDisplay::Window menu = openGearMenu(program);
        ASSERT_NE(menu.id, 0u) << program.output();
        clickMenuEntry(program, menu, 2);
        const JourneyDisplay::Window about = dialogOfSize(display, QSize(362, 302));
        ASSERT_NE(about.id, 0u) << program.output();
        if (round == 0)
            program.keepScreenshot("about-before-esc", about.rect);
        EXPECT_TRUE(closesWithEsc(display, about)) << "About stays after Esc";
    }
    // The gear's Sound entry opens the settings on their Sound section,
    // whose Adjust button opens the Sound window.
    const JourneyDisplay::Window settings = openSettingsDialog(program, 1);
    ASSERT_NE(settings.id, 0u) << program.output();
    program.keepScreenshot("settings-on-sound", settings.rect);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // The settings hold the keyboard again (the Sound window before
        // has gone whole), then their Adjust button.
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(settings.id); }, 30s));
        display.click(settings.rect.topLeft() + QPoint(80 + 310 + 35, 40 + 664 - 626 + 13));
        const JourneyDisplay::Window sound = dialogOfSize(display, QSize(512, 412));
        ASSERT_NE(sound.id, 0u) << program.output();
        if (round == 0)
            program.keepScreenshot("sound-window-before-esc", sound.rect);
        EXPECT_TRUE(closesWithEsc(display, sound)) << "the Sound window stays after Esc";
        EXPECT_TRUE(display.shown(settings.id)) << "Esc on the Sound window closed the settings too";
    }
    endProgram(program);
}

// Capture › Window › Start: the dimmed desktop says in one line, beside the
// pointer, what to do and how to leave; Esc leaves it, in either language.
TEST(TheWindowPicker, SaysWhatToDoAndEscLeavesIt)
{
    for (const Language language : kLanguages) {
        SCOPED_TRACE(language.name);
        JourneyProgram::Options options;
        options.language = language.name;
        JourneyProgram program(options);
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        const JourneyDisplay& display = program.display();
        QPoint captureTab;
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(captureTab = tabCaption(program, 1)).isNull(); }, 30s));
        display.click(captureTab);
        const QPoint startButton = program.onScreen(panels::kStartButton.center());
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] { return nearColour(display.pixel(startButton - QPoint(40, 0)), 20, 130, 230, 60); }, 30s));
        program.clickScreen(panels::captureKind(1));
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] {
                return nearColour(
                    display.pixel(program.onScreen(panels::captureKind(1) + QPoint(-40, -30))), 20, 140, 230, 60);
            },
            30s));
        const QPoint ground = program.onScreen(panels::kPage + QPoint(300, 520));
        ASSERT_GT(qGray(display.pixel(ground)), 200);

        display.click(startButton);
        // The words: a black strip with white writing beside the pointer,
        // there before the pointer moves.
        const QRect beside(startButton + QPoint(25, 25), QSize(160, 30));
        const auto wordsShown = [&] {
            const QImage strip = display.grab(beside);
            int black = 0, white = 0;
            for (int y = 0; y < strip.height(); ++y)
                for (int x = 0; x < strip.width(); ++x) {
                    const int grey = qGray(strip.pixel(x, y));
                    black += grey < 8;
                    white += grey > 200;
                }
            return black > strip.width() * strip.height() / 2 && white > 20;
        };
        EXPECT_TRUE(JourneyDisplay::waitUntil(
            [&] { return wordsShown() && qGray(display.pixel(ground)) < 150; }, 30s))
            << "no words on the dimmed desktop";
        program.keepScreenshot(std::string("window-picker-words-") + language.name,
            QRect(startButton - QPoint(500, 200), QSize(1000, 400)));
        // The picker covers the whole screen and takes the keyboard.
        const JourneyDisplay::Window picker = display.waitFor(
            [&](const JourneyDisplay::Window& w) { return w.rect == QRect(0, 0, 1920, 1080) && display.shown(w.id); }, 30s);
        ASSERT_NE(picker.id, 0u);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(picker.id); }, 30s));
        display.key("Escape");
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return qGray(display.pixel(ground)) > 200; }, 30s))
            << "Esc did not leave the picker";
        EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !wordsShown(); }, 30s));
        endProgram(program);
    }
}

// Setting › Language: the question says that OK closes the program, and OK
// does so, with the new language stored for the next start.
TEST(TheLanguageChange, SaysThatTheProgramClosesAndItDoes)
{
    for (const Language language : kLanguages) {
        SCOPED_TRACE(language.name);
        JourneyProgram::Options options;
        options.language = language.name;
        JourneyProgram program(options);
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        const JourneyDisplay& display = program.display();
        const JourneyDisplay::Window settings = openSettingsDialog(program, 0);
        ASSERT_NE(settings.id, 0u) << program.output();
        // The Language link, then the language box on the page's top row.
        const QRect page(settings.rect.topLeft() + QPoint(80, 40), QSize(419, 358));
        const QImage before = display.grab(page);
        display.click(settings.rect.topLeft() + QPoint(46, 188));
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.grab(page) != before; }, 30s));
        program.keepScreenshot(std::string("settings-language-link-") + language.name, settings.rect);
        display.click(settings.rect.topLeft() + QPoint(80 + 100 + 95, 40 + 752 - 706 + 13));
        const JourneyDisplay::Window list = display.waitFor(
            [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.height() > 30; }, 30s);
        ASSERT_NE(list.id, 0u) << program.output();
        // Chinese is the first entry, English the second: the other one.
        display.key(language.name == std::string("English") ? "Up" : "Down");
        display.key("Return");
        const JourneyDisplay::Window tip = display.waitFor(
            [&](const JourneyDisplay::Window& w) { return w.title == QString::fromUtf8(language.tipTitle); }, 30s);
        ASSERT_NE(tip.id, 0u) << program.output();
        program.keepScreenshot(std::string("language-change-question-") + language.name, tip.rect);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(tip.id); }, 30s));
        display.key("Return");
        EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
        const QVariant stored
            = QSettings(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat)
                  .value("language/type");
        EXPECT_EQ(stored.toInt(), language.name == std::string("English") ? 0 : 1);
    }
}

// version.ini is there with an empty `ver`: the version installed beside it
// starts, and version.ini names it. With no version installed, the box
// says that version.ini names none (not that it is missing), in the
// user's language, and the launcher ends with 1.
TEST(AnEmptyVersion, IsRepairedOrItsRealCauseNamed)
{
    const InstalledCopy installed;
    const std::string& root = installed.root;
    const std::string& version = installed.version;
    std::ofstream(fs::path(root) / "version.ini") << "[config]\nver=\n";
    {
        JourneyProgram program;
        program.setInstallRoot(root);
        ASSERT_TRUE(program.startAndShowScreen()) << program.output();
        EXPECT_NE(program.output().find("now names the installed version " + version), std::string::npos)
            << program.output();
        endProgram(program);
        EXPECT_EQ(readWholeFile(root + "/version.ini"), "[config]\nver=" + version + "\n");
    }
    fs::remove_all(fs::path(root) / version);
    for (const Language language : kLanguages) {
        SCOPED_TRACE(language.name);
        std::ofstream(fs::path(root) / "version.ini") << "[config]\nver=\n";
        JourneyProgram::Options options;
        options.language = language.name;
        JourneyProgram program(options);
        program.setInstallRoot(root);
        ASSERT_TRUE(program.start());
        const JourneyDisplay& display = program.display();
        // The box over the updater's window: wide, and low as a message.
        const JourneyDisplay::Window box = display.waitFor(
            [&](const JourneyDisplay::Window& w) {
                return !w.overrideRedirect && w.rect.width() > 200 && w.rect.height() < 300 && display.shown(w.id);
            },
            60s);
        ASSERT_NE(box.id, 0u) << program.output();
        program.keepScreenshot(std::string("empty-version-box-") + language.name, box.rect);
        EXPECT_NE(program.output().find("names no version"), std::string::npos) << program.output();
        EXPECT_EQ(program.output().find("is missing"), std::string::npos) << program.output();
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(box.id); }, 30s));
        display.key("Return");
        EXPECT_EQ(program.waitForExit(60s), 1) << program.output();
    }
}
