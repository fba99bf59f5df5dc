#include "app/settings/SettingConfig.h"
#include "app/shell/OvelaCameraApp.h"
#include "app/shell/ShellScreens.h"
#include "ui/mainscreen/CamerBasalWidget.h"
#include "ui/mainscreen/InlineWebWidget.h"
#include "ui/mainscreen/MainScreenHooks.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/setup/AutoStartEntry.h"
#include "ui/setup/OvelaSetup.h"
#include "ui/setup/SetupHost.h"
#include "ui/setup/SetupRules.h"
#include "ui/setup/SetupScreens.h"
#include "ui/setup/soundsetupwidget.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVLineEdit.h"
#include "widgets/OVRadioButton.h"
#include "widgets/TitleBar.h"

#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/ScreenTexts.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/setup/SetupTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <sys/mman.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

// A Qt application refers to argc and argv for as long as it lives, so these have static storage
// and not a stack frame. The program name is a char array because argv holds pointers to writable
// characters, which a string literal does not give.
int g_argc = 1;
char g_program[] = "setup-dialog-test";
char* g_argv[] = {g_program, nullptr};

// Members are built in the order they are declared, before SetUp runs, and destroyed in reverse
// after TearDown. So env is there before the engine and the application and outlives both, and the
// dialog can be deleted in TearDown while all three still exist.
class SettingsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        freshSettings();
        SetupEngine::setCurrent(&engine);
        // The dialog asks for its question box here. The box is kept in tip, so a case answers by
        // emitting eIsAgree on it instead of clicking. The box is also the context object of the
        // connection, so a late answer cannot run once the box is deleted.
        SetupHost::instance().makeConfirmTip = [this](QWidget* parent, std::function<void(bool)> answer) {
            tip = new TestConfirmTip(parent);
            QObject::connect(tip, &TestConfirmTip::eIsAgree, tip, std::move(answer));
            return tip.data();
        };
        // Goes with the factory above: the static_cast holds only while every box shown is a
        // TestConfirmTip. Replace the two hooks together, as registerMainScreenHooks must for the
        // cases that use the real tip box.
        SetupHost::instance().setTipTexts
            = [](QWidget* shown, const QString& a, const QString& b, const QString& c, bool) {
                  static_cast<TestConfirmTip*>(shown)->texts = QStringList {a, b, c};
              };
    }
    void TearDown() override
    {
        // A dialog a case left open goes with its application, not into the
        // next case's.
        delete SetupScreens::current();
        // Comes after the dialog is deleted, so the dialog's destructor still finds an engine and
        // the hooks it was opened with.
        SetupEngine::setCurrent(nullptr);
        // SetupHost is one shared object that outlives the fixture, and its hook captures this.
        // Assigning a new one drops the captured pointer before the fixture goes.
        SetupHost::instance() = SetupHost();
    }

    TempXdgEnv env;
    RecordingEngine engine;
    ProgramApp app {g_argc, g_argv};
    // Becomes null by itself when the box is deleted, so ASSERT_TRUE(tip) means a box was made and
    // still exists.
    QPointer<TestConfirmTip> tip;
};

} // namespace

TEST_F(SettingsDialogTest, OpeningAndClosingRewritesOnlyWhatClosingAlwaysWrites)
{
    // Starts away from 0, so that the 0 expected at the end proves closing wrote the position and
    // did not merely leave it.
    app.logoPosition = 2;
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(SetupScreens::openSettings(nullptr, false), dialog) << "one dialog at a time";
    saveScreenshot(dialog, "settings-basic");
    // Attached before closing, because the signal is sent while the dialog goes away and a later
    // spy would miss it.
    QSignalSpy toBeDeleted(dialog, &OvelaSetup::sglToBeDeleted);
    closeDialog(dialog);
    EXPECT_EQ(toBeDeleted.size(), 1);
    EXPECT_EQ(SetupScreens::current(), nullptr);

    // These two keys are written on closing even when nobody touched their controls. The keys in
    // the loop below are tested with isValid, since a stored false and a missing key would look
    // alike through toBool.
    EXPECT_EQ(storedValue("close_to_tray/close_to_tray_value"), QVariant(true));
    EXPECT_EQ(storedValue("record_format/format"), QVariant(true));
    for (const char* untouched : {"auto_run/auto_run_value", "hotkey_conflicted_warning/hotkey_conflicted_warning_value",
             "apply_global_hotkey/apply_global_hotkey_value", "hot_key_show_main_window/text"})
        EXPECT_FALSE(storedValue(untouched).isValid()) << untouched;
    EXPECT_EQ(app.logoPosition, 0);
    EXPECT_EQ(engine.logo, 0);
    EXPECT_FALSE(QFile::exists(AutoStartEntry::filePath(QCoreApplication::applicationName())));
}

