/*
 * Drives the live-effect window end to end on a real X display, with a fake sound engine in place
 * of playback. A test writes a small library and the settings into a temporary home, opens the
 * window on them, and then acts through button clicks, direct calls or a second X client that
 * types and moves the pointer. That input arrives through the event loop, so its results are
 * awaited with waitFor, while effects of direct calls are mostly checked at once. The fixture
 * shares one engine object with the window, which lets a test read what was played or stopped and
 * switch animation support off. Settings, language and library files have to be in place before
 * the window is built.
 */
#include "app/settings/SettingConfig.h"
#include "platform/netpull/HttpTools.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScreenTexts.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/livesound/CloseOwner.h"
#include "tests/ui/livesound/LiveSoundSupport.h"
#include "ui/livesound/OvSpecialTablewidget.h"
#include "ui/livesound/core/LiveLibrary.h"
#include "ui/livesound/generalSound.h"
#include "ui/livesound/generalanimation.h"
#include "ui/livesound/generalanimationPlay.h"
#include "ui/livesound/specialeffects.h"
#include "widgets/MenuButton.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVMessageBox.h"
#include "widgets/EmptyPageNotice.h"
#include "widgets/TitleBar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMovie>
#include <QRegularExpression>
#include <QTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QWindow>
#include <QStackedWidget>
#include <QStyle>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/XTestChord.h"

#include <filesystem>

namespace {

// Another client of the display that types and moves the pointer.
class Hand {
public:
    // A null name opens the display that the DISPLAY variable names. The connection is separate
    // from Qt's, so the events made on it come back to the window through the X server.
    Hand()
        : display(XOpenDisplay(nullptr))
    {
    }
    ~Hand()
    {
        // XOpenDisplay returns null when it fails, and XCloseDisplay must not be given null.
        if (display)
            XCloseDisplay(display);
    }
    void chord(const std::vector<unsigned long>& keysyms) { typeChord(display, keysyms); }
    // Locks or unlocks Num Lock whatever its present state, where typing the key would only toggle
    // it. The mask is looked up because the keyboard map decides which modifier Num Lock sits on.
    // It also limits the change to that modifier, so Caps Lock stays as it is.
    void setNumLock(bool on)
    {
        const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
        XkbLockModifiers(display, XkbUseCoreKbd, mask, on ? mask : 0);
        // Sends the buffered request and waits until the server has handled it, so keys typed next
        // meet the new Num Lock state. False keeps events that are already queued.
        XSync(display, False);
    }
    // Takes root-window coordinates, so widget positions have to go through mapToGlobal first. The
    // -1 means the screen the pointer is on now.
    void moveTo(const QPoint& p)
    {
        XTestFakeMotionEvent(display, -1, p.x(), p.y(), CurrentTime);
        XSync(display, False);
    }
    void button(bool down)
    {
        // Button 1 is the left button. Press and release are separate calls so that a test can
        // move the pointer between them.
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XSync(display, False);
    }
    // Presses on `from`, moves to `to` in eight steps and lets go there.
    void drag(const QPoint& from, const QPoint& to)
    {
        moveTo(from);
        button(true);
        // Multiplying before dividing makes the eighth step land exactly on `to`: for an offset of
        // 80 pixels the steps are 10, 20 and so on up to 80. The steps in between give the window
        // a run of motion events with the button held, as a hand would, instead of one jump.
        for (int step = 1; step <= 8; ++step)
            moveTo(from + (to - from) * step / 8);
        button(false);
    }
    Display* display;
};

// Gives each test its own temporary home, fake engine and window pointer, plus helpers that write
// the library, open the window and find cells on the screen. A test calls writeLibrary() and
// useKeys() as needed, then open(). One that opens a second window deletes the first and nulls the
// pointer, because open() overwrites it.
class LiveWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The application object comes first, since no widget can be built without one.
        ensureLiveSoundApp();
        freshSettings();
        engine = std::make_shared<FakeLiveSoundEngine>();
    }
    void TearDown() override
    {
        // Runs after a failed ASSERT too, so a window is not left on the screen for the next test.
        // Tests that delete the window themselves set the pointer to null, and deleting null does
        // nothing.
        delete window;
        window = nullptr;
    }

    std::string library() const { return LiveLibrary::libraryFolder().toStdString(); }

    // A library of 23 common sounds (the last one not on disk), 20 host
    // sounds, two of the user's own and five animations; "c0" sits on key 1
    // and "h0" on key 0.
    void writeLibrary()
    {
        std::vector<FixtureSound> common;
        // -1 stands for "no key". Sound i lies at row i / 5, column i % 5 of its table, so c22 is
        // at row 4, column 2.
        for (int i = 0; i < 23; ++i)
            common.push_back({"c" + std::to_string(i), i == 0 ? 1 : -1});
        std::vector<FixtureSound> host;
        // Key 0 is a real key, which is why the keyless value is -1 and not 0.
        for (int i = 0; i < 20; ++i)
            host.push_back({"h" + std::to_string(i), i == 0 ? 0 : -1});
        const std::vector<FixtureSound> local {{"mine0"}, {"mine1"}};
        const std::vector<FixtureSound> animate {{"a0"}, {"a1"}, {"a2"}, {"a3"}, {"a4"}};
        std::filesystem::create_directories(library());
        // The library is described twice: this file lists the groups with the key of each sound,
        // the next one lists the sounds that have a quick slot. Keys must agree between the two,
        // here 1 for c0 and 0 for h0.
        writeWholeFile(library() + "/liveSystem.xml",
            liveListXml({{"common", common}, {"host", host}, {"local", local}, {"animate", animate}}));
        // Row and column are the sound's place in its group's table, not the quick slot. h0 has 0
        // and 0 here although its key puts it in slot row 1, column 4.
        writeWholeFile(library() + "/musicQuickArea.xml",
            "<QuickMusic><musics musicType=\"common\"><music><name>c0</name><path>c0.mp3</path><time>2</time>"
            "<keyValue>1</keyValue><row>0</row><column>0</column></music></musics>"
            "<musics musicType=\"host\"><music><name>h0</name><path>h0.mp3</path><time>2</time>"
            "<keyValue>0</keyValue><row>0</row><column>0</column></music></musics></QuickMusic>");
        for (const auto& [group, sounds] : std::vector<std::pair<std::string, std::vector<FixtureSound>>> {
                 {"common", common}, {"host", host}, {"local", local}}) {
            std::filesystem::create_directories(library() + "/" + group);
            for (const FixtureSound& s : sounds) {
                // c22 is listed but gets no file, so its cell starts out offering a download. The
                // other files hold just three bytes, as the fake engine stands in for real
                // playback.
                if (s.name != "c22")
                    writeWholeFile(library() + "/" + group + "/" + s.name + ".mp3", "ID3");
            }
        }
        std::filesystem::create_directories(library() + "/animate");
        for (const FixtureSound& a : animate) {
            writeWholeFile(library() + "/animate/" + a.name + ".swf", "FWS");
            QImage thumbnail(120, 90, QImage::Format_RGB32);
            // Gives each thumbnail its own hue from the digit's character code: for a0 that is 48
            // * 40 % 360 = 120, for a1 160, and so on up to 280 for a4.
            thumbnail.fill(QColor::fromHsv(a.name[1] * 40 % 360, 120, 220));
            thumbnail.save(QString::fromStdString(library() + "/animate/" + a.name + ".png"));
        }
    }

    void useKeys(bool sound, bool animation)
    {
        // The local QSettings writes its values out when it is destroyed at the end of the method,
        // so the file is complete before the window is built.
        QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("UserSetValue/VoiceQuick"), sound);
        settings.setValue(QStringLiteral("UserSetValue/AnimateQuick"), animation);
    }

    // Builds the window without an owner at a fixed place and returns once it is on the screen.
    // The fixture keeps ownership; the returned pointer is the same as `window`.
    specialeffects* open()
    {
        window = new specialeffects(nullptr, nullptr, engine);
        window->move(40, 40);
        window->showLoading();
        // Waits for exposure and not just visibility, because Hand works in screen coordinates and
        // its events reach the window only once the X server has mapped it.
        waitFor([&] { return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed(); });
        return window;
    }

    QString soundPath(const char* group, const char* name) const
    {
        return LiveLibrary::libraryFolder() + "/" + group + "/" + name + ".mp3";
    }

    // Gives a screen point inside a cell for Hand to aim at. The rectangle is in viewport
    // coordinates, so it is mapped through the viewport and follows any scrolling done before the
    // call; a point taken earlier goes stale.
    QPoint itemCentre(OvSpecialTablewidget* table, int row, int column) const
    {
        const QRect cell = table->visualRect(table->model()->index(row, column));
        // A fixed offset from the cell's corner, not its computed middle: rows are 46 high, so 15
        // is above the centre. The download test relies on this point lying on the download square
        // and on the point 20 pixels to its left lying beside it.
        return table->viewport()->mapToGlobal(cell.topLeft() + QPoint(35, 15));
    }

    // Declared first, so it is destroyed last: TearDown deletes the window, then the engine
    // reference goes, and the temporary home after both.
    TempXdgEnv env;
    // The same object the window holds. Tests read its records of played sounds, animations and
    // stops, and set flashPlayable on it.
    std::shared_ptr<FakeLiveSoundEngine> engine;
    specialeffects* window = nullptr;
};

