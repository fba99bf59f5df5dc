// The settings dialog as a user meets it: a hot key on the plus key is
// kept; hot keys cleared under the Chinese interface are stored so that an
// English start finds them unassigned (no "occupied" notice); the mouse
// wheel over the settings page scrolls it and changes no box it passes; the
// menu's sound entry opens the dialog on its sound section; Esc closes the
// dialog as its close button does, keeping what was changed; a hot-key box
// entered and left without typing gives the global hot keys back; Change
// Name renames the camera in every list of cameras.
#include "tests/journeys/PanelPlaces.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/journeys/support/PipeWireCameraClient.h"
#include "tests/support/PrivatePipeWire.h"

#include <QColor>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Places in the settings dialog (512 x 401) by its own coordinates: the
// navigation's Hotkey entry, and with the page on its Hotkey section the
// "Show" edit and the button that clears every hot key (the section's heading
// at the page's top).
constexpr QPoint kHotkeyNavigation(46, 108);
constexpr QPoint kShowEdit(275, 101);
constexpr QPoint kRestoreHotkeys(425, 181);
// With the page at its top: the frame-rate box.
constexpr QPoint kFrameRateBox(275, 353);
constexpr QPoint kCloseDialog(512 - 28, 24);
// With the page at its top: the recording format's "*.mp4" and "*.flv".
constexpr QPoint kMp4Radio(240, 277);
constexpr QPoint kFlvRadio(100, 277);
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
    JourneyDisplay::Window openSettings(JourneyProgram& program, int entry = 0)
    {
        return panels::openSettingsDialog(program, entry);
    }

    // Moves the page to a section by its navigation entry and waits for the
    // page to show it.
    void showSection(const JourneyProgram& program, const JourneyDisplay::Window& dialog, QPoint entry)
    {
        const JourneyDisplay& display = program.display();
        const QRect page(dialog.rect.topLeft() + QPoint(80, 40), QSize(419, 358));
        // The section shows when the scroll bar's handle has moved: the
        // page changes its look for other reasons too (the pointer over it,
        // a box drawn late), and a click read after the next step's look
        // moves the page under that step.
        const int before = handleTop(display.grab(page));
        display.click(dialog.rect.topLeft() + entry);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return handleTop(display.grab(page)) != before; }, 30s))
            << "the page does not move to the section";
    }
    void showHotkeys(const JourneyProgram& program, const JourneyDisplay::Window& dialog)
    {
        showSection(program, dialog, kHotkeyNavigation);
    }

    // Clicks the "Show" edit and waits until a key typed next reaches it:
    // the dialog holds the keyboard, which the window manager may hand it
    // only after the click, and the edit's text cursor blinks. The pointer
    // leaves the edit first: the edit's frame under the pointer is no sign
    // that the click was taken, and a key typed before that goes elsewhere.
    void enterShowEdit(const JourneyProgram& program, const JourneyDisplay::Window& dialog)
    {
        const JourneyDisplay& display = program.display();
        const QRect showEdit(dialog.rect.topLeft() + kShowEdit - QPoint(90, 9), QSize(180, 18));
        display.click(dialog.rect.topLeft() + kShowEdit);
        display.move(awayFrom(dialog));
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(dialog.id); }, 30s));
        // The watch takes the main screen's coordinates.
        ASSERT_TRUE(panels::waitForBlinkingCursor(program, showEdit.translated(-program.onScreen(QPoint(0, 0)))))
            << "the Show edit shows no text cursor";
    }

    // A place beside the dialog, on the main screen's panel, where the
    // pointer changes the look of nothing in the dialog.
    static QPoint awayFrom(const JourneyDisplay::Window& dialog)
    {
        return dialog.rect.topRight() + QPoint(40, 200);
    }

    // Whether a round choice shows its dot: blue in its middle, where an
    // unchosen one is white. Judged with the pointer elsewhere, as the
    // pointer over a choice changes its ring.
    static bool chosen(const JourneyDisplay& display, const JourneyDisplay::Window& dialog, QPoint choice)
    {
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const QColor c(display.pixel(dialog.rect.topLeft() + choice + QPoint(dx, dy)));
                if (c.blue() > 150 && c.red() < 100)
                    return true;
            }
        }
        return false;
    }

    void closeDialog(const JourneyProgram& program, const JourneyDisplay::Window& dialog)
    {
        program.display().click(dialog.rect.topLeft() + kCloseDialog);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(dialog.id); }, 30s));
    }

    // With the page scrolled to where the Change Name row shows: the row's
    // place in the page (its white name box from x 100, the blue Save button
    // at x 320 to 390, and no box left of x 100, which tells it from the
    // folder rows); -1 while it is out of sight.
    static int nameRow(const QImage& page)
    {
        const auto white = [&](int x, int y) { return page.pixel(x, y) == qRgb(255, 255, 255); };
        const auto blue = [&](int x, int y) {
            const QColor c(page.pixel(x, y));
            return c.blue() > 180 && c.red() < 100;
        };
        for (int y = 0; y < page.height(); ++y) {
            if (white(110, y) && white(290, y) && !white(95, y) && blue(355, y))
                return y;
        }
        return -1;
    }

    // The top of the page's scroll bar handle (blue-grey on the light
    // groove at the page's right edge), or -1.
    static int handleTop(const QImage& page)
    {
        for (int y = 0; y < page.height(); ++y) {
            const QColor c(page.pixel(412, y));
            if (c.red() > 120 && c.red() < 175 && c.blue() > c.red() + 20)
                return y;
        }
        return -1;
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
    ASSERT_NO_FATAL_FAILURE(enterShowEdit(program, dialog));
    display.key("KP_Add");
    display.key("Return");
    program.keepScreenshot("settings-hotkey-plus", dialog.rect);
    ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return stored(program, "hot_key_show_main_window/text").toString() == "Ctrl+Alt+Num +"; }, 30s))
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
// on its sound section with the sound entry marked, in either language.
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