// Opened again while another window of the program is in front of it, the
// dialog comes to the front with the keyboard, as a new one does.
TEST_F(SettingsDialogTest, OpeningAnOpenDialogBringsItToTheFront)
{
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 30000));
    QWidget screen;
    // 40 pixels larger than the dialog on each side, so the other window covers it whole. It must
    // be seen active first, or the dialog being active at the end would prove nothing.
    screen.setGeometry(dialog->geometry().adjusted(-40, -40, 40, 40));
    screen.show();
    screen.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.isActiveWindow(); }, 30000));
    // The second call returns the same dialog and must also activate it; the wait is there because
    // the window system grants activation later.
    EXPECT_EQ(SetupScreens::openSettings(nullptr, false), dialog);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->isActiveWindow(); }, 30000));
    closeDialog(dialog);
}

TEST_F(SettingsDialogTest, ChoicesAreStoredWhenTheDialogCloses)
{
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    // Each choice is the opposite of what an untouched dialog stores on closing: closing directly
    // is close_to_tray false, MP4 is record_format false. A value read as false afterwards
    // therefore comes from these lines and not from the defaults.
    dialog->radioBtnCloseDirectly->setChecked(true);
    dialog->radioBtnMp4->setChecked(true);
    dialog->chkKeyConflict->setChecked(false);
    // As the folder dialogs leave them.
    dialog->imagelineEdit->setText(QStringLiteral("/home/u/Photos"));
    dialog->videolineEdit->setText(QStringLiteral("/home/u/Videos"));
    EXPECT_FALSE(storedValue("hotkey_conflicted_warning/hotkey_conflicted_warning_value").isValid())
        << "a check box before closing";
    closeDialog(dialog);
    EXPECT_EQ(storedValue("close_to_tray/close_to_tray_value"), QVariant(false));
    EXPECT_EQ(storedValue("record_format/format"), QVariant(false));
    EXPECT_EQ(storedValue("hotkey_conflicted_warning/hotkey_conflicted_warning_value"), QVariant(false));
    EXPECT_EQ(storedValue("DefaultPic/SavePath").toString(), QStringLiteral("/home/u/Photos"));
    EXPECT_EQ(storedValue("DefaultVideo/SavePath").toString(), QStringLiteral("/home/u/Videos"));

    // The next dialog reads them again.
    dialog = SetupScreens::openSettings(nullptr, false);
    EXPECT_TRUE(dialog->radioBtnCloseDirectly->isChecked());
    EXPECT_TRUE(dialog->radioBtnMp4->isChecked());
    EXPECT_FALSE(dialog->chkKeyConflict->isChecked());
    closeDialog(dialog);
}

// The folders, the recording format and the close choice are in the settings
// file as soon as they are chosen: a program ended while the dialog is still
// open keeps them. Showing the stored values stores nothing.
TEST_F(SettingsDialogTest, GeneralChoicesAreStoredAsTheyAreMade)
{
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    for (const char* key : {"record_format/format", "close_to_tray/close_to_tray_value", "DefaultVideo/SavePath"})
        EXPECT_FALSE(storedValue(key).isValid()) << key;
    dialog->radioBtnMp4->click();
    EXPECT_EQ(storedValue("record_format/format"), QVariant(false));
    dialog->radioBtnCloseDirectly->click();
    EXPECT_EQ(storedValue("close_to_tray/close_to_tray_value"), QVariant(false));

    // The folder, answered in the folder dialog as a user answers it: the
    // folder typed into its name box, then Choose. A box the dialog raises
    // is closed and named; the dialog is answered until it is gone.
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    QStringList boxes;
    // Must exist before the button is clicked. click() runs the button's slot at once, and the
    // folder dialog holds the test inside that call until something answers it.
    ModalAnswer answer([&](QWidget* window) {
        if (auto* box = qobject_cast<QMessageBox*>(window)) {
            boxes << box->text();
            // Closes the box without a choice; its text is kept so that the failure message can
            // say what the folder dialog objected to.
            box->done(0);
            return;
        }
        // fileNameEdit is the object name Qt gives the name box of its own file dialog. Any window
        // without it is left alone.
        auto* folders = qobject_cast<QFileDialog*>(window);
        auto* name = folders ? folders->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name)
            return;
        name->setText(chosen.path());
        // accept is protected in QFileDialog but public in QDialog, hence the cast. The call is
        // virtual, so the file dialog's own accept still runs, with its check of the typed folder.
        static_cast<QDialog*>(folders)->accept(); // as its Choose button does
    });
    dialog->videoselectbtn->click();
    // Without this the checks below could pass for a folder dialog that never appeared.
    ASSERT_GT(answer.answers(), 0);
    EXPECT_EQ(answer.unanswered(), QStringList()) << "the folder dialog refused the typed folder";
    EXPECT_EQ(boxes, QStringList()) << "boxes the folder dialog raised";
    EXPECT_EQ(dialog->videolineEdit->text(), chosen.path());
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedValue("DefaultVideo/SavePath").toString() == chosen.path(); }, 30000))
        << storedValue("DefaultVideo/SavePath").toString().toStdString();
    closeDialog(dialog);
    EXPECT_EQ(storedValue("record_format/format"), QVariant(false));
    EXPECT_EQ(storedValue("DefaultVideo/SavePath").toString(), chosen.path());
}