// Lists the names of one group in stored order, which is what the reordering checks compare. A
// group absent from the map gives an empty list, because value() returns a default.
QStringList groupNames(const MusicMap& map, MusicType type)
{
    QStringList names;
    for (const MusicItem& m : map.value(type))
        names << m.name;
    return names;
}

} // namespace

// With a complete library on disk the window comes up with its lists loaded and neither the
// download picture nor Refresh. The menu buttons then drive two stacks: the top menu picks the
// page, the group buttons pick the table inside the Audio page.
TEST_F(LiveWindowTest, TheWindowBuildsAndSwitchesPagesAndGroups)
{
    writeLibrary();
    open();
    Ui_specialeffects& ui = window->form();
    EXPECT_EQ(window->size(), QSize(472, 512));
    EXPECT_TRUE(window->listsLoaded());
    EXPECT_FALSE(ui.lbDownloadImg->isVisible());
    EXPECT_FALSE(ui.btnRefresh->isVisible());
    saveScreenshot(window, "livesound-audio");

    struct Step {
        MenuButton* button;
        bool page; // the top menu
        int index;
    };
    // The last two steps undo earlier ones: page 1 goes back to 0, and the group goes from 2 to 0.
    // A button that did nothing would therefore leave a wrong index behind.
    const Step steps[] = {
        {window->groupButton(5), false, 5},
        {window->groupButton(2), false, 2},
        {window->pageButton(1), true, 1},
        {window->pageButton(0), true, 0},
        {window->groupButton(0), false, 0},
    };
    for (const Step& s : steps) {
        // click() runs the connected slots before it returns, so the index can be read without
        // waiting.
        s.button->click();
        if (s.page)
            EXPECT_EQ(ui.stackedWidget->currentIndex(), s.index);
        else
            EXPECT_EQ(ui.subStackedWidget->currentIndex(), s.index);
    }
    window->groupButton(5)->click();
    // isVisible() is false while any ancestor is hidden, so this also checks that the button's own
    // page is the one shown.
    EXPECT_TRUE(ui.btnadd->isVisible());
    saveScreenshot(window, "livesound-local");
    window->pageButton(1)->click();
    saveScreenshot(window, "livesound-animation");
}

// A user of either language reads every text of both pages whole and in
// that language.
TEST_F(LiveWindowTest, EveryTextShowsWholeInTheUsersLanguage)
{
    writeLibrary();
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        // Set before open(), so that a newly built window takes its texts from this language.
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        open();
        for (int page : {0, 1}) {
            SCOPED_TRACE(page);
            window->pageButton(page)->click();
            EXPECT_EQ(ScreenTexts::cut(window), QStringList());
            EXPECT_EQ(ScreenTexts::otherLanguage(window, language, {QStringLiteral("DJ")}), QStringList());
        }
        EXPECT_EQ(ScreenTexts::titleOffStrip(window), QString());
        // The window goes before the language changes, so the next round starts from a fresh one.
        // The pointer is nulled because open() or TearDown uses it next.
        delete window;
        window = nullptr;
    }
}

