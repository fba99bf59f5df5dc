/*
 * Tests the hot key section of the settings dialog together with the real application shell, using
 * true X key events and true key grabs. A case usually stores nine keys, starts the shell, opens
 * the dialog and edits a box; the outcome is read from the box, its state label, SettingConfig,
 * the settings file and the X server. A key is let go while its box is edited and taken again when
 * the box is left, and the file is written when the dialog closes. freeForOthers asks the server
 * who holds a combination, and typeChord shows that a held one fires.
 */
#include "app/qtpost/qt_post.h"
#include "app/settings/SettingConfig.h"
#include "app/shell/OvelaCamera.h"
#include "app/shell/OvelaCameraApp.h"
#include "platform/hotkeys/GlobalHotkeys.h"
#include "ui/setup/OvelaSetup.h"
#include "ui/setup/SetupScreens.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVLineEdit.h"
#include "widgets/TitleBar.h"

#include "tests/support/FreshSettings.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/setup/SetupTestSupport.h"

// GoogleTest before Xlib, whose macros would break its templates.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QTreeWidget>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/XTestChord.h"

namespace {

// Static because QApplication takes argc by reference and needs argc and argv for as long as it
// lives; a local of startShell would be gone too early.
int g_argc = 1;
char g_program[] = "hotkey-section-test";
char* g_argv[] = {g_program, nullptr};

// The modifier value for Ctrl+Alt, the same in the settings file, in HotkeyItem and in
// registerHotkey.
constexpr int kCtrlAlt = 3;

// Whether another client could take the combination now: the plain test of
// whether this application still holds it.
bool freeForOthers(int index, int modifiers, int key)
{
    // A second GlobalHotkeys object plays the other client: a grab that the application holds
    // makes its attempt fail.
    GlobalHotkeys other;
    const int id = other.atomFor(SettingConfig::instance().hotkeyName(index).toStdString());
    const bool taken = other.registerHotkey(id, modifiers, key);
    // The probe must let go of what it got, or the application could not take the combination
    // afterwards and the next probe would fail against this one.
    other.unregisterAll();
    // True when the attempt succeeded, which means that nobody held the combination before.
    return taken;
}

class HotkeySectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        freshSettings();
        // The dialog works on the current SetupEngine, so the recording one has to be in place
        // before a case opens it.
        SetupEngine::setCurrent(&engine);
    }
    void TearDown() override
    {
        // A dialog a case left open goes with its application, not into the
        // next case's.
        delete SetupScreens::current();
        // Only after the dialog is deleted, so that it never lives without an engine.
        SetupEngine::setCurrent(nullptr);
    }

    // The nine keys as Ctrl+Alt+1 to Ctrl+Alt+9, in the file.
    void storeNineKeys()
    {
        QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
        for (int index = 0; index < SettingConfig::kHotkeyCount; ++index) {
            settings.beginGroup(SettingConfig::instance().hotkeyName(index));
            // Key and text belong together: index 0 stores the character code of '1' and the text
            // "Ctrl+Alt+1", index 8 stores '9' and "Ctrl+Alt+9".
            settings.setValue(QStringLiteral("key"), '1' + index);
            settings.setValue(QStringLiteral("modifier"), kCtrlAlt);
            settings.setValue(QStringLiteral("text"), QStringLiteral("Ctrl+Alt+%1").arg(index + 1));
            settings.endGroup();
        }
        // The values must be on disk before reloadHotkeys reads them. The tests call this function
        // before startShell, so that the window finds the keys when it is created.
        settings.sync();
        SettingConfig::instance().reloadHotkeys();
    }

    void startShell()
    {
        // The application comes first, as no widget may exist without one. A case that starts the
        // shell twice must reset window and app in between, because the new application is built
        // before the old pointer lets go.
        app = std::make_unique<ProgramApp>(g_argc, g_argv);
        qt_post::instance().init();
        window = std::make_unique<OvelaCamera>();
        app->setMainWindow(window.get());
    }

    // The settings dialog on its Hotkey section and active, so that the keys
    // typed reach it; null when it never became active.
    static OvelaSetup* openActiveOnHotkeys()
    {
        // The second argument true opens the dialog on the Hotkey section.
        OvelaSetup* dialog = SetupScreens::openSettings(nullptr, true);
        dialog->activateWindow();
        return QTest::qWaitForWindowActive(dialog, 30000) ? dialog : nullptr;
    }

    // Clicks into the edit, presses the key with XTest and Return to finish.
    static void captureWithXTest(OvelaSetup* dialog, OVLineEdit* edit, KeySym key)
    {
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 30000));
        QTest::mouseClick(edit, Qt::LeftButton);
        // The key events go to whatever has the focus on the display, so typing before the edit
        // has it would lose the key.
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 30000));
        const QString before = edit->text();
        ASSERT_TRUE(typeChord({key}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text() != before; }, 30000));
        QSignalSpy finished(edit, &QLineEdit::editingFinished);
        ASSERT_TRUE(typeChord({XK_Return}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }, 30000));
    }

    // Members are destroyed from the bottom up: the window before its application, and both before
    // the engine and the temporary settings folders.
    TempXdgEnv env;
    RecordingEngine engine;
    std::unique_ptr<OvelaCameraApp> app;
    std::unique_ptr<OvelaCamera> window;
};

} // namespace