// The entry is there while the box is ticked: written or removed, and the
// choice stored, as the box changes, before the dialog closes; the desktop
// lists it under the product's name.
TEST_F(SettingsDialogTest, AutoStartEntryFollowsTheCheckBoxAsItChanges)
{
    const QString entry = AutoStartEntry::filePath(QCoreApplication::applicationName());
    ASSERT_TRUE(entry.endsWith(QStringLiteral("/autostart/OvelaCamera.desktop"))) << entry.toStdString();
    struct Round {
        std::vector<bool> clicks; // the check box's states, in order
        bool fileAfter;
    };
    // The rounds build on one another, since the settings and the entry file carry over from
    // dialog to dialog. Round two starts with the entry round one wrote and must remove it; round
    // three starts and ends without it but has it in between; round four begins by asking for the
    // state round three left. Changing the order changes what is tested.
    const Round rounds[] = {{{true}, true}, {{false}, false}, {{true, false}, false}, {{false, true}, true}};
    for (const Round& round : rounds) {
        OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
        for (bool state : round.clicks) {
            dialog->checkBox_autoRun->setChecked(state);
            // Checked after every single change and not only at the end: in {true, false} the file
            // must appear and then go while the same dialog stays open.
            EXPECT_EQ(QFile::exists(entry), state) << "while the dialog is open";
            EXPECT_EQ(storedValue("auto_run/auto_run_value").toBool(), state);
        }
        closeDialog(dialog);
        ASSERT_EQ(QFile::exists(entry), round.fileAfter);
        EXPECT_EQ(storedValue("auto_run/auto_run_value").toBool(), round.fileAfter);
        if (round.fileAfter) {
            const std::string text = readWholeFile(entry.toStdString());
            // The path is quoted so that one with spaces stays a single word in the Exec line. The
            // line breaks at both ends make the search match the whole line, so an extra argument
            // would fail it.
            const std::string exec = "\nExec=\"" + QCoreApplication::applicationFilePath().toStdString() + "\"\n";
            EXPECT_NE(text.find(exec), std::string::npos) << text;
            EXPECT_NE(text.find("\nName=Vantiro\n"), std::string::npos) << text;
        }
    }
}

TEST_F(SettingsDialogTest, FrameRateReachesTheSourcesAndTheFileAtOnce)
{
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    EXPECT_TRUE(engine.frameRates.empty()) << "filling the list applies nothing";
    dialog->cbxFramerate->setCurrentIndex(1);
    // The engine gets the rate itself while the file keeps the list index: choosing index 1 sends
    // 30 and stores 1, choosing index 0 sends 15 and stores 0. The engine's list grows with each
    // call, so {30, 15} also shows one call for each change.
    EXPECT_EQ(engine.frameRates, std::vector<int>({30}));
    EXPECT_EQ(storedValue("frameRate/type").toInt(), 1);
    dialog->cbxFramerate->setCurrentIndex(0);
    EXPECT_EQ(engine.frameRates, std::vector<int>({30, 15}));
    EXPECT_EQ(storedValue("frameRate/type").toInt(), 0);
    closeDialog(dialog);
}

TEST_F(SettingsDialogTest, TheWheelScrollsThePagePastItsBoxesAndTurnsAFocusedBox)
{
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    dialog->activateWindow();
    // Keyboard focus is given only inside the active window, so the focused part of this case
    // depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog, 30000));
    QScrollBar* bar = dialog->scrollArea->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    OVComboBox* rate = dialog->cbxFramerate;
    const int rateBefore = rate->currentIndex();
    // A second connection to the X server, used to move the real pointer. Events made this way
    // pass through the server and Qt's usual delivery, which picks the widget that gets the wheel;
    // an event sent straight to the box would skip that choice.
    Display* hand = XOpenDisplay(nullptr);
    ASSERT_NE(hand, nullptr);
    // X reports a wheel as mouse buttons, 4 for up and 5 for down, and one notch is a press and a
    // release. XSync returns only after the server has handled both, so no notch is left waiting
    // in the connection's buffer.
    const auto notch = [&](unsigned button) {
        XTestFakeButtonEvent(hand, button, True, CurrentTime);
        XTestFakeButtonEvent(hand, button, False, CurrentTime);
        XSync(hand, False);
    };
    const QPoint over = rate->mapToGlobal(rate->rect().center());
    // The -1 means the screen the pointer is on already.
    XTestFakeMotionEvent(hand, -1, over.x(), over.y(), CurrentTime);
    XSync(hand, False);
    // The notch goes to whatever lies under the pointer, so the box must have seen the pointer
    // arrive before the wheel turns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rate->underMouse(); }, 30000));

    // Down over the unfocused box: the page moves and no box changes.
    notch(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 30000));
    EXPECT_EQ(rate->currentIndex(), rateBefore);
    // A box that took the notch would have sent a rate to the engine, so an empty list confirms
    // the unchanged index. The language box is checked too, because a change there would raise a
    // question.
    EXPECT_TRUE(engine.frameRates.empty());
    EXPECT_EQ(dialog->cbxLanguage->currentIndex(), SettingConfig::instance().language());

    // A focused box takes the wheel.
    bar->setValue(0);
    rate->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rate->hasFocus() && rate->underMouse(); }, 30000));
    // Turns in the direction that has an entry left: from index 0 down to 1, from a later index up
    // by one. Turning up from 0 would change nothing and the wait would run out.
    notch(rateBefore == 0 ? 5 : 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rate->currentIndex() != rateBefore; }, 30000));
    EXPECT_EQ(engine.frameRates.size(), 1u);
    XCloseDisplay(hand);
    closeDialog(dialog);
}