// Esc closes the dialog as its close button does: what was changed is
// stored, a hot key typed and not yet confirmed with Return among it, and
// the dialog opens again afterwards.
TEST_F(Settings, EscClosesTheDialogAndKeepsTheChangesAsTheCloseButtonDoes)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    struct Round {
        const char* closer;
        QPoint format;
        bool flv;
        const char* key;
        const char* stored;
    };
    for (const Round& round : {Round {"close button", kMp4Radio, false, "KP_Add", "Ctrl+Alt+Num +"},
             Round {"Esc", kFlvRadio, true, "KP_Subtract", "Ctrl+Alt+Num -"}}) {
        SCOPED_TRACE(round.closer);
        const JourneyDisplay::Window dialog = openSettings(program);
        ASSERT_NE(dialog.id, 0u) << program.output();
        const QPoint other = round.flv ? kMp4Radio : kFlvRadio;
        ASSERT_TRUE(chosen(display, dialog, other) && !chosen(display, dialog, round.format))
            << "the format stored before is not the one shown chosen";
        display.click(dialog.rect.topLeft() + round.format);
        display.move(awayFrom(dialog));
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] { return chosen(display, dialog, round.format) && !chosen(display, dialog, other); }, 30s))
            << "the format clicked is not shown chosen";
        ASSERT_NO_FATAL_FAILURE(showHotkeys(program, dialog));
        ASSERT_NO_FATAL_FAILURE(enterShowEdit(program, dialog));
        const QRect showEdit(dialog.rect.topLeft() + kShowEdit - QPoint(90, 9), QSize(180, 18));
        const QImage before = display.grab(showEdit);
        display.key(round.key);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.grab(showEdit) != before; }, 30s));
        if (std::string(round.closer) == "Esc") {
            ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(dialog.id); }, 30s));
            display.key("Escape");
            ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(dialog.id); }, 30s))
                << "the settings stay after Esc";
        } else {
            ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
        }
        EXPECT_TRUE(JourneyDisplay::waitUntil(
            [&] {
                return stored(program, "record_format/format").toBool() == round.flv
                    && stored(program, "hot_key_show_main_window/text").toString() == round.stored;
            },
            30s))
            << "format flv " << stored(program, "record_format/format").toString().toStdString() << ", key "
            << stored(program, "hot_key_show_main_window/text").toString().toStdString();
    }
    // Gone, not only hidden: the gear opens it again.
    const JourneyDisplay::Window dialog = openSettings(program);
    ASSERT_NE(dialog.id, 0u) << program.output();
    program.keepScreenshot("settings-after-esc", dialog.rect);
    ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
    endProgram(program);
}