TEST_F(HotkeySectionTest, AllNineKeysFireAfterTheDialogCloses)
{
    storeNineKeys();
    startShell();
    ASSERT_EQ(window->refusedHotkeys(), 0);
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    // The dialog has boxes for two of the nine keys: leWindowOut for index 0 and leWindowMin for
    // index 2, hence 1 and 3 here.
    EXPECT_EQ(dialog->leWindowOut->text(), QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->leWindowMin->text(), QStringLiteral("Ctrl+Alt+3"));
    EXPECT_EQ(dialog->lbMinState->text(), QStringLiteral("OK"));
    closeDialog(dialog);

    QSignalSpy shown(app.get(), &OvelaCameraApp::showMainWindow);
    QSignalSpy slave(app.get(), &OvelaCameraApp::showSlaveWindow);
    QSignalSpy minimised(app.get(), &OvelaCameraApp::minimizeApp);
    QSignalSpy scenes(app.get(), &OvelaCameraApp::eCastSceneClick);
    // In the order of the hot key indices 0 to 2. The indices 3 to 8 share eCastSceneClick, which
    // carries the index as its argument.
    QSignalSpy* spies[] = {&shown, &slave, &minimised};
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index) {
        SCOPED_TRACE(index);
        // The keysyms of the digits follow one another, so index 0 types 1 and index 8 types 9.
        ASSERT_TRUE(typeChord({XK_Control_L, XK_Alt_L, static_cast<KeySym>(XK_1 + index)}));
        if (index < 3) {
            ASSERT_TRUE(spies[index]->wait(5000));
        } else {
            ASSERT_TRUE(scenes.wait(5000));
            // Taken out of the spy, so that the first entry in the next round is that round's own
            // signal.
            EXPECT_EQ(scenes.takeFirst().at(0).toInt(), index);
        }
    }
}