TEST_F(SettingsDialogTest, LanguageChangeAsksThenStoresAndQuits)
{
    TestParentScreen screen;
    QSignalSpy quits(&screen, &TestParentScreen::eLanguageChgClose);
    // Takes the place of the hook that tells the opening window to quit. It returns true only for
    // the window this case opened the dialog from, so a wrong opener emits nothing and the quit
    // count stays at 0.
    SetupHost::instance().passLanguageChange = [&screen](QWidget* opener) {
        if (opener != &screen)
            return false;
        emit screen.eLanguageChgClose();
        return true;
    };
    OvelaSetup* dialog = SetupScreens::openSettings(&screen, false);
    dialog->cbxLanguage->setCurrentIndex(1);
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    // It says that OK closes the program, and what then.
    EXPECT_EQ(tip->texts,
        QStringList({QString(), QStringLiteral("OK closes the program to change the language."),
            QStringLiteral("Start it again to see it in the new language.")}));

    // Refusing puts the list back to index 0, which is itself an index change and could raise the
    // question again. A second box would be a new object in tip, so comparing with the first one
    // shows that none was made.
    QPointer<TestConfirmTip> first = tip;
    emit tip->eIsAgree(false);
    EXPECT_EQ(dialog->cbxLanguage->currentIndex(), 0) << "back to the language in use";
    EXPECT_EQ(tip, first) << "no second question";
    EXPECT_FALSE(storedValue("language/type").isValid());
    EXPECT_EQ(quits.size(), 0);

    // The same choice again, this time agreed to: index 1 is stored and the opener's signal is
    // sent exactly once.
    dialog->cbxLanguage->setCurrentIndex(1);
    emit tip->eIsAgree(true);
    EXPECT_EQ(storedValue("language/type").toInt(), 1);
    EXPECT_EQ(quits.size(), 1);
    closeDialog(dialog);
}

TEST_F(SettingsDialogTest, NavigationAndScrollingFollowEachOther)
{
    OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
    QScrollBar* bar = dialog->scrollArea->verticalScrollBar();
    // The bar reaches exactly as far as the panel is taller than the visible part. The positions
    // below rest on this.
    EXPECT_EQ(bar->maximum(), SetupRules::kPanelHeight - dialog->scrollArea->viewport()->height());
    const auto current = [dialog] { return dialog->treeWidget_nav->currentItem()->type(); };
    struct Case {
        int scroll;
        int section;
    };
    // Checks both sides of each border: 455 is still section 0 and 456 is section 1, 625 still 1
    // and 626 already 2. Section 3 is checked at the bar's end. Returning to 0 last is a real
    // move, as setting an unchanged value would send no signal.
    for (const Case c :
        {Case {455, 0}, Case {456, 1}, Case {625, 1}, Case {626, 2}, Case {bar->maximum(), 3}, Case {0, 0}}) {
        bar->setValue(c.scroll);
        EXPECT_EQ(current(), c.section) << "scroll " << c.scroll;
    }
    for (int section = 0; section < 4; ++section) {
        QTreeWidgetItem* item = dialog->navItems[section];
        EXPECT_EQ(dialog->treeWidget_nav->visualItemRect(item).height(), 40);
        // An item view gets its mouse events on the viewport, and visualItemRect is in the
        // viewport's coordinates, so both must be used together.
        QTest::mouseClick(dialog->treeWidget_nav->viewport(), Qt::LeftButton, {},
            dialog->treeWidget_nav->visualItemRect(item).center());
        EXPECT_EQ(current(), section);
        // The landing positions are the borders tested above, so the scroll that a click causes
        // selects the clicked section again. Clicking section 1 scrolls to 456, which counts as
        // section 1; one pixel less would select section 0.
        EXPECT_EQ(bar->value(), std::vector<int>({0, 456, 626, bar->maximum()})[section]);
    }
    dialog->selectSettingItem(QStringLiteral("Nowhere"));
    // 3 is what the last click of the loop left selected.
    EXPECT_EQ(current(), 3) << "an unknown text changes nothing";
    dialog->selectSettingItem(QStringLiteral("Hotkey"));
    EXPECT_EQ(current(), 1);
    // The Hotkey heading stands near the top, and no row is cut in half at
    // the top edge (the Change Name row above it is out of sight whole).
    const auto headingTop = [dialog](const char* name) {
        // The position is measured in the visible part, so it falls below 0 once the heading has
        // scrolled out. A heading that is not found gives -1 as well, and fails the same check for
        // 0 or more.
        const auto* heading = dialog->scrollArea->widget()->findChild<QLabel*>(QLatin1String(name));
        return heading ? heading->mapTo(dialog->scrollArea->viewport(), QPoint(0, 0)).y() : -1;
    };
    // Names the widgets lying across the top edge, so that a failure shows which row was cut.
    const auto cutAtTheTop = [dialog] {
        QStringList cut;
        const QWidget* panel = dialog->scrollArea->widget();
        for (const QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int top = w->mapTo(dialog->scrollArea->viewport(), QPoint(0, 0)).y();
            // Cut means starting above the edge and ending below it. A row 30 high at -10 ends at
            // 20 and is cut; at -30 it ends at 0 and is wholly out of sight. Hidden widgets and
            // those at most 2 pixels high do not count.
            if (w->isVisibleTo(panel) && w->height() > 2 && top < 0 && top + w->height() > 0)
                cut << w->objectName();
        }
        return cut;
    };
    EXPECT_GE(headingTop("lab_hotkey"), 0);
    EXPECT_LE(headingTop("lab_hotkey"), 20);
    EXPECT_EQ(cutAtTheTop(), QStringList());
    // So do the Voice and Language links.
    struct Landing {
        int section;
        const char* heading;
    };
    for (const Landing landing : {Landing {SetupRules::Voice, "soundlabel"}, Landing {SetupRules::Language, "languagelabel"}}) {
        SCOPED_TRACE(landing.heading);
        QTreeWidgetItem* item = dialog->navItems[landing.section];
        QTest::mouseClick(dialog->treeWidget_nav->viewport(), Qt::LeftButton, {},
            dialog->treeWidget_nav->visualItemRect(item).center());
        EXPECT_GE(headingTop(landing.heading), 0);
        EXPECT_LE(headingTop(landing.heading), 20);
        EXPECT_EQ(cutAtTheTop(), QStringList());
        EXPECT_EQ(current(), landing.section);
    }
    bar->setValue(0);
    // Unscrolled, the first heading stands 20 pixels down, which is also the lowest the other
    // headings may land.
    EXPECT_EQ(headingTop("rulelabel"), 20);
    dialog->selectSettingItem(QStringLiteral("Hotkey"));
    saveScreenshot(dialog, "settings-hotkey");
    dialog->showVoicePage();
    EXPECT_EQ(bar->value(), SetupRules::kVoiceScroll);
    EXPECT_EQ(cutAtTheTop(), QStringList());
    EXPECT_EQ(current(), 2);
    saveScreenshot(dialog, "settings-voice");
    bar->setValue(bar->maximum());
    saveScreenshot(dialog, "settings-language");
    closeDialog(dialog);
}