// Checks how lists become cells. Sounds fill five columns row by row, animations fill three, and
// keys decide the quick slots.
TEST_F(LiveWindowTest, AFixtureListFillsTheTables)
{
    writeLibrary();
    open();
    Ui_specialeffects& ui = window->form();
    struct Case {
        int type;
        int rows;
        int items;
    };
    // 23 sounds need five rows of five and 20 need four. The empty Mc group still has four rows,
    // and the local group has three for its two sounds.
    const Case cases[]
        = {{MusicTypeCommon, 5, 23}, {MusicTypeHost, 4, 20}, {MusicTypeLocal, 3, 2}, {MusicTypeMc, 4, 0}};
    for (const Case& c : cases) {
        OvSpecialTablewidget* table = window->musicTable(c.type);
        EXPECT_EQ(table->rowCount(), c.rows) << c.type;
        // A row is 46 high, so three rows give 138 and five give 230. The table is as tall as its
        // rows; the scroll area around it does the scrolling.
        EXPECT_EQ(table->height(), c.type == MusicTypeLocal ? 138 : c.rows * 46) << c.type;
        int filled = 0;
        // An unused cell of a group table holds no item, so soundAt gives null there: 23 of the 25
        // common cells count. The quick table differs, as its free slots do hold an item, one with
        // an empty name.
        for (int r = 0; r < table->rowCount(); ++r)
            for (int col = 0; col < 5; ++col)
                filled += table->soundAt(r, col) ? 1 : 0;
        EXPECT_EQ(filled, c.items) << c.type;
    }
    EXPECT_EQ(ui.groupAreaWidgets[MusicTypeCommon]->height(), 230);
    // The last common sound is not on disk: it offers its download.
    EXPECT_EQ(window->musicTable(MusicTypeCommon)->soundAt(4, 2)->downloadState(), 1);
    // c21, the neighbour that has its file, is the counterpart to c22: state 0 means nothing to
    // fetch.
    EXPECT_EQ(window->musicTable(MusicTypeCommon)->soundAt(4, 1)->downloadState(), 0);
    // Quick slots: key 1 holds c0, key 0 (row 1, column 4) holds h0.
    EXPECT_EQ(ui.quickTabWidget->soundAt(0, 0)->soundName(), QStringLiteral("c0"));
    EXPECT_EQ(ui.quickTabWidget->soundAt(1, 4)->soundName(), QStringLiteral("h0"));
    EXPECT_EQ(ui.quickTabWidget->soundAt(1, 4)->key(), 0);
    EXPECT_TRUE(ui.quickTabWidget->soundAt(0, 1)->soundName().isEmpty());
    // Animations: five cells; the second row reads 4 and 5.
    auto* fifth = qobject_cast<generalanimation*>(ui.anitableWidget->cellWidget(1, 1));
    // The cast gives null for an empty cell or another widget type, so the test stops here before
    // using it.
    ASSERT_NE(fifth, nullptr);
    // Row 1, column 1 is index 1 * 3 + 1 = 4, the fifth animation, and the shown number counts
    // from 1.
    EXPECT_EQ(fifth->keyText(), QStringLiteral("5"));
    EXPECT_EQ(ui.anitableWidget->cellWidget(1, 2), nullptr);
}

// Types real keys and compares what the fake engine was asked to play. The same digits mean sound
// slots on the Audio page and animations on the Animation page, so both boxes are switched on
// beforehand.
TEST_F(LiveWindowTest, QuickKeysPlayTheSlotsOfTheShownPage)
{
    writeLibrary();
    useKeys(true, true);
    open();
    window->setKeyboardHookEnabled(true);
    // Without a running listener none of the cases could succeed, so the test ends here instead of
    // timing out later.
    ASSERT_TRUE(window->quickKeysListening());
    saveScreenshot(window, "livesound-keys");
    Hand hand;
    const QString c0 = soundPath("common", "c0");
    const QString h0 = soundPath("host", "h0");

    // F9 ends each case: its stop is the event the case waits for.
    struct Case {
        const char* what;
        bool numLock;
        std::vector<unsigned long> keys;
        std::vector<QString> played;
    };
    // Keypad 1 and End share one physical key, as do keypad 0 and Insert; Num Lock decides which
    // is meant, and just the digit may play. With Alt or Ctrl held the digit belongs to a shortcut
    // of some program. Key 2 has a slot but no sound in it.
    const Case cases[] = {
        {"1", false, {XK_1}, {c0}},
        {"keypad 1 with NumLock on", true, {XK_KP_1}, {c0}},
        {"keypad End with NumLock off", false, {XK_KP_End}, {}},
        {"0", false, {XK_0}, {h0}},
        {"keypad 0 with NumLock on", true, {XK_KP_0}, {h0}},
        {"keypad Insert with NumLock off", false, {XK_KP_Insert}, {}},
        {"Alt+1", false, {XK_Alt_L, XK_1}, {}},
        {"Ctrl+1", false, {XK_Control_L, XK_1}, {}},
        {"a free slot", false, {XK_2}, {}},
    };
    for (const Case& c : cases) {
        hand.setNumLock(c.numLock);
        engine->played.clear();
        // The stop count is compared with its value before the case and not reset, so a stop from
        // an earlier case cannot end this wait.
        const int stops = engine->stops;
        hand.chord(c.keys);
        // Keys are handled in the order typed, so once the F9 stop is seen the chord before it has
        // been dealt with. That makes an empty `played` list real proof that nothing played,
        // without a fixed delay.
        hand.chord({XK_F9});
        ASSERT_TRUE(waitFor([&] { return engine->stops > stops; })) << c.what;
        EXPECT_EQ(engine->played, c.played) << c.what;
    }

    // On the Animation page the digits 1 to 4 play the animations, and F9
    // stops the animation.
    window->pageButton(1)->click();
    // Changing the page keeps the listener running because the animation box is on as well.
    ASSERT_TRUE(window->quickKeysListening());
    hand.chord({XK_4});
    hand.chord({XK_F9});
    ASSERT_TRUE(waitFor([&] { return engine->flashStops == 1; }));
    // Checked with ASSERT because the next line indexes the first element.
    ASSERT_EQ(engine->flashes.size(), 1u);
    // Digit 4 is the fourth animation, which is a3 as the names count from 0.
    EXPECT_TRUE(engine->flashes[0].endsWith(QStringLiteral("/animate/a3.swf")));
}