TEST_F(HotkeySectionTest, CapturedCombinationIsRegisteredFiresAndConflictsWithAnotherClient)
{
    startShell();
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    // Another client takes Ctrl+Alt+B on the root window before the dialog tries it. The server
    // gives a combination to one client only, so the application's own attempt has to fail.
    XGrabKey(other, XKeysymToKeycode(other, XK_b), ControlMask | Mod1Mask, DefaultRootWindow(other), False,
        GrabModeAsync, GrabModeAsync);
    // Waits until the server has handled the grab; it could otherwise still be in the buffer when
    // the dialog asks for the same keys. The connection stays open to the end, as closing it would
    // release the grab.
    XSync(other, False);

    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, true);
    QSignalSpy response(dialog, &OvelaSetup::hotKeyResponseChanged);
    ASSERT_NO_FATAL_FAILURE(captureWithXTest(dialog, dialog->leWindowOut, XK_a));
    EXPECT_EQ(dialog->leWindowOut->text(), QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
    // Entering the edit switches the response off and leaving it switches it on again, so the
    // first signal carries false and the last one true.
    ASSERT_GE(response.size(), 2);
    EXPECT_FALSE(response.at(0).at(0).toBool()) << "no hot key fires while typing";
    EXPECT_TRUE(response.last().at(0).toBool());
    std::vector<HotkeyItem> keys;
    SettingConfig::instance().getHotkeys(keys, true);
    // The settings in memory already have the new key here, while the file gets it when the dialog
    // closes, as checked further down.
    EXPECT_EQ(keys[0].modifier, kCtrlAlt);
    EXPECT_EQ(keys[0].key, 'A');
    EXPECT_EQ(keys[0].text, QStringLiteral("Ctrl+Alt+A"));

    QSignalSpy shown(app.get(), &OvelaCameraApp::showMainWindow);
    // The new key works while the dialog is still open, because it is registered when the edit is
    // left.
    ASSERT_TRUE(typeChord({XK_Control_L, XK_Alt_L, XK_a}));
    EXPECT_TRUE(shown.wait(5000));
    // The window comes up with the keyboard once the display has mapped it;
    // until then it would take the keys typed into the dialog below.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 30000));

    ASSERT_NO_FATAL_FAILURE(captureWithXTest(dialog, dialog->leWindowMin, XK_b));
    EXPECT_EQ(dialog->leWindowMin->text(), QStringLiteral("Ctrl+Alt+B"));
    EXPECT_EQ(dialog->lbMinState->text(), QStringLiteral("Conflict"));
    SettingConfig::instance().getHotkeys(keys, true);
    EXPECT_EQ(keys[2].key, 'B') << "a combination in conflict is still stored";
    saveScreenshot(dialog, "settings-hotkey-conflict");

    // The file had no such entry at the start, so a valid value here would mean that it was
    // written too early.
    EXPECT_FALSE(storedValue(QStringLiteral("hot_key_show_main_window/text")).isValid()) << "written on closing";
    closeDialog(dialog);
    EXPECT_EQ(storedValue(QStringLiteral("hot_key_show_main_window/text")).toString(), QStringLiteral("Ctrl+Alt+A"));
    EXPECT_EQ(storedValue(QStringLiteral("hot_key_show_main_window/key")).toInt(), 'A');
    EXPECT_EQ(storedValue(QStringLiteral("hot_key_minimize_app/key")).toInt(), 'B');
    XCloseDisplay(other);
}

TEST_F(HotkeySectionTest, IncompleteCombinationBecomesNone)
{
    storeNineKeys();
    startShell();
    OvelaSetup* dialog = openActiveOnHotkeys();
    ASSERT_NE(dialog, nullptr);
    // Leaving the edit unchanged takes the same combination again.
    QTest::mouseClick(dialog->leWindowOut, Qt::LeftButton);
    // No wait is needed: mouseClick delivers the event directly, so the key has been let go when
    // it returns.
    EXPECT_TRUE(freeForOthers(0, kCtrlAlt, '1')) << "released while edited";
    dialog->leWindowOut->clearFocus();
    EXPECT_EQ(dialog->leWindowOut->text(), QStringLiteral("Ctrl+Alt+1"));
    EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
    EXPECT_FALSE(freeForOthers(0, kCtrlAlt, '1')) << "held again";
    QTest::mouseClick(dialog->leWindowOut, Qt::LeftButton);
    // Control held down, and the edit left before any key comes.
    Display* keyboard = XOpenDisplay(nullptr);
    // A connection of its own, because Control has to stay down while the edit is left.
    ASSERT_NE(keyboard, nullptr);
    XTestFakeKeyEvent(keyboard, XKeysymToKeycode(keyboard, XK_Control_L), True, CurrentTime);
    XSync(keyboard, False);
    // The half-typed "Ctrl+" shows that the press has arrived; leaving the edit earlier would only
    // test the unchanged case again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->leWindowOut->text() == QStringLiteral("Ctrl+"); }, 30000));
    dialog->leWindowOut->clearFocus();
    // Control must be released again, or it would stay down on the display and spoil the keys
    // typed by later cases. Closing the connection sends the event out.
    XTestFakeKeyEvent(keyboard, XKeysymToKeycode(keyboard, XK_Control_L), False, CurrentTime);
    XCloseDisplay(keyboard);
    EXPECT_EQ(dialog->leWindowOut->text(), QStringLiteral("None"));
    EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
    std::vector<HotkeyItem> keys;
    SettingConfig::instance().getHotkeys(keys, true);
    // An unassigned key is key 0, modifier 0 and the text "None" together. Its state is OK, as
    // there is nothing to register that could be refused.
    EXPECT_EQ(keys[0].key, 0);
    EXPECT_EQ(keys[0].modifier, 0);
    EXPECT_EQ(keys[0].text, QStringLiteral("None"));
    closeDialog(dialog);
}