// The Hotkey section's Default button is blue as the page's other buttons
// (Adjust below it), in English as in Chinese.
TEST_F(SettingsDialogTest, TheDefaultButtonLooksAsThePagesOtherButtonsInBothLanguages)
{
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language);
        // Language and texts are set before the dialog is opened, so that it is built in the
        // language under test.
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
        // selectSettingItem goes by the shown text, so the item's own text is passed; a fixed
        // English word would find nothing where the item reads otherwise.
        dialog->selectSettingItem(dialog->navItems[SetupRules::Hotkey]->text(0));
        // Samples one pixel 6 in from the left edge at half height, to read the button's fill and
        // not its caption. grab draws the widget itself, so a window lying over it does not
        // matter.
        const auto colour
            = [](QWidget* button) { return button->grab().toImage().pixelColor(6, button->height() / 2); };
        const QColor restore = colour(dialog->btn_restore_hotkey), adjust = colour(dialog->soungsettbn);
        EXPECT_LT(std::abs(restore.hue() - adjust.hue()), 12) << restore.name().toStdString();
        // Needed beside the hue check: QColor gives every grey the hue -1, so two grey buttons
        // would agree in hue. A saturation above 100 of 255 rules that out.
        EXPECT_GT(restore.saturation(), 100) << restore.name().toStdString();
        saveScreenshot(dialog, language == 1 ? "settings-hotkey-english" : "settings-hotkey-chinese");
        closeDialog(dialog);
    }
    SettingConfig::instance().setLanguage(1);
}

TEST_F(SettingsDialogTest, CameraNameIsReadCutAndDefaulted)
{
    const QString nameFile = OvelaSetup::cameraNameFile();
    // The folder may not exist in a fresh environment, and writing the name file does not create
    // it by itself.
    QDir().mkpath(QFileInfo(nameFile).path());
    struct Case {
        std::string file;
        QString shown;
    };
    // An empty file text stands for no file at all. A missing file and an empty name both show the
    // default, a usual name is shown as it is, and one of 70 characters is cut to its first 63.
    const Case cases[] = {
        {"", QStringLiteral("Vantiro")},
        {"[filtername]\nname=\n", QStringLiteral("Vantiro")},
        {"[filtername]\nname=Studio Cam\n", QStringLiteral("Studio Cam")},
        {"[filtername]\nname=" + std::string(70, 'x') + "\n", QString(63, QLatin1Char('x'))},
    };
    for (const Case& c : cases) {
        if (c.file.empty())
            QFile::remove(nameFile);
        else
            writeWholeFile(nameFile.toStdString(), c.file);
        OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
        EXPECT_EQ(dialog->lePlatformName->text(), c.shown);
        closeDialog(dialog);
    }
}

