// Before any Qt header: GLib's own names include Qt's keywords.
#include <gio/gdesktopappinfo.h>

#include "ui/setup/AutoStartEntry.h"
#include "ui/setup/HotkeyPair.h"
#include "ui/setup/SetupRules.h"

#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QFile>

#include <filesystem>
#include <sys/wait.h>

// Each row goes from the captured Qt pair to the registration pair, and where possible back again.
// Both directions are checked because the dialog has to show a stored pair as the same keys that
// were captured.
TEST(HotkeyPair, CapturedKeysBecomeTheRegistrationPairAndBack)
{
    struct Case {
        int qtModifiers;
        int qtKey;
        int modifiers;
        int virtualKey;
    };
    // The registration modifiers are bits that add up: Ctrl+Alt gives 3, Shift 4 and Meta 8, so
    // Ctrl+Shift gives 6. KeypadModifier adds no bit of its own but selects another key code: with
    // it, Key_7 becomes 0x67.
    const Case cases[] = {
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_A, 3, 'A'},
        {0, Qt::Key_F5, 0, 0x74},
        {Qt::ShiftModifier, Qt::Key_B, 4, 'B'},
        {Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_7, 3, 0x67},
        {Qt::ControlModifier | Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Plus, 3, 0x6B},
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_Exclam, 6, '1'},
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_Comma, 3, 0xBC},
        {Qt::MetaModifier, Qt::Key_Space, 8, 0x20},
        // Modifiers alone, or a key without a code of its own, are nothing.
        {Qt::ControlModifier | Qt::AltModifier, 0, 0, 0},
        {Qt::ControlModifier, Qt::Key_Launch0, 0, 0},
    };
    for (const Case& c : cases) {
        const HotkeyPair::Pair pair = HotkeyPair::toRegistration({c.qtModifiers, c.qtKey});
        EXPECT_EQ(pair, HotkeyPair::Pair(c.modifiers, c.virtualKey)) << "Qt key " << c.qtKey;
        // Two kinds of row cannot make the return trip. A row with code 0 has dropped its
        // modifiers as well, and Key_Exclam becomes '1' with Shift held, so its pair no longer
        // tells that "!" was captured.
        if (c.virtualKey != 0 && c.qtKey != Qt::Key_Exclam) {
            EXPECT_EQ(HotkeyPair::toQt(pair), HotkeyPair::Pair(c.qtModifiers, c.qtKey)) << "Qt key " << c.qtKey;
        }
    }
    struct Text {
        const char* text;
        bool incomplete;
    };
    // A final plus is only a separator when nothing but modifiers stands before it, as in
    // "Ctrl+Alt+". In "Ctrl+Alt++" the last plus is the key itself, and so is the keypad's in "Num
    // +". An empty text counts as complete.
    for (const Text t : {Text {"Ctrl+Alt+", true}, Text {"Ctrl+", true}, Text {"Ctrl+Alt+A", false},
             Text {"None", false}, Text {"Ctrl+Alt++", false}, Text {"Shift++", false}, Text {"Ctrl+Alt+Num +", false},
             Text {"+", false}, Text {"", false}})
        EXPECT_EQ(HotkeyPair::isIncomplete(QString::fromUtf8(t.text)), t.incomplete) << t.text;
}