// The format clicked while the dialog is open is on disk before the dialog
// closes: a program killed with the dialog open starts again with it.
TEST_F(Settings, AFormatChosenWithTheDialogOpenOutlivesAKill)
{
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    JourneyDisplay::Window dialog = openSettings(program);
    ASSERT_NE(dialog.id, 0u) << program.output();
    ASSERT_TRUE(chosen(display, dialog, kFlvRadio)) << "a fresh profile records FLV";
    display.click(dialog.rect.topLeft() + kMp4Radio);
    display.move(awayFrom(dialog));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return chosen(display, dialog, kMp4Radio); }, 30s));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return stored(program, "record_format/format") == QVariant(false); }, 30s))
        << "the choice waits for the dialog to close";
    ASSERT_TRUE(display.shown(dialog.id));
    program.signal(SIGKILL);
    program.waitForExit(30s);
    ASSERT_EQ(program.termSignal(), SIGKILL) << program.output();

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    dialog = openSettings(program);
    ASSERT_NE(dialog.id, 0u) << program.output();
    EXPECT_TRUE(chosen(display, dialog, kMp4Radio) && !chosen(display, dialog, kFlvRadio));
    program.keepScreenshot("settings-after-kill", dialog.rect);
    ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
    endProgram(program);
}

// A user who clicks into the "Show" box and leaves it without typing, a
// second time in the same dialog, for the navigation, with the close button
// or with Esc, finds the global hot keys working: the box's own key hides
// the main screen and shows it again.
TEST_F(Settings, AHotKeyBoxLeftWithoutTypingGivesTheHotKeysBack)
{
    JourneyProgram program;
    {
        QSettings ini(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
        ini.setValue("hot_key_show_main_window/key", int('S'));
        ini.setValue("hot_key_show_main_window/modifier", 3);
        ini.setValue("hot_key_show_main_window/text", "Ctrl+Alt+S");
    }
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    const JourneyDisplay::WindowId screen = program.waitForScreen().id;
    for (const char* leaving : {"navigation", "close button", "Esc"}) {
        SCOPED_TRACE(leaving);
        const JourneyDisplay::Window dialog = openSettings(program);
        ASSERT_NE(dialog.id, 0u) << program.output();
        ASSERT_NO_FATAL_FAILURE(showHotkeys(program, dialog));
        ASSERT_NO_FATAL_FAILURE(enterShowEdit(program, dialog));
        ASSERT_NO_FATAL_FAILURE(showSection(program, dialog, kVoiceNavigation));
        ASSERT_NO_FATAL_FAILURE(showHotkeys(program, dialog));
        ASSERT_NO_FATAL_FAILURE(enterShowEdit(program, dialog));
        if (std::string(leaving) == "navigation") {
            ASSERT_NO_FATAL_FAILURE(showSection(program, dialog, kVoiceNavigation));
        } else if (std::string(leaving) == "close button") {
            ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
        } else {
            ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(dialog.id); }, 30s));
            display.key("Escape");
            ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(dialog.id); }, 30s));
        }
        display.key("s", {"Control_L", "Alt_L"});
        const bool hidden = JourneyDisplay::waitUntil([&] { return !display.shown(screen); }, 30s);
        EXPECT_TRUE(hidden) << "the main screen stays after its hot key";
        if (display.shown(dialog.id)) {
            ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
        }
        if (hidden) {
            display.key("s", {"Control_L", "Alt_L"});
            ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.shown(screen); }, 30s))
                << "the main screen does not come back with its hot key";
        }
    }
    endProgram(program);
}