// The reset tool beside the test program is a wrapper that logs each start
// and then runs the real tool of the build.
TEST_F(SettingsDialogTest, RenamingRunsTheResetToolOnceAndOnlyTheNewNameIsListed)
{
    // The process id keeps two runs at the same time from sharing one memory segment. The name is
    // put in the environment because the programs started below inherit it from there.
    const std::string shm = "vantiro-setuptest-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", shm.c_str(), 1);
    const std::string log = env.root() + "/pyloner.log";
    setenv("VANTIRO_TEST_PYLONER_LOG", log.c_str(), 1);
    const std::string versionDir = VANTIRO_VERSION_DIR;
    std::string out;
    // Registering comes first, so that the probe has a camera to list. The default name listed
    // here is the starting point that the renaming must replace.
    ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}, &out), 0) << out;
    ASSERT_EQ(ChildProcess::run(versionDir + "/vcam-probe", {"--list"}, &out), 0);
    ASSERT_EQ(out, "Vantiro\n");

    // Shell characters, and a dash first that an option parser would take
    // for an option: each name arrives whole as the one name.
    for (const QString& name : {QStringLiteral("Studio \"Cam\" $(x) 2"), QStringLiteral("-Cam")}) {
        SCOPED_TRACE(name.toStdString());
        // Both files of the previous round must go. An old .done file would end the wait below at
        // once, before this round's tool has run.
        QFile::remove(QString::fromStdString(log));
        QFile::remove(QString::fromStdString(log + ".done"));
        OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
        dialog->lePlatformName->setText(name);
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->texts.value(0), QStringLiteral("Please close platfrom"));
        // Refused first, then agreed to. The log is compared whole, so a start after the refusal
        // would show up in it beside the one expected.
        emit tip->eIsAgree(false);
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
        emit tip->eIsAgree(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(QString::fromStdString(log + ".done")); }, 30000));
        // The log has one argument to a line, in brackets. For -Cam it reads [--] and then [-Cam]:
        // the -- ends the options, so the name is taken as a name. The quotes and $(x) of the
        // other name arrive unchanged, so no shell has read them.
        EXPECT_EQ(readWholeFile(log), "[--]\n[" + name.toStdString() + "]\n") << "one start, the name after --";
        EXPECT_EQ(readWholeFile(log + ".done"), "0\n");
        EXPECT_EQ(dialog->lePlatformName->text(), name);
        // Asks a separate process, so the name is seen as another program would see it. Comparing
        // the whole output also shows that the old name is no longer listed.
        ASSERT_EQ(ChildProcess::run(versionDir + "/vcam-probe", {"--list"}, &out), 0);
        EXPECT_EQ(out, name.toStdString() + "\n");
        closeDialog(dialog);
    }
    // A shared memory segment stays until it is unlinked, even after its programs have ended.
    // POSIX names begin with a slash, which the variable's value leaves out.
    shm_unlink(("/" + shm).c_str());
}

TEST_F(SettingsDialogTest, MainScreenOpensTheDialogAndAsksWithItsTipBox)
{
    // Runs after SetUp and so replaces the fixture's hooks: the question now comes in the real
    // MessageTipWidget, tip stays null, and the box is looked up among the dialog's children.
    registerMainScreenHooks();
    CamerBasalWidget screen;
    QSignalSpy quits(&screen, &CamerBasalWidget::eLanguageChgClose);
    ShellScreens::instance().openSettings(&screen, true);
    OvelaSetup* dialog = SetupScreens::current();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), &screen);
    EXPECT_EQ(dialog->treeWidget_nav->currentItem()->type(), 1) << "on the Hotkey section";
    // Reuses the open dialog and only moves it, from the Hotkey section to section 2.
    ShellScreens::instance().openVoice(&screen);
    EXPECT_EQ(SetupScreens::current(), dialog) << "one dialog at a time";
    EXPECT_EQ(dialog->treeWidget_nav->currentItem()->type(), 2);

    dialog->cbxLanguage->setCurrentIndex(1);
    auto* tipBox = dialog->findChild<MessageTipWidget*>();
    ASSERT_TRUE(tipBox);
    EXPECT_TRUE(tipBox->isVisible());
    EXPECT_EQ(tipBox->text(1), QStringLiteral("OK closes the program to change the language."));
    EXPECT_EQ(tipBox->text(2), QStringLiteral("Start it again to see it in the new language."));
    saveScreenshot(tipBox, "settings-language-tip");
    QTest::mouseClick(tipBox->okButton(), Qt::LeftButton);
    EXPECT_EQ(storedValue("language/type").toInt(), 1);
    EXPECT_EQ(quits.size(), 1);
    closeDialog(dialog);
    // TearDown resets SetupHost but not ShellScreens, so a case that registers the main screen's
    // hooks clears them itself.
    ShellScreens::instance() = ShellScreens();
}