TEST(SetupRules, ScrollPositionsHighlightTheirSection)
{
    // The furthest scroll position is the panel height less the visible height. The assertion ties
    // it to the language section's position, so a changed panel height that breaks the match stops
    // the build.
    constexpr int kMaximum = SetupRules::kPanelHeight - SetupRules::kViewHeight;
    static_assert(kMaximum == SetupRules::kLanguageScroll);
    struct Case {
        int scroll;
        SetupRules::Section section;
    };
    // Both sides of each border are tried: 455 is still Basic and 456 is Hotkey, 625 is still
    // Hotkey and 626 is Voice. Language begins only at the very end of the range.
    for (const Case c : {Case {0, SetupRules::Basic}, Case {455, SetupRules::Basic}, Case {456, SetupRules::Hotkey},
             Case {625, SetupRules::Hotkey}, Case {626, SetupRules::Voice}, Case {kMaximum - 1, SetupRules::Voice},
             Case {kMaximum, SetupRules::Language}})
        EXPECT_EQ(SetupRules::sectionAt(c.scroll, kMaximum), c.section) << "scroll " << c.scroll;
    // The way back gives the first position at which sectionAt() reports the section, so a jump to
    // a section also highlights it.
    EXPECT_EQ(SetupRules::scrollFor(SetupRules::Basic, 0, kMaximum), 0);
    EXPECT_EQ(SetupRules::scrollFor(SetupRules::Hotkey, 0, kMaximum), 456);
    EXPECT_EQ(SetupRules::scrollFor(SetupRules::Voice, 0, kMaximum), 626);
    EXPECT_EQ(SetupRules::scrollFor(SetupRules::Language, 0, kMaximum), kMaximum);
    // A number that is no section gives -1, which cannot be mistaken for a scroll position.
    EXPECT_EQ(SetupRules::scrollFor(7, 0, kMaximum), -1);
}

TEST(SetupRules, FrameRatesNamesAndFolders)
{
    EXPECT_EQ(SetupRules::frameRateFor(0), 15);
    EXPECT_EQ(SetupRules::frameRateFor(1), 30);
    // An index outside the two known choices gives 0, whether it is too high or negative.
    EXPECT_EQ(SetupRules::frameRateFor(2), 0);
    EXPECT_EQ(SetupRules::frameRateFor(-1), 0);

    const QString product = QStringLiteral("Vantiro");
    EXPECT_EQ(SetupRules::shownCameraName(QString(), product), product);
    EXPECT_EQ(SetupRules::shownCameraName(QStringLiteral("My Cam"), product), QStringLiteral("My Cam"));
    // A long name is cut to 63 characters: 70 go in and the first 63 come out.
    EXPECT_EQ(SetupRules::shownCameraName(QString(70, QLatin1Char('x')), product), QString(63, QLatin1Char('x')));

    // The closing backslash goes only from a bare drive root; deeper folders and Unix paths stay
    // as they are.
    EXPECT_EQ(SetupRules::shownVideoFolder(QStringLiteral("E:\\")), QStringLiteral("E:"));
    EXPECT_EQ(SetupRules::shownVideoFolder(QStringLiteral("E:\\videos")), QStringLiteral("E:\\videos"));
    EXPECT_EQ(SetupRules::shownVideoFolder(QStringLiteral("/home/u/videos")), QStringLiteral("/home/u/videos"));
}