// However an edit is left, and however often in one dialog, it ends once:
// the hot keys respond again and its key is held again, never refused as
// taken by itself.
TEST_F(HotkeySectionTest, LeavingAnEditEndsItOnceEveryTime)
{
    storeNineKeys();
    startShell();
    OvelaSetup* dialog = openActiveOnHotkeys();
    ASSERT_NE(dialog, nullptr);
    OVLineEdit* edit = dialog->leWindowOut;
    // Checks the state on entry as well: with the hot keys still enabled here, the later check
    // that they are enabled again would prove nothing.
    const auto enter = [&] {
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 30000));
        ASSERT_FALSE(app->hotkeysEnabled());
    };
    // Each way is a name for the failure message and the action that takes the focus away: by
    // call, by mouse and by keyboard.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"focus cleared", [&] { edit->clearFocus(); }},
        {"another control clicked",
            [&] {
                // The click goes to the viewport, which is the widget that receives the mouse in a
                // Qt item view; the tree itself gets the focus.
                QTest::mouseClick(dialog->treeWidget_nav->viewport(), Qt::LeftButton);
                ASSERT_TRUE(dialog->treeWidget_nav->hasFocus());
            }},
        {"Return",
            [&] {
                ASSERT_TRUE(typeChord({XK_Return}));
                ASSERT_TRUE(QTest::qWaitFor([&] { return !edit->hasFocus(); }, 30000));
            }},
    };
    for (const auto& [way, leave] : ways) {
        // The second round would show anything left over from the first, such as a key registered
        // twice and then refused as taken.
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(std::string(way) + ", time " + std::to_string(time));
            // An ASSERT inside a lambda ends only the lambda; this wrapper ends the test as well.
            ASSERT_NO_FATAL_FAILURE(enter());
            ASSERT_NO_FATAL_FAILURE(leave());
            EXPECT_TRUE(app->hotkeysEnabled());
            EXPECT_FALSE(freeForOthers(0, kCtrlAlt, '1'));
            EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
        }
    }

    // A key typed, the edit clicked again, then left: the typed key is the
    // new one, stored and held once.
    ASSERT_NO_FATAL_FAILURE(enter());
    ASSERT_TRUE(typeChord({XK_5}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text() == QStringLiteral("Ctrl+Alt+5"); }, 30000));
    // The box already has the focus, so this click must not begin a second edit. That would drop
    // the typed 5 or take its key twice.
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->clearFocus();
    EXPECT_TRUE(app->hotkeysEnabled());
    EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
    EXPECT_FALSE(freeForOthers(0, kCtrlAlt, '5'));
    // The old combination must be free as well; a key replaced but not released would stay blocked
    // for other programs.
    EXPECT_TRUE(freeForOthers(0, kCtrlAlt, '1'));
    std::vector<HotkeyItem> keys;
    SettingConfig::instance().getHotkeys(keys, true);
    EXPECT_EQ(keys[0].key, '5');
    EXPECT_EQ(keys[0].text, QStringLiteral("Ctrl+Alt+5"));
    closeDialog(dialog);
}