// The Voice entry of the main screen's menu opens a new dialog on its Voice
// section with Voice highlighted, once the dialog has its size too.
TEST_F(SettingsDialogTest, TheVoiceEntryOpensANewDialogOnItsVoiceSection)
{
    registerMainScreenHooks();
    CamerBasalWidget screen;
    screen.show();
    ShellScreens::instance().openVoice(&screen);
    OvelaSetup* dialog = SetupScreens::current();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
    QScrollBar* bar = dialog->scrollArea->verticalScrollBar();
    // Before the dialog has its size the bar's maximum is 0, and a scroll position set then is cut
    // to 0. Waiting for a real range shows whether the Voice position survives the layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0; }, 30000));
    // Lets what was queued while the dialog took its size run before the position is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), SetupRules::kVoiceScroll);
    EXPECT_EQ(dialog->treeWidget_nav->currentItem()->type(), 2);
    saveScreenshot(dialog, "settings-opened-on-voice");
    closeDialog(dialog);
    ShellScreens::instance() = ShellScreens();
}

TEST_F(SettingsDialogTest, MainScreenShowsItsPagesInWebWindows)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Reply page;
    page.body = "<html><body><p>Tell us what you think</p></body></html>";
    server.route("/vantiro/advise", page);
    page.body = "<html><body><p>Service desk</p></body></html>";
    server.route("/arouse", page);
    {
        // The block ends the life of the QSettings object, whose destructor writes the file, so
        // the addresses are on disk before the screen is made. Only the server's base address is
        // stored; the program adds the path of each page.
        QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
        const QString address = QString::fromStdString(server.url(""));
        settings.setValue(QStringLiteral("service_address/feedback_server"), address);
        settings.setValue(QStringLiteral("service_address/main_server"), address);
    }
    CamerBasalWidget screen;
    screen.show();
    screen.onCallbackWidget();
    InlineWebWidget* feedback = screen.feedbackWindow();
    ASSERT_TRUE(feedback);
    ASSERT_TRUE(feedback->hostLoaded()) << WebBaseWidget::hostLibraryPath().toStdString();
    EXPECT_TRUE(feedback->isVisible());
    EXPECT_EQ(feedback->size(), QSize(682, 553));
    EXPECT_EQ(feedback->windowTitle(), QStringLiteral("Feedback"));
    auto* browser = feedback->findChild<QTextBrowser*>();
    ASSERT_TRUE(browser);
    // The page arrives over HTTP after the window is already shown, so its text has to be waited
    // for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return browser->toPlainText().contains(QStringLiteral("Tell us what you think")); }, 10000))
        << browser->toPlainText().toStdString();
    saveScreenshot(feedback, "feedback-page");
    screen.onCallbackWidget();
    EXPECT_EQ(screen.feedbackWindow(), feedback) << "one window a page";

    screen.onOnlineServe();
    InlineWebWidget* service = screen.onlineServiceWindow();
    ASSERT_TRUE(service);
    // The second window is placed 32 pixels left of the first and 32 below: with the first at
    // (400, 200) it stands at (368, 232).
    EXPECT_EQ(service->pos(), feedback->pos() + QPoint(-32, 32)) << "beside the other page";

    // Closing clears feedbackWindow at once, while the widget itself may be deleted later. The
    // QPointer turns null when that happens, and only then is the page opened again, so the window
    // found is a new one.
    QPointer<InlineWebWidget> closed(feedback);
    QTest::mouseClick(feedback->titleBar()->closeButton(), Qt::LeftButton);
    EXPECT_EQ(screen.feedbackWindow(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !closed; }, 30000));
    screen.onCallbackWidget();
    EXPECT_NE(screen.feedbackWindow(), nullptr) << "a fresh window";
}

// A page without end is cut at its limit; the window says so in the user's
// language, across the whole place of the page, also once a page link has
// grown the window.
TEST_F(SettingsDialogTest, APageWithoutEndIsSaidToBeTooLargeInTheUsersLanguage)
{
    LoopbackHttpServer server;
    server.routeEndless("/endless");
    const QString url = QString::fromStdString(server.url("/endless"));
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        InlineWebWidget window(QStringLiteral("Feedback"), nullptr);
        window.show();
        ASSERT_TRUE(window.hostLoaded());
        // The command by which a page asks for a new size. It is handed to the callback before the
        // page is opened, so the message has to fill the grown window and not the first size.
        const QString grow = QStringLiteral("http://command/info/?cmd=resize&width=900&height=600");
        // The text is passed as a bare pointer into grow, which must stay alive during the call.
        // The last argument tells the static callback which window is meant.
        WebBaseWidget::hostCallback(1, reinterpret_cast<const char16_t*>(grow.utf16()), &window);
        window.openPage(url, QString(), QString(), false);
        QLabel* status = window.statusLabel();
        // The expected text is looked up with the same source string and context as the window's,
        // so one check serves both languages.
        const QString said = QCoreApplication::translate("InlineWebWidget", "The page is larger than %1 MB and is not shown.").arg(8);
        ASSERT_TRUE(QTest::qWaitFor([&] { return status->isVisible() && status->text().startsWith(said); }, 60000))
            << status->text().toStdString();
        // A page of 900 by 600 gives a window of 902 by 633: a border pixel on each side, 32
        // pixels above the page and 1 below. The message's rectangle takes the same amounts off
        // again and is 900 by 600 at (1, 32).
        EXPECT_EQ(window.size(), QSize(902, 633));
        EXPECT_EQ(status->geometry(), QRect(1, 32, window.width() - 2, window.height() - 33));
        EXPECT_EQ(ScreenTexts::cut(&window), QStringList());
        EXPECT_EQ(ScreenTexts::titleOffStrip(&window), QString());
        // The address and the title given as plain text above are the same in both languages, so
        // they are excused.
        EXPECT_EQ(ScreenTexts::otherLanguage(&window, language, {url, QStringLiteral("Feedback")}), QStringList());
        saveScreenshot(&window, language == 0 ? "page-too-large-chinese" : "page-too-large-english");
    }
}