TEST(AutoStartEntry, ExecQuotesEveryCharacterThatWouldSplitOrExpand)
{
    struct Case {
        const char* program;
        const char* exec;
    };
    // Escapes are doubled because the entry is read in two layers: the file's string value first,
    // then the quoted Exec argument. A quote is written as two backslashes and the quote; the
    // first layer leaves one backslash, the second the bare quote. A backslash therefore needs
    // four. A path with "%" is passed to /bin/sh as $0, so the doubled percent stands in an
    // argument and not in the program word.
    const Case cases[] = {
        {"/opt/vantiro/vantiro", R"("/opt/vantiro/vantiro")"},
        {"/home/a b/vantiro", R"("/home/a b/vantiro")"},
        {R"(/x/"q"/v)", R"("/x/\\"q\\"/v")"},
        {"/x/$HOME/`id`/v", R"("/x/\\$HOME/\\`id\\`/v")"},
        {R"(/x/back\slash/v)", R"("/x/back\\\\slash/v")"},
        {"/x/100%/v", R"(/bin/sh -c "exec \\"\\$0\\"" "/x/100%%/v")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AutoStartEntry::execLine(QString::fromUtf8(c.program)), QString::fromUtf8(c.exec)) << c.program;
}

TEST(AutoStartEntry, WrittenIntoTheAutostartFolderAndRemovedAgain)
{
    // Has to come before filePath(), whose result is expected below this temporary configuration
    // folder.
    TempXdgEnv env;
    const QString path = AutoStartEntry::filePath(QStringLiteral("OvelaCamera"));
    EXPECT_EQ(path, QString::fromStdString(env.configHome()) + QStringLiteral("/autostart/OvelaCamera.desktop"));
    ASSERT_TRUE(AutoStartEntry::write(
        QStringLiteral("OvelaCamera"), QStringLiteral("Vantiro"), QStringLiteral("/opt/my apps/vantiro")));
    const std::string text = readWholeFile(path.toStdString());
    EXPECT_NE(text.find("[Desktop Entry]\nType=Application\nName=Vantiro\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=\"/opt/my apps/vantiro\"\n"), std::string::npos) << text;
    EXPECT_TRUE(AutoStartEntry::remove(QStringLiteral("OvelaCamera")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(AutoStartEntry::remove(QStringLiteral("OvelaCamera"))) << "nothing left is success";

    // Names and paths that cannot stand in one entry are refused whole.
    const QString vantiro = QStringLiteral("Vantiro");
    // An empty name gives no file name, and "../" would lead out of the autostart folder. A line
    // break in the path or the shown name would begin a second Exec line.
    EXPECT_FALSE(AutoStartEntry::write(QString(), vantiro, QStringLiteral("/opt/vantiro")));
    EXPECT_FALSE(AutoStartEntry::write(QStringLiteral("../OvelaCamera"), vantiro, QStringLiteral("/opt/vantiro")));
    EXPECT_FALSE(AutoStartEntry::write(QStringLiteral("OvelaCamera"), vantiro, QStringLiteral("/opt/v\nExec=/bin/sh")));
    EXPECT_FALSE(AutoStartEntry::write(
        QStringLiteral("OvelaCamera"), QStringLiteral("Vantiro\nExec=/bin/sh"), QStringLiteral("/opt/vantiro")));
    EXPECT_FALSE(AutoStartEntry::write(QStringLiteral("OvelaCamera"), QString(), QStringLiteral("/opt/vantiro")));
    // The file was removed above, so its absence shows that no refused call left a partial entry
    // behind.
    EXPECT_FALSE(QFile::exists(path));
}

// The desktop starts the entry through GLib: a "%" in the program's folder
// must reach the started program as it stands, or autostart silently fails.
TEST(AutoStartEntry, GLibStartsTheProgramOfAPathWithPercentQuotesAndSpaces)
{
    TempXdgEnv env;
    // One folder name holds a percent sign, spaces, both kinds of quote and a dollar sign, so all
    // the escapes have to work together.
    const std::string folder = env.root() + "/100% sure/it's \"v\" $HOME";
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/vantiro";
    const std::string marker = env.root() + "/started";
    // The script writes the path it was started under into the marker, without a line end, so that
    // the text can be compared exactly.
    writeWholeFile(program, "#!/bin/sh\nprintf '%s' \"$0\" > '" + marker + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    ASSERT_TRUE(AutoStartEntry::write(
        QStringLiteral("OvelaCamera"), QStringLiteral("Vantiro"), QString::fromStdString(program)));

    const QByteArray entry = AutoStartEntry::filePath(QStringLiteral("OvelaCamera")).toLocal8Bit();
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.constData());
    ASSERT_TRUE(info) << "GLib refuses the entry";
    GPid pid = 0;
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the child for waitpid() below. The callback has no
    // captures, as a C function pointer requires, and hands the process id out through its user
    // data.
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(info, nullptr, nullptr,
        GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
        [](GDesktopAppInfo*, GPid started, gpointer out) { *static_cast<GPid*>(out) = started; }, &pid, &error);
    // Released before the next assertion, which would leave the test at once on failure.
    g_object_unref(info);
    ASSERT_TRUE(launched) << (error ? error->message : "");
    ASSERT_GT(pid, 0);
    int status = 0;
    // The marker may be read only after the child has ended. The shell replaces itself through
    // exec, so this id and exit status belong to the script.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readWholeFile(marker), program);
}