// The listener must observe the digit without taking it away: one key press has to play c0 and
// also appear in another focused window.
TEST_F(LiveWindowTest, TheKeyStillReachesTheFocusedProgram)
{
    writeLibrary();
    useKeys(true, false);
    open();
    window->setKeyboardHookEnabled(true);
    QLineEdit other;
    // The live window starts at x 40 and is 472 wide, so it ends near 512 and this one stands
    // clear of it.
    other.move(600, 100);
    other.show();
    other.activateWindow();
    other.setFocus();
    // Activation goes through the window system and takes time. A key typed before the focus has
    // arrived would go elsewhere.
    ASSERT_TRUE(waitFor([&] { return other.hasFocus() && QApplication::focusWidget() == &other; }));
    Hand hand;
    hand.chord({XK_1});
    // Both effects are awaited together, as they travel separate ways and may arrive in either
    // order.
    ASSERT_TRUE(waitFor([&] { return !engine->played.empty() && other.text() == QLatin1String("1"); }));
    EXPECT_EQ(engine->played.front(), soundPath("common", "c0"));
}

// The rule under test: the listener runs when the main screen allows it and the box of the page
// now shown is checked. The box of the hidden page has no say until its page is shown.
TEST_F(LiveWindowTest, TheListenerFollowsTheBoxOfTheShownPage)
{
    writeLibrary();
    open();
    Ui_specialeffects& ui = window->form();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool listening;
    };
    // The steps share one window and build on each other, so their order matters. For instance,
    // "back to the Audio page" expects false because the animation box is still on but the sound
    // box has not been checked yet.
    const Step steps[] = {
        {"nothing checked", [] {}, false},
        {"the animation box alone, on the Audio page", [&] { ui.keycbxanimate->setChecked(true); }, false},
        {"to the Animation page", [&] { window->pageButton(1)->click(); }, true},
        {"back to the Audio page", [&] { window->pageButton(0)->click(); }, false},
        {"the sound box", [&] { ui.keycbx->setChecked(true); }, true},
        {"unchecking the hidden page's box keeps it", [&] { ui.keycbxanimate->setChecked(false); }, true},
        {"the main screen hides the window", [&] { window->setKeyboardHookEnabled(false); }, false},
        {"and shows it again", [&] { window->setKeyboardHookEnabled(true); }, true},
        {"unchecking the shown page's box", [&] { ui.keycbx->setChecked(false); }, false},
    };
    for (const Step& s : steps) {
        s.act();
        // Read right after the action: the listener has to start or stop within the call itself.
        EXPECT_EQ(window->quickKeysListening(), s.listening) << s.what;
    }
}

// Where no animation player can be hosted, the Animation page says so in
// the user's language, whole, in place of its use-key box and stop button;
// a click or a digit key starts nothing, and no key is listened to for it.
TEST_F(LiveWindowTest, WhereNoAnimationCanPlayTheAnimationPageSaysSoAndItsKeysDoNothing)
{
    writeLibrary();
    // The animation box is on, so a silent listener below can come only from the missing player,
    // not from the setting.
    useKeys(false, true);
    engine->flashPlayable = false;
    for (const int language : {1, 0}) {
        SCOPED_TRACE(language);
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        open();
        window->setKeyboardHookEnabled(true);
        Ui_specialeffects& ui = window->form();
        window->pageButton(1)->click();
        QLabel* notice = ui.lbAnimationNotice;
        ASSERT_TRUE(notice->isVisible());
        EXPECT_FALSE(ui.keycbxanimate->isVisible());
        EXPECT_FALSE(ui.stopbtnanimate->isVisible());
        EXPECT_FALSE(notice->text().isEmpty());
        // heightForWidth gives the height the wrapped text needs at the label's present width; if
        // it were more than the label's height, lines would be cut off.
        EXPECT_LE(notice->heightForWidth(notice->width()), notice->height()) << notice->text().toStdString();
        EXPECT_EQ(ScreenTexts::otherLanguage(window, language), QStringList());
        // Apart from the grid below it.
        EXPECT_LE(notice->geometry().bottom(), ui.anitableWidget->geometry().top());
        EXPECT_FALSE(window->quickKeysListening()) << "the animation keys would do nothing";
        // Calls the two ways of starting an animation directly, by cell and by key, so the result
        // does not hang on the listener being off.
        window->playAnimationAt(0, 0);
        window->playQuickKey(1);
        EXPECT_TRUE(engine->flashes.empty());
        saveScreenshot(window, language == 1 ? "livesound-no-animations-english" : "livesound-no-animations-chinese");
        // The Audio page is as before.
        window->pageButton(0)->click();
        EXPECT_FALSE(notice->isVisible());
        delete window;
        window = nullptr;
    }
    SettingConfig::instance().setLanguage(1);
    // A player there: the page is as designed.
    engine->flashPlayable = true;
    open();
    window->pageButton(1)->click();
    EXPECT_FALSE(window->form().lbAnimationNotice->isVisible());
    EXPECT_TRUE(window->form().keycbxanimate->isVisible());
    // The settings are the same as in the rounds above; with flashPlayable true again the listener
    // now runs.
    EXPECT_TRUE(window->quickKeysListening());
}