// A box reached with Tab or Shift+Tab is edited as a clicked one is: its own
// key let go and the hot keys quiet while a new key is typed, and the typed
// key stored and held once the box is left.
TEST_F(HotkeySectionTest, ABoxTabbedIntoTakesTheKeyTypedInIt)
{
    storeNineKeys();
    startShell();
    OvelaSetup* dialog = openActiveOnHotkeys();
    ASSERT_NE(dialog, nullptr);
    // Waits for the focus, because the typed Tab goes through the display and arrives only while
    // events are processed.
    const auto tabTo = [&](QWidget* to, std::vector<unsigned long> keys) {
        ASSERT_TRUE(typeChord(keys));
        ASSERT_TRUE(QTest::qWaitFor([&] { return to->hasFocus(); }, 30000));
    };
    // Takes the expected text, since waiting for just any change would also accept a wrong key.
    const auto typeKey = [&](OVLineEdit* edit, KeySym key, const QString& shown) {
        ASSERT_TRUE(typeChord({key}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->text() == shown; }, 30000));
    };

    // From the control before the first box, Tab, a key, Tab to the second
    // box, a key, Tab on.
    dialog->btnSave->setFocus();
    ASSERT_NO_FATAL_FAILURE(tabTo(dialog->leWindowOut, {XK_Tab}));
    EXPECT_FALSE(app->hotkeysEnabled()) << "no hot key fires while typing";
    EXPECT_TRUE(freeForOthers(0, kCtrlAlt, '1')) << "released while edited";
    ASSERT_NO_FATAL_FAILURE(typeKey(dialog->leWindowOut, XK_5, QStringLiteral("Ctrl+Alt+5")));
    // One Tab does two things: it ends the edit of the first box, which stores and takes
    // Ctrl+Alt+5, and begins that of the second, which lets Ctrl+Alt+3 go.
    ASSERT_NO_FATAL_FAILURE(tabTo(dialog->leWindowMin, {XK_Tab}));
    EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
    EXPECT_FALSE(freeForOthers(0, kCtrlAlt, '5'));
    EXPECT_TRUE(freeForOthers(0, kCtrlAlt, '1'));
    // Leaving the first box must not leave the hot keys switched on, although that is what leaving
    // a box does when no other one is entered.
    EXPECT_FALSE(app->hotkeysEnabled()) << "the second box is being edited";
    EXPECT_TRUE(freeForOthers(2, kCtrlAlt, '3'));
    ASSERT_NO_FATAL_FAILURE(typeKey(dialog->leWindowMin, XK_7, QStringLiteral("Ctrl+Alt+7")));
    // The check box is no key box, so here the edit ends for good and the hot keys respond again.
    ASSERT_NO_FATAL_FAILURE(tabTo(dialog->chkUseKey, {XK_Tab}));
    EXPECT_TRUE(app->hotkeysEnabled());
    EXPECT_EQ(dialog->lbMinState->text(), QStringLiteral("OK"));
    EXPECT_FALSE(freeForOthers(2, kCtrlAlt, '7'));
    EXPECT_TRUE(freeForOthers(2, kCtrlAlt, '3'));

    // Shift+Tab back into the second box enters it once more; leaving it
    // unchanged holds its key again.
    ASSERT_NO_FATAL_FAILURE(tabTo(dialog->leWindowMin, {XK_Shift_L, XK_Tab}));
    EXPECT_FALSE(app->hotkeysEnabled());
    // The key let go is the new 7 and no longer the 3 from the file, so the box works with what
    // was stored a moment ago.
    EXPECT_TRUE(freeForOthers(2, kCtrlAlt, '7'));
    dialog->leWindowMin->clearFocus();
    EXPECT_TRUE(app->hotkeysEnabled());
    EXPECT_EQ(dialog->lbMinState->text(), QStringLiteral("OK"));
    EXPECT_FALSE(freeForOthers(2, kCtrlAlt, '7'));

    std::vector<HotkeyItem> keys;
    SettingConfig::instance().getHotkeys(keys, true);
    EXPECT_EQ(keys[0].key, '5');
    EXPECT_EQ(keys[0].text, QStringLiteral("Ctrl+Alt+5"));
    EXPECT_EQ(keys[2].key, '7');
    EXPECT_EQ(keys[2].text, QStringLiteral("Ctrl+Alt+7"));
    closeDialog(dialog);
    QSignalSpy shown(app.get(), &OvelaCameraApp::showMainWindow);
    // The last proof is a real key press with the dialog closed: the combination typed into the
    // box triggers the action of index 0.
    ASSERT_TRUE(typeChord({XK_Control_L, XK_Alt_L, XK_5}));
    EXPECT_TRUE(shown.wait(5000));
}