// Setting › Change Name, as a user renames the camera: every program that
// lists cameras shows the new name, those that read PipeWire's registry
// (`pw-cli ls Node`) as well, and the camera there still gives pictures.
TEST_F(Settings, ChangeNameShowsTheNewNameInEveryCameraList)
{
    PrivatePipeWire graph;
    ASSERT_TRUE(graph.ready()) << graph.error();
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const JourneyDisplay& display = program.display();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return graph.listedCameras() == std::vector<std::string> {"Vantiro"}; }, 60s))
        << graph.dump();

    const JourneyDisplay::Window dialog = openSettings(program);
    ASSERT_NE(dialog.id, 0u) << program.output();
    // The row lies below the page's first view: from the Hotkey section,
    // which starts just below it, the wheel brings it back.
    const QRect page(dialog.rect.topLeft() + QPoint(80, 40), QSize(419, 358));
    ASSERT_NO_FATAL_FAILURE(showHotkeys(program, dialog));
    // Each wheel turn is read when the scroll bar's handle moves.
    int row = -1;
    for (int turn = 0; turn < 5 && row < 0; ++turn) {
        const int handleBefore = handleTop(display.grab(page));
        display.wheel(page.center(), 1);
        ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return handleTop(display.grab(page)) != handleBefore; }, 30s))
            << "the page does not move under the wheel";
        row = nameRow(display.grab(page));
    }
    program.keepScreenshot("settings-change-name", dialog.rect);
    ASSERT_GE(row, 0) << "the Change Name row does not come into sight";

    display.click(page.topLeft() + QPoint(200, row + 13));
    display.move(awayFrom(dialog));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return display.hasKeyboardFocus(dialog.id); }, 30s));
    // The name box taking the focus scrolls the page until the whole box
    // shows (a row the wheel left at the page's edge): its text cursor says
    // the click was read, and the Save button is found where the page then
    // has it.
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return (row = nameRow(display.grab(page))) >= 0; }, 30s))
        << "the Change Name row went out of sight";
    const QRect nameBox(page.topLeft() + QPoint(102, row + 2), QSize(200, 20));
    ASSERT_TRUE(panels::waitForBlinkingCursor(program, nameBox.translated(-program.onScreen(QPoint(0, 0)))))
        << "the Change Name box shows no text cursor";
    row = nameRow(display.grab(page));
    ASSERT_GE(row, 0) << "the Change Name row went out of sight";
    display.key("a", {"Control_L"});
    display.type("Desk Camera");
    display.click(page.topLeft() + QPoint(355, row + 13));
    const JourneyDisplay::Window tip = program.waitForTip();
    ASSERT_NE(tip.id, 0u) << "no question before the camera is renamed";
    program.keepScreenshot("settings-change-name-question", tip.rect);
    display.click(tip.rect.topLeft() + QPoint(101, 143));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !display.shown(tip.id); }, 30s)) << "the question stays";

    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return graph.listedCameras() == std::vector<std::string> {"Desk Camera"}; }, 60s))
        << graph.dump() << program.log();
    std::string listed;
    EXPECT_EQ(program.runTool("vcam-probe", {"--list"}, &listed), 0) << listed;
    EXPECT_NE(listed.find("Desk Camera"), std::string::npos) << listed;
    std::optional<PipeWireCameraClient> camera;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return (camera = PipeWireCameraClient::find(graph, "Desk Camera")).has_value(); }, 30s))
        << graph.dump();
    std::string log;
    const QImage seen = camera->picture({"BGRx", 1280, 720}, program.profile().root(), 3, &log);
    EXPECT_EQ(seen.size(), QSize(1280, 720)) << log;
    EXPECT_NE(program.log().find("camera node renamed \"Desk Camera\""), std::string::npos) << program.log();
    EXPECT_TRUE(program.running());
    ASSERT_NO_FATAL_FAILURE(closeDialog(program, dialog));
    endProgram(program);
}