// Tells a click from a drag by how far the pointer travels, then follows a swap through the table,
// the live list, the quick list and the saved files.
TEST_F(LiveWindowTest, ADragMovesAnItemAndAOnePixelMoveClicks)
{
    writeLibrary();
    open();
    OvSpecialTablewidget* common = window->musicTable(MusicTypeCommon);
    Hand hand;

    // A press, a one-pixel move and a release play the sound.
    const QPoint c1 = itemCentre(common, 0, 1);
    hand.moveTo(c1);
    hand.button(true);
    // A shaky hand moves a pixel between press and release, and that must still count as a click.
    hand.moveTo(c1 + QPoint(1, 0));
    hand.button(false);
    ASSERT_TRUE(waitFor([&] { return !engine->played.empty(); }));
    EXPECT_EQ(engine->played.back(), soundPath("common", "c1"));

    // Dragging c0 (key 1) onto c2 swaps them, in the table, the list and the
    // quick entry of c0.
    const QPoint from = itemCentre(common, 0, 0);
    const QPoint to = itemCentre(common, 0, 2);
    hand.drag(from, to);
    // The drop arrives through the event loop, so the test waits for its visible result; the
    // checks after it then read a finished swap.
    ASSERT_TRUE(waitFor([&] { return common->soundAt(0, 2)->soundName() == QLatin1String("c0"); }));
    EXPECT_EQ(common->soundAt(0, 0)->soundName(), QStringLiteral("c2"));
    // In a group table the key travels with the sound: c0 took key 1 along to column 2.
    EXPECT_EQ(common->soundAt(0, 2)->key(), 1);
    EXPECT_EQ(groupNames(window->liveList(), MusicTypeCommon).mid(0, 3), (QStringList {"c2", "c1", "c0"}));
    // The quick entry records where its sound sits in the group table, so the swap must change its
    // column from 0 to 2. value(0) gives a default item if the list were empty, which fails the
    // name check instead of crashing.
    const MusicItem quick = window->quickList().value(MusicTypeCommon).value(0);
    EXPECT_EQ(quick.name, QStringLiteral("c0"));
    EXPECT_EQ(quick.column, 2);

    // Saved, the files list the group in its new order.
    window->saveLiveEffectData();
    MusicMap live;
    MusicMap quickFile;
    SettingConfig::instance().loadLiveMusicList(live);
    SettingConfig::instance().loadQuickMusicList(quickFile);
    EXPECT_EQ(groupNames(live, MusicTypeCommon).mid(0, 3), (QStringList {"c2", "c1", "c0"}));
    EXPECT_EQ(quickFile.value(MusicTypeCommon).value(0).column, 2);
}

// A sound without a key takes the key of the slot it is dropped on; a sound that already has one
// is refused with a message that names it.
TEST_F(LiveWindowTest, DroppingOnTheQuickAreaGivesTheSlotsKey)
{
    writeLibrary();
    open();
    OvSpecialTablewidget* common = window->musicTable(MusicTypeCommon);
    OvSpecialTablewidget* quick = window->form().quickTabWidget;
    Hand hand;
    // c0 already has key 1: dropping it changes nothing and says so.
    struct Case {
        int column; // the common sound dragged
        int slotColumn; // the quick slot of row 0 it lands on
        QString slotName; // what the slot then holds
    };
    // The refused drop comes first and must leave the slot at column 2 free, since the second case
    // fills that same slot.
    const Case cases[] = {{0, 2, QString()}, {3, 2, QStringLiteral("c3")}};
    for (const Case& c : cases) {
        const QPoint from = itemCentre(common, 0, c.column);
        const QPoint to = itemCentre(quick, 0, c.slotColumn);
        hand.drag(from, to);
        if (c.slotName.isEmpty()) {
            // A refused drop changes no slot, so the message is the one event to wait for. The box
            // may not exist yet, hence the null test.
            ASSERT_TRUE(waitFor([&] { return window->tipBox() && window->tipBox()->isVisible(); }));
            EXPECT_TRUE(window->tipBox()->text().contains(QStringLiteral("\"c0\"")));
            // Put away so that the box cannot cover the cells of the next drag.
            window->tipBox()->hide();
            EXPECT_TRUE(quick->soundAt(0, 2)->soundName().isEmpty());
        } else {
            ASSERT_TRUE(waitFor([&] { return quick->soundAt(0, c.slotColumn)->soundName() == c.slotName; }));
            // The slots of row 0 start at key 1, so column 2 carries key 3.
            EXPECT_EQ(common->soundAt(0, c.column)->key(), 3);
            // The quick entries for common sounds are now c0 from the library and c3 from the
            // drop.
            EXPECT_EQ(window->quickList().value(MusicTypeCommon).size(), 2);
        }
    }
}

// Hovering over an animation opens its preview window, and leaving the cell hides it again.
TEST_F(LiveWindowTest, ThePreviewShowsAndHides)
{
    writeLibrary();
    open();
    window->pageButton(1)->click();
    QTableWidget* grid = window->form().anitableWidget;
    auto* first = qobject_cast<generalanimation*>(grid->cellWidget(0, 0));
    ASSERT_NE(first, nullptr);
    Hand hand;
    // Half of the 120 by 90 thumbnail, well inside the cell.
    const QPoint centre = first->mapToGlobal(QPoint(60, 45));
    hand.moveTo(centre);
    // A second, small move gives the cell a motion event inside its own area, in addition to the
    // one that enters it.
    hand.moveTo(centre + QPoint(3, 3));
    ASSERT_TRUE(waitFor([&] { return first->previewWindow() && first->previewWindow()->isVisible(); }));
    // writeLibrary() makes no .gif file, so this checks which file the preview asks for, not that
    // it plays.
    EXPECT_TRUE(first->previewWindow()->movie()->fileName().endsWith(QStringLiteral("/animate/a0.gif")));
    // A corner of the window outside the grid, so the pointer leaves the cell.
    hand.moveTo(window->mapToGlobal(QPoint(5, 5)));
    // The preview object was seen above, so it is used here without a null test: it is hidden, not
    // destroyed.
    ASSERT_TRUE(waitFor([&] { return !first->previewWindow()->isVisible(); }));
}

// Clicks beside and on the download square of a sound that is not on disk, and counts the requests
// that reach a local server.
TEST_F(LiveWindowTest, AClickOnTheDownloadSquareFetchesAMissingSound)
{
    LoopbackHttpServer server;
    // The last value makes the server hold its answer, which keeps the download under way while
    // the test looks at it.
    server.route("/static/config/LiveEffectSource/common/c22.mp3", {200, "ID3", {}, true});
    // The temporary QSettings writes the server's address out at the end of the statement, before
    // open() builds the window that will use it.
    QSettings(SettingConfig::settingFilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("service_address/effect_server"), QString::fromStdString(server.url("")));
    writeLibrary();
    open();
    OvSpecialTablewidget* common = window->musicTable(MusicTypeCommon);
    generalSound* missing = common->soundAt(4, 2);
    ASSERT_EQ(missing->downloadState(), 1);
    // The fifth row lies below the group's visible four.
    QScrollBar* bar = window->form().groupScrollAreas[MusicTypeCommon]->verticalScrollBar();
    // Scrolls before the point is computed below; otherwise the point would lie outside the
    // visible area and the clicks would hit something else.
    bar->setValue(bar->maximum());
    Hand hand;
    const QPoint centre = itemCentre(common, 4, 2);
    // A click beside the square does nothing; one on it asks for the file.
    for (const QPoint& at : {centre + QPoint(-20, 0), centre}) {
        hand.moveTo(at);
        hand.button(true);
        hand.button(false);
    }
    // State 2 is the download in progress, between 1 for missing and 0 for present.
    ASSERT_TRUE(waitFor([&] { return missing->downloadState() == 2; }));
    ASSERT_TRUE(server.waitHeld(1));
    // The click beside the square came first, so a single request shows that it asked for nothing.
    EXPECT_EQ(server.received().size(), 1u);
    EXPECT_TRUE(engine->played.empty());
    // The request is still unanswered. The window goes first, then the HTTP client stops, and the
    // local server is destroyed last, at the end of the test.
    delete window;
    window = nullptr;
    ov::http::client::stop();
}