TEST_F(HotkeySectionTest, APlusKeyIsKept)
{
    startShell();
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, true);
    // The keypad's plus, taken with the fixed Ctrl+Alt.
    ASSERT_NO_FATAL_FAILURE(captureWithXTest(dialog, dialog->leWindowOut, XK_KP_Add));
    // The name of this key ends in the very sign that joins the parts of a combination, so a text
    // ending in "+" must not be taken for an incomplete one here.
    EXPECT_EQ(dialog->leWindowOut->text(), QStringLiteral("Ctrl+Alt+Num +"));
    EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
    closeDialog(dialog);
    EXPECT_EQ(storedValue(QStringLiteral("hot_key_show_main_window/text")).toString(), QStringLiteral("Ctrl+Alt+Num +"));
    EXPECT_EQ(storedValue(QStringLiteral("hot_key_show_main_window/modifier")).toInt(), kCtrlAlt);
    // The keypad's own key, not the main keyboard's "=+".
    EXPECT_EQ(storedValue(QStringLiteral("hot_key_show_main_window/key")).toInt(), 0x6B);
}

// The Chinese screen's word for an unassigned key.
class ChineseNone : public QTranslator {
public:
    // A translator without a loaded file counts as empty, and Qt announces no language change for
    // an empty one when it is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "SettingConfig" && QByteArray(source) == "None")
            return QString::fromUtf8("\u65e0");
        // A null string means no translation, and Qt then falls back to the source text. That is
        // why the state label still reads "OK" below.
        return {};
    }
};

TEST_F(HotkeySectionTest, AKeyClearedUnderChineseIsStoredLanguageFreeAndFreeUnderEnglish)
{
    struct Case {
        const char* what;
        // The two ways to clear a key. The button needs one click; the other puts a combination
        // without a key into the edit and leaves it.
        std::function<void(OvelaSetup*)> clear;
    };
    const Case cases[] = {
        {"the restore button", [](OvelaSetup* d) { QTest::mouseClick(d->btn_restore_hotkey, Qt::LeftButton); }},
        {"an incomplete combination",
            [](OvelaSetup* d) {
                QTest::mouseClick(d->leWindowOut, Qt::LeftButton);
                d->leWindowOut->setText(QStringLiteral("Ctrl+Alt+"));
                d->leWindowOut->clearFocus();
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed in each round, since the round before left an unassigned key in the file.
        storeNineKeys();
        startShell();
        // Installed after startShell, because Qt takes a translator only while an application
        // object exists.
        ChineseNone chinese;
        QCoreApplication::installTranslator(&chinese);
        OvelaSetup* dialog = openActiveOnHotkeys();
        ASSERT_NE(dialog, nullptr);
        c.clear(dialog);
        EXPECT_EQ(dialog->leWindowOut->text(), QString::fromUtf8("\u65e0")) << "shown in the screen's language";
        EXPECT_EQ(dialog->lbOutState->text(), QStringLiteral("OK"));
        closeDialog(dialog);
        // The file holds the untranslated word, whatever the screen shows. A stored translation
        // would be an unknown text once the language has changed.
        EXPECT_EQ(storedValue(QStringLiteral("hot_key_show_main_window/text")).toString(), QStringLiteral("None"));
        QCoreApplication::removeTranslator(&chinese);

        // The next start, in English, counts no refused key for it.
        window.reset();
        // A new window on the same application registers the stored keys afresh, as at a program
        // start. A text not understood as unassigned would be counted as a refused key.
        window = std::make_unique<OvelaCamera>();
        app->setMainWindow(window.get());
        EXPECT_EQ(window->refusedHotkeys(), 0);
        window.reset();
        // The application goes after its window, and before the next round builds another one,
        // since Qt allows one at a time.
        app.reset();
    }

    // A file that an earlier build wrote under Chinese reads as unassigned.
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    // Written by hand, with key and modifier 0, to have the translated word in the file without
    // any dialog.
    settings.setValue(QStringLiteral("hot_key_show_main_window/text"), QString::fromUtf8("\u65e0"));
    settings.setValue(QStringLiteral("hot_key_show_main_window/key"), 0);
    settings.setValue(QStringLiteral("hot_key_show_main_window/modifier"), 0);
    settings.sync();
    SettingConfig::instance().reloadHotkeys();
    startShell();
    EXPECT_EQ(window->refusedHotkeys(), 0);
}

TEST_F(HotkeySectionTest, RestoreReleasesAllNineAndClosingWritesThemUnassigned)
{
    storeNineKeys();
    startShell();
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, true);
    // Opening the section must leave the keys held; otherwise the check after the restore would
    // pass without the button having done anything.
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index)
        ASSERT_FALSE(freeForOthers(index, kCtrlAlt, '1' + index)) << "held again after opening: " << index;
    // The button clears all nine keys, including the seven that have no box in the dialog.
    QTest::mouseClick(dialog->btn_restore_hotkey, Qt::LeftButton);
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index)
        EXPECT_TRUE(freeForOthers(index, kCtrlAlt, '1' + index)) << index;
    EXPECT_EQ(dialog->leWindowOut->text(), QStringLiteral("None"));
    EXPECT_EQ(dialog->lbMinState->text(), QStringLiteral("OK"));
    closeDialog(dialog);
    // Closing has to write the unassigned state for each index, or the old keys would return at
    // the next start.
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index) {
        const QString group = SettingConfig::instance().hotkeyName(index);
        EXPECT_EQ(storedValue(group + QStringLiteral("/text")).toString(), QStringLiteral("None"));
        EXPECT_EQ(storedValue(group + QStringLiteral("/key")).toInt(), 0);
        EXPECT_EQ(storedValue(group + QStringLiteral("/modifier")).toInt(), 0);
    }
}