// A page that cannot be reached: the window says so, then the address and
// the cause each on a line of its own, not run together.
TEST_F(SettingsDialogTest, APageThatCannotBeReachedShowsItsAddressAndTheCauseApart)
{
    // A port where nothing listens.
    const QString url = QStringLiteral("http://127.0.0.1:1/vantiro/advise");
    const ScreenTexts texts(1);
    ASSERT_TRUE(texts.loaded());
    InlineWebWidget window(QStringLiteral("Feedback"), nullptr);
    window.show();
    ASSERT_TRUE(window.hostLoaded());
    window.openPage(url, QString(), QString(), false);
    QLabel* status = window.statusLabel();
    const QString said = QStringLiteral("The page cannot be reached.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith(said); }, 60000))
        << status->text().toStdString();
    const QStringList lines = status->text().split(QLatin1Char('\n'));
    // Stops the case here if the count is wrong, since the lines below index into the list. The
    // four are the message, an empty line, the address and the cause; the cause need only be
    // there, as its wording is not fixed.
    ASSERT_EQ(lines.size(), 4) << status->text().toStdString();
    EXPECT_EQ(lines[1], QString());
    EXPECT_EQ(lines[2], url);
    EXPECT_FALSE(lines[3].isEmpty());
    saveScreenshot(&window, "page-not-reached-english");
}

// A user of either language reads every text of the dialog whole, in that
// language: nothing cut, nothing of the other language but names.
TEST_F(SettingsDialogTest, EveryTextShowsWholeInTheUsersLanguage)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        OvelaSetup* dialog = SetupScreens::openSettings(nullptr, false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
        EXPECT_EQ(ScreenTexts::cut(dialog), QStringList());
        EXPECT_EQ(ScreenTexts::titleOffStrip(dialog), QString());
        // The product's name and the recording formats' file patterns are names.
        EXPECT_EQ(ScreenTexts::otherLanguage(
                      dialog, language, {QStringLiteral("Vantiro"), QStringLiteral("*.flv"), QStringLiteral("*.mp4")}),
            QStringList());
        saveScreenshot(dialog, language == 0 ? "settings-dialog-chinese" : "settings-dialog-english");
        // Adjust opens the sound window, which is read in the same way but with no names excused.
        QTest::mouseClick(dialog->soungsettbn, Qt::LeftButton);
        ASSERT_NE(dialog->soundPage, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->soundPage.data(), 30000));
        EXPECT_EQ(ScreenTexts::cut(dialog->soundPage.data()), QStringList());
        EXPECT_EQ(ScreenTexts::titleOffStrip(dialog->soundPage.data()), QString());
        EXPECT_EQ(ScreenTexts::otherLanguage(dialog->soundPage.data(), language), QStringList());
        saveScreenshot(dialog->soundPage.data(), language == 0 ? "sound-page-chinese" : "sound-page-english");
        // The dialog must be gone before the next round: openSettings hands back a dialog that is
        // still open, and that one was built in the previous language.
        delete dialog;
    }
}

// The tray's and the main screen's Setting and Sound entries read, in each
// language, as what they open: Setting the settings window, Sound its sound
// section, whose Adjust opens the sound window of that same name.
TEST_F(SettingsDialogTest, TheMenusCallWhatTheyOpenByItsName)
{
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        // Opens on the Voice section, so the current navigation item is the one whose name is
        // compared below.
        OvelaSetup* dialog = SetupScreens::openVoice(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
        ASSERT_NE(dialog->treeWidget_nav->currentItem(), nullptr);
        QTest::mouseClick(dialog->soungsettbn, Qt::LeftButton);
        ASSERT_NE(dialog->soundPage, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->soundPage.data(), 30000));
        // Each menu has its own translation context, so the same word can be translated
        // differently in each. Both are compared with the window titles and the navigation text
        // that the user sees after choosing the entry.
        for (const char* menu : {"OvelaCamera", "CamerBasalWidget"}) {
            const QString setting = QCoreApplication::translate(menu, "Setting");
            const QString sound = QCoreApplication::translate(menu, "Voice");
            EXPECT_EQ(setting, dialog->windowTitle()) << menu;
            EXPECT_EQ(sound, dialog->treeWidget_nav->currentItem()->text(0)) << menu;
            EXPECT_EQ(sound, dialog->soundPage->windowTitle()) << menu;
        }
        EXPECT_EQ(ScreenTexts::cut(dialog->soundPage.data()), QStringList());
        saveScreenshot(dialog->soundPage.data(), language == 0 ? "sound-window-chinese" : "sound-window-english");
        delete dialog;
    }
}