// A right click on a filled quick slot offers one entry that frees the slot; a free slot offers no
// menu.
TEST_F(LiveWindowTest, TheContextMenuDeletesAFilledQuickSlotOnly)
{
    writeLibrary();
    useKeys(true, false);
    open();
    OvSpecialTablewidget* quick = window->form().quickTabWidget;
    OvSpecialTablewidget* host = window->musicTable(MusicTypeHost);
    ASSERT_TRUE(host->soundAt(0, 0)->keyBadgeShown());

    // Whatever menu opens is counted and its first entry chosen.
    int menus = 0;
    int entries = 0;
    QTimer watcher;
    // A menu may run its own event loop, during which the test body could not go on. A timer still
    // fires in there, so it can choose the entry and close the menu.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The cast gives null when no popup is open or the popup is not a menu, and then the tick
        // does nothing.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            ++menus;
            entries = menu->actions().size();
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    watcher.start(10);

    Hand hand;
    // The free slot is clicked first. Once the filled one has been emptied, the earlier click has
    // been handled too, so the menu count is final.
    for (const QPoint& at : {itemCentre(quick, 0, 1), itemCentre(quick, 1, 4)}) {
        hand.moveTo(at);
        // Button 3 is the right button; Hand::button sends button 1.
        XTestFakeButtonEvent(hand.display, 3, True, CurrentTime);
        XTestFakeButtonEvent(hand.display, 3, False, CurrentTime);
        XSync(hand.display, False);
    }
    ASSERT_TRUE(waitFor([&] { return quick->soundAt(1, 4)->soundName().isEmpty(); }));
    EXPECT_EQ(menus, 1); // the empty slot opened none
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(quick->soundAt(1, 4)->key(), 0); // the slot keeps its key
    // The key belongs to the slot, so the sound loses it and its badge, and the quick entry
    // disappears, while the sound itself stays in the live list with -1.
    EXPECT_EQ(host->soundAt(0, 0)->key(), -1);
    EXPECT_FALSE(host->soundAt(0, 0)->keyBadgeShown());
    EXPECT_TRUE(window->quickList().value(MusicTypeHost).isEmpty());
    EXPECT_EQ(window->liveList().value(MusicTypeHost).first().keyValue, -1);
}

// A swap in the quick area moves the sounds and leaves the keys on the slots, so each sound ends
// up with the other's key.
TEST_F(LiveWindowTest, SwappingTwoQuickSlotsSwapsTheKeysOfTheirSounds)
{
    writeLibrary();
    open();
    OvSpecialTablewidget* quick = window->form().quickTabWidget;
    // c0 plays from slot 1 while it is dragged onto slot 0 (h0): the play
    // bar goes with it.
    window->playSoundAt(quick, 0, 0);
    // Waits until the play bar has really moved, so that there is a running play for the drag to
    // carry along.
    ASSERT_TRUE(waitFor([&] { return quick->soundAt(0, 0)->tick() > 0; }));
    Hand hand;
    const QPoint from = itemCentre(quick, 0, 0);
    const QPoint to = itemCentre(quick, 1, 4);
    hand.drag(from, to);
    ASSERT_TRUE(waitFor([&] { return quick->soundAt(1, 4)->soundName() == QLatin1String("c0"); }));

    EXPECT_EQ(quick->soundAt(0, 0)->soundName(), QStringLiteral("h0"));
    EXPECT_EQ(quick->soundAt(0, 0)->key(), 1); // slots keep their keys
    EXPECT_EQ(quick->soundAt(1, 4)->key(), 0);
    // Compares pointers: the window must now treat the item at the new slot as the playing one.
    EXPECT_EQ(window->currentSound(), quick->soundAt(1, 4));
    EXPECT_TRUE(quick->soundAt(1, 4)->isPlaying());
    EXPECT_FALSE(quick->soundAt(0, 0)->isPlaying());
    // A key is kept in the quick table, the group tables, the quick list and the live list. They
    // have to agree after the swap: c0 goes from 1 to 0 and h0 from 0 to 1.
    EXPECT_EQ(window->musicTable(MusicTypeCommon)->soundAt(0, 0)->key(), 0);
    EXPECT_EQ(window->musicTable(MusicTypeHost)->soundAt(0, 0)->key(), 1);
    EXPECT_EQ(window->quickList().value(MusicTypeCommon).first().keyValue, 0);
    EXPECT_EQ(window->quickList().value(MusicTypeHost).first().keyValue, 1);
    EXPECT_EQ(window->liveList().value(MusicTypeCommon).first().keyValue, 0);
    EXPECT_EQ(window->liveList().value(MusicTypeHost).first().keyValue, 1);
}

// The title bar's close button must notify the owner exactly once and hide the window.
TEST_F(LiveWindowTest, TheCloseButtonTellsTheOwnerAndHides)
{
    writeLibrary();
    CloseOwner owner;
    // Built here and not through open(), which passes no owner.
    window = new specialeffects(nullptr, &owner, engine);
    QObject::connect(window, &specialeffects::closeClicked, &owner, &CloseOwner::onCloseEffectClicked);
    window->showLoading();
    ASSERT_TRUE(waitFor([&] { return window->isVisible(); }));
    ASSERT_NE(window->titleBar(), nullptr);
    ASSERT_NE(window->titleBar()->closeButton(), nullptr);
    window->titleBar()->closeButton()->click();
    // The signal reaches the owner within click(), so the count is read at once, while the hiding
    // is given time.
    EXPECT_EQ(owner.closes, 1);
    EXPECT_TRUE(waitFor([&] { return !window->isVisible(); }));
}