TEST_F(HotkeySectionTest, EnableSwitchActsAtOnceAndIsStoredOnClosing)
{
    startShell();
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, true);
    ASSERT_TRUE(dialog->chkUseKey->isChecked());
    dialog->chkUseKey->setChecked(false);
    // Works at once in the application and locks both boxes, while the file has no entry until the
    // dialog closes.
    EXPECT_FALSE(app->hotkeysEnabled());
    EXPECT_FALSE(dialog->leWindowOut->isEnabled());
    EXPECT_FALSE(dialog->leWindowMin->isEnabled());
    EXPECT_FALSE(storedValue(QStringLiteral("apply_global_hotkey/apply_global_hotkey_value")).isValid());
    dialog->chkUseKey->setChecked(true);
    EXPECT_TRUE(app->hotkeysEnabled());
    EXPECT_TRUE(dialog->leWindowOut->isEnabled());
    // Left switched off, the opposite of the state it opened with, so that the stored value must
    // come from this change.
    dialog->chkUseKey->setChecked(false);
    closeDialog(dialog);
    EXPECT_EQ(storedValue(QStringLiteral("apply_global_hotkey/apply_global_hotkey_value")), QVariant(false));
}

TEST_F(HotkeySectionTest, LiveModeShowsNoKeysButKeepsThemHeld)
{
    storeNineKeys();
    startShell();
    // Set after the shell has started, so the keys were registered in the normal way and the mode
    // only affects what the dialog shows.
    SettingConfig::instance().main_mode = 2;
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    EXPECT_TRUE(dialog->leWindowOut->text().isEmpty());
    EXPECT_TRUE(dialog->leWindowMin->text().isEmpty());
    // The empty boxes must not be taken for cleared keys: opening the dialog in this mode may
    // release none of the nine.
    for (int index = 0; index < SettingConfig::kHotkeyCount; ++index)
        EXPECT_FALSE(freeForOthers(index, kCtrlAlt, '1' + index)) << index;
    closeDialog(dialog);
}

TEST_F(HotkeySectionTest, WithoutAMainScreenAConfirmedLanguageChangeQuitsThroughTheShell)
{
    startShell();
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, true);
    EXPECT_EQ(dialog->treeWidget_nav->currentItem()->type(), 1) << "on the Hotkey section";
    // The dialog already open is used again and moved to another section; the types 1 and 2 of the
    // navigation items tell the sections apart.
    EXPECT_EQ(SetupScreens::openVoice(nullptr), dialog);
    EXPECT_EQ(dialog->treeWidget_nav->currentItem()->type(), 2);

    // Without the main screen's tip box the kit's message box asks.
    ASSERT_TRUE(window->trayIcon()->isVisible());
    // The call returns while the question is still open, so the test can find the box among the
    // dialog's children and answer it.
    dialog->cbxLanguage->setCurrentIndex(1);
    auto* box = dialog->findChild<QMessageBox*>();
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->isVisible(); }, 30000));
    saveScreenshot(box, "settings-language-question");
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    // The language is in the file as soon as the question is confirmed, without closing the
    // dialog, so the next start finds it.
    EXPECT_EQ(storedValue(QStringLiteral("language/type")).toInt(), 1);
    // The shell's quit command runs: it hides the tray icon first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->trayIcon()->isVisible(); }, 10000));
}