// Follows one name that looks like markup to the places that display it: the item, the title line
// and the message box. It must arrive unchanged and as literal text.
TEST_F(LiveWindowTest, NamesFromTheLibraryShowAsPlainText)
{
    // A name as a hostile library server could send it: markup that would
    // load a local file if a label read it as rich text.
    const std::string name = "<img src=\"file:///dev/zero\">";
    std::filesystem::create_directories(library() + "/common");
    writeWholeFile(library() + "/common/z.mp3", "ID3");
    // The entities are for the XML reader; decoded, they give exactly the string in `name`.
    writeWholeFile(library() + "/liveSystem.xml",
        "<LiveEffects><musics musicType=\"common\"><music><name>&lt;img src=&quot;file:///dev/zero&quot;&gt;</name>"
        "<englishname>&lt;img src=&quot;file:///dev/zero&quot;&gt;</englishname><path>z.mp3</path><time>2</time>"
        "<keyValue>-1</keyValue></music></musics></LiveEffects>");
    open();
    OvSpecialTablewidget* common = window->musicTable(MusicTypeCommon);
    ASSERT_NE(common->soundAt(0, 0), nullptr);
    ASSERT_EQ(common->soundAt(0, 0)->soundName().toStdString(), name);
    window->playSoundAt(common, 0, 0);
    QLabel* title = window->form().lbMusicName;
    EXPECT_EQ(title->text().toStdString(), name);
    // Called directly to bring up the message box with this name, without a drag.
    window->onExistInQuick(QString::fromStdString(name), 3);
    ASSERT_NE(window->tipBox(), nullptr);
    // Left on its automatic setting, a Qt text box guesses the format and would treat such a name
    // as rich text.
    EXPECT_EQ(window->tipBox()->textFormat(), Qt::PlainText);
    // Above the window, which stays above the others.
    EXPECT_EQ(window->tipBox()->windowFlags().testFlag(Qt::WindowStaysOnTopHint),
        window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->tipBox()->text().contains(QString::fromStdString(name)));
    saveScreenshot(window, "livesound-markup-name");
    // Every label of the window's own that could show a name: its form's
    // and those of its sound and animation items.
    Ui_specialeffects& ui = window->form();
    std::vector<QLabel*> labels {ui.lbMusicName, ui.lbMusicTime, ui.lbQuick, ui.lbQuick_2, ui.label_5, ui.lbBottom,
        ui.lbDownloadImg};
    // Free quick slots hold items as well, so their labels are collected even though this library
    // has a single sound.
    for (QWidget* item : window->findChildren<generalSound*>())
        for (QLabel* label : item->findChildren<QLabel*>())
            labels.push_back(label);
    for (QWidget* item : window->findChildren<generalanimation*>())
        for (QLabel* label : item->findChildren<QLabel*>())
            labels.push_back(label);
    // Guards the loop below against passing on too few labels: the seven of the form and two for
    // each of ten sound items make 27, and there must be more.
    EXPECT_GT(labels.size(), 7u + 10u * 2u);
    for (QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    EXPECT_TRUE(title->isVisible());
}

// With the English interface, an empty English name falls back to the plain name, so the item does
// not show blank.
TEST_F(LiveWindowTest, AnOwnSoundWithoutAnEnglishNameShowsItsNameInEnglish)
{
    SettingConfig::instance().setLanguage(1);
    std::filesystem::create_directories(library() + "/common");
    writeWholeFile(library() + "/common/z.mp3", "ID3");
    writeWholeFile(library() + "/liveSystem.xml",
        "<LiveEffects><musics musicType=\"common\"><music><name>mine</name><englishname></englishname>"
        "<path>z.mp3</path><time>2</time><keyValue>-1</keyValue></music></musics></LiveEffects>");
    open();
    OvSpecialTablewidget* common = window->musicTable(MusicTypeCommon);
    ASSERT_NE(common->soundAt(0, 0), nullptr);
    EXPECT_EQ(common->soundAt(0, 0)->soundName(), QStringLiteral("mine"));
}

// Without the library and without a server the list area shows why in
// words, the no-network picture and the Refresh button below it, apart and
// whole, between the group row and the quick area, in either language.
// Refresh is seen to try (the loading picture in place of the rest), logs
// that it asked and why it failed, and then says when it tried.
TEST_F(LiveWindowTest, TheNoNetworkPictureItsWordsAndItsRefreshButtonShowApart)
{
    LoopbackHttpServer server;
    // The server answers at once with an error, so both the first fetch and the Refresh fail
    // quickly.
    server.route("/static/config/LiveEffect.zip", {500, "", {}, false});
    QSettings(SettingConfig::settingFilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("service_address/effect_server"), QString::fromStdString(server.url("")));
    // Two or more Latin letters in a row count as a foreign word; it is applied in language 0
    // only.
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language);
        SettingConfig::instance().setLanguage(language);
        const ScreenTexts texts(language);
        ASSERT_TRUE(texts.loaded());
        open();
        Ui_specialeffects& ui = window->form();
        // The failed fetch is reported through the event loop, and the Refresh button appearing
        // marks its end.
        ASSERT_TRUE(waitFor([&] { return ui.btnRefresh->isVisible(); }));
        ASSERT_TRUE(ui.lbDownloadImg->isVisible());
        const QLabel* label = ui.lbDownloadImg;
        ASSERT_FALSE(label->pixmap().isNull());
        // The label is larger than its picture, so the rectangle of the drawn pixmap is worked out
        // from the alignment and moved into the coordinates that geometry() uses. Comparing the
        // whole label would report overlaps nobody can see.
        const QRect picture = QStyle::alignedRect(label->layoutDirection(), label->alignment(),
            label->pixmap().deviceIndependentSize().toSize(), label->contentsRect())
                                  .translated(label->pos());
        const QRect button = ui.btnRefresh->geometry();
        EXPECT_FALSE(picture.intersects(button)) << "picture " << picture.top() << ".." << picture.bottom()
                                                 << ", button " << button.top() << ".." << button.bottom();
        QLabel* words = ui.lbLibraryNotice;
        ASSERT_TRUE(words->isVisible());
        EXPECT_FALSE(words->text().isEmpty());
        // Checks that the text fits its label and returns the strip the lines occupy. If a label
        // 60 high needs 40 for its text, the strip begins 10 below the label's top. It is a lambda
        // because the text grows after Refresh and has to be measured again.
        const auto wordsFit = [&] {
            EXPECT_LE(words->heightForWidth(words->width()), words->height()) << words->text().toStdString();
            // The lines as drawn, centred in the label.
            const int used = words->heightForWidth(words->width());
            return QRect(words->x(), words->y() + (words->height() - used) / 2, words->width(), used);
        };
        const QRect said = wordsFit();
        EXPECT_EQ(ScreenTexts::otherLanguage(window, language, {QStringLiteral("DJ")}), QStringList());
        EXPECT_EQ(language == 0 && words->text().contains(latinWord), false) << words->text().toStdString();
        // The free space runs from the lower edge of the group row to the upper edge of the quick
        // area, both taken in window coordinates.
        const int top = ui.subMenu->mapTo(window, QPoint(0, ui.subMenu->height())).y();
        const int bottom = ui.lbQuick->mapTo(window, QPoint(0, 0)).y();
        for (const QRect& shown : {picture, button, said}) {
            // Binds the picture alone, which must lie inside its label; the last two terms let the
            // button and the words through.
            EXPECT_TRUE(label->geometry().contains(shown) || shown == button || shown == said);
            EXPECT_GE(shown.top(), top);
            EXPECT_LT(shown.bottom(), bottom);
        }
        EXPECT_FALSE(said.intersects(picture) || said.intersects(button));
        // Every group the library fills says it; the user's own does not.
        for (int group = MusicTypeCommon; group <= MusicTypeLocal; ++group) {
            window->groupButton(group)->click();
            EXPECT_EQ(words->isVisible(), group != MusicTypeLocal) << "group " << group;
        }
        // The Animation page says what it lacks: animations, not sounds; on
        // a system that cannot play them it says only that.
        const QString soundWords = words->text();
        window->pageButton(1)->click();
        ASSERT_TRUE(words->isVisible());
        EXPECT_NE(words->text(), soundWords);
        EXPECT_EQ(ScreenTexts::otherLanguage(window, language, {QStringLiteral("DJ")}), QStringList());
        // The window looks at this again when the page changes, hence the trip to the Audio page
        // and back.
        engine->flashPlayable = false;
        window->pageButton(0)->click();
        window->pageButton(1)->click();
        EXPECT_FALSE(words->isVisible());
        EXPECT_FALSE(ui.btnRefresh->isVisible());
        engine->flashPlayable = true;
        window->pageButton(0)->click();
        EXPECT_EQ(words->text(), soundWords);
        // The loop above left the local group selected, where the words are hidden, so a library
        // group is chosen before Refresh is tried.
        window->groupButton(MusicTypeCommon)->click();
        saveScreenshot(window, language == 0 ? "livesound-no-network-zh" : "livesound-no-network-en");

        LogCapture log;
        // Kept before the click, since the text afterwards must be this reason followed by a line
        // with the time.
        const QString reason = words->text();
        ui.btnRefresh->click();
        // Read before the event loop runs again, so the press itself must switch to the checking
        // state and the failure cannot have arrived yet.
        EXPECT_EQ(window->libraryState(), specialeffects::LibraryState::Checking);
        EXPECT_FALSE(words->isVisible());
        EXPECT_FALSE(ui.btnRefresh->isVisible());
        EXPECT_TRUE(ui.lbDownloadImg->isVisible());
        EXPECT_NE(ui.lbDownloadImg->movie(), nullptr) << "the loading picture while it asks";
        ASSERT_TRUE(waitFor([&] { return ui.btnRefresh->isVisible(); }));
        EXPECT_TRUE(words->isVisible());
        EXPECT_TRUE(words->text().startsWith(reason + QLatin1Char('\n'))) << words->text().toStdString();
        // A clock time such as 09:05:07, standing on its own.
        EXPECT_TRUE(words->text().contains(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b"))))
            << words->text().toStdString();
        // One more line makes the text taller, so its fit and its distance from the picture and
        // the button are checked again.
        const QRect saidAgain = wordsFit();
        EXPECT_GE(saidAgain.top(), top);
        EXPECT_FALSE(saidAgain.intersects(picture) || saidAgain.intersects(button));
        EXPECT_EQ(language == 0 && words->text().contains(latinWord), false) << words->text().toStdString();
        EXPECT_TRUE(log.contains("Refresh asks")) << "the press is logged";
        // At least INFO, so the reason for the failure is not left to a debug-level entry.
        EXPECT_GE(log.levelOf("live effect library not fetched"), log4cplus::INFO_LOG_LEVEL) << "and why it failed";
        saveScreenshot(window, language == 0 ? "livesound-refreshed-zh" : "livesound-refreshed-en");
        delete window;
        window = nullptr;
    }
}

// Checks that the loading picture really changes from frame to frame, without depending on timing.
TEST_F(LiveWindowTest, TheLoadingAnimationMoves)
{
    // No library and a server that holds its answer: the window shows its
    // loading animation.
    LoopbackHttpServer server;
    server.route("/static/config/LiveEffect.zip", {200, "", {}, true});
    QSettings(SettingConfig::settingFilePath(), QSettings::IniFormat)
        .setValue(QStringLiteral("service_address/effect_server"), QString::fromStdString(server.url("")));
    open();
    QMovie* movie = window->loadingMovie();
    ASSERT_NE(movie, nullptr);
    // Needed by the comparison below: a single frame would be compared with itself.
    ASSERT_GT(movie->frameCount(), 1);
    std::vector<QImage> frames;
    for (int i = 0; i < movie->frameCount(); ++i) {
        // Steps through the frames by number instead of waiting for them to play.
        ASSERT_TRUE(movie->jumpToFrame(i));
        // Images of different formats count as unequal, so the frames are brought to one format
        // and differ just where their pixels do.
        frames.push_back(movie->currentImage().convertToFormat(QImage::Format_RGB32));
    }
    // The remainder pairs the last frame with the first, as the animation does when it loops: with
    // 8 frames, frame 7 is compared with frame 0.
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_NE(frames[i], frames[(i + 1) % frames.size()]) << "frame " << i << " and the next look the same";
    // The answer is still held, so the window and then the client end before the server goes out
    // of scope.
    delete window;
    window = nullptr;
    ov::http::client::stop();
}
