/*
 * Runs the live-sound window against library files on disk, a loopback HTTP server and a fake
 * engine, then compares what the window holds with what it shows and what it saved. A test first
 * writes the library and server address it needs, then calls open(), because the window starts
 * loading from its constructor. From there the test acts on the window directly, and waitFor()
 * runs the event loop while network answers come in. Saved state is read back through
 * SettingConfig into fresh maps, so a change kept just in memory would not pass for a saved one.
 */
#include "app/settings/SettingConfig.h"
#include "platform/netpull/HttpTools.h"
#include "tests/platform/netpull/LoopbackHttpServer.h"
#include "tests/support/FreshSettings.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/livesound/LiveSoundSupport.h"
#include "tests/ui/livesound/core/MusicMapKeys.h"
#include "ui/livesound/OvSpecialTablewidget.h"
#include "ui/livesound/core/LiveLibrary.h"
#include "ui/livesound/generalSound.h"
#include "ui/livesound/specialeffects.h"
#include "widgets/MenuButton.h"
#include "widgets/OVButton.h"
#include "widgets/OVMessageBox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSettings>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// A quick list with a single sound. Row and column stay 0, so the key number is what places the
// sound: key 4 is expected in cell (0, 3) of the quick table.
std::string quickXml(const std::string& type, const std::string& name, int key)
{
    return "<QuickMusic><musics musicType=\"" + type + "\"><music><name>" + name + "</name><path>" + name
        + ".mp3</path><time>2</time><keyValue>" + std::to_string(key)
        + "</keyValue><row>0</row><column>0</column></music></musics></QuickMusic>";
}

// The package of a library as the server ships it.
std::string packageBytes(const std::string& root, const std::string& list, const std::string& version)
{
    // The tree is built in a staging folder and zipped from inside it, so entry names start with
    // LiveEffect/ and carry no temporary path.
    const std::string stage = root + "/pkg";
    std::filesystem::create_directories(stage + "/LiveEffect/common");
    writeWholeFile(stage + "/LiveEffect/liveSystem.xml", list);
    writeWholeFile(stage + "/LiveEffect/version.ini", "[config]\nver=" + version + "\n");
    // Just s1 gets a file. A list that names s9 as well therefore describes a sound whose file is
    // not in the package.
    writeWholeFile(stage + "/LiveEffect/common/s1.mp3", "ID3");
    const std::string zip = root + "/pkg.zip";
    // zip updates an archive that already exists, so entries of an earlier call would stay in it.
    std::filesystem::remove(zip);
    const std::string command = "cd '" + stage + "' && zip -qr '" + zip + "' LiveEffect";
    // EXPECT, since ASSERT returns without a value and cannot be used in a function that returns a
    // string.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::filesystem::remove_all(stage);
    return readWholeFile(zip);
}

// Sound names in list order, so comparisons also check the order. A group missing from the map
// gives an empty list, the same as a group without sounds.
QStringList names(const MusicMap& map, MusicType type)
{
    QStringList out;
    for (const MusicItem& m : map.value(type))
        out << m.name;
    return out;
}

// Owns the window through a raw pointer. A test that deletes it early must set the pointer to
// null, or TearDown deletes it a second time.
class LiveListsWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a test builds its first widget.
        ensureLiveSoundApp();
        freshSettings();
        engine = std::make_shared<FakeLiveSoundEngine>();
        ov::http::tools::start();
        ov::http::client::start();
    }
    void TearDown() override
    {
        // The window goes before the HTTP client stops. After a test that closed its window
        // already, this deletes null, which does nothing.
        delete window;
        // No completion may reach a finished test.
        ov::http::client::stop();
    }

    std::string library() const { return LiveLibrary::libraryFolder().toStdString(); }

    void serveFrom(const LoopbackHttpServer& server)
    {
        // The settings object writes its value out when it is destroyed at the end of this
        // function, so call this before making the window or sound that is to use the server.
        QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("service_address/effect_server"), QString::fromStdString(server.url("")));
    }

    // The library as the user had it: version 3, two common sounds, one of
    // their own on key 4.
    void writeOldLibrary()
    {
        std::filesystem::create_directories(library() + "/common");
        std::filesystem::create_directories(library() + "/local");
        // The key of "mine" stands both here and in the quick list below; the two must agree. The
        // common sounds take the default key -1.
        writeWholeFile(
            library() + "/liveSystem.xml", liveListXml({{"common", {{"s1"}, {"s2"}}}, {"local", {{"mine", 4}}}}));
        writeWholeFile(library() + "/musicQuickArea.xml", quickXml("local", "mine", 4));
        writeWholeFile(library() + "/version.ini", "[config]\nver=3\n");
        // s2 is listed but gets no file, which is what the download tests rely on: it starts out
        // as a sound still to be fetched.
        writeWholeFile(library() + "/common/s1.mp3", "ID3");
        writeWholeFile(library() + "/local/mine.mp3", "ID3 mine");
    }

    // Replaces the pointer without deleting an earlier window, so a test that opens twice deletes
    // the first one itself.
    specialeffects* open()
    {
        window = new specialeffects(nullptr, nullptr, engine);
        return window;
    }

    // Declared first, so it is in place before SetUp runs and is destroyed after the other
    // members.
    TempXdgEnv env;
    std::shared_ptr<FakeLiveSoundEngine> engine;
    specialeffects* window = nullptr;
};

} // namespace

// Follows one list through adding, deleting and an explicit save, and checks the table, the map
// and the copied files after the changes.
TEST_F(LiveListsWindowTest, UserMusicAddDeleteAndSaveRoundTrip)
{
    writeOldLibrary();
    // Without a version file the list loads at once, asking no server.
    std::filesystem::remove(library() + "/version.ini");
    open();
    ASSERT_TRUE(window->listsLoaded());
    OvSpecialTablewidget* local = window->musicTable(MusicTypeLocal);

    // Three new files, and one whose name the group already holds.
    const std::string outside = env.root() + "/music";
    std::filesystem::create_directories(outside);
    QStringList files;
    // The duplicate stands third on purpose: "three" must still be added after "mine" is refused,
    // giving mine, one, two, three in columns 0 to 3.
    for (const char* name : {"one", "two", "mine", "three"}) {
        writeWholeFile(outside + "/" + name + ".mp3", std::string("ID3 ") + name);
        files << QString::fromStdString(outside + "/" + name + ".mp3");
    }
    window->addMusicFiles(files);
    ASSERT_NE(window->tipBox(), nullptr);
    EXPECT_TRUE(window->tipBox()->isVisible());
    EXPECT_EQ(names(window->liveList(), MusicTypeLocal), (QStringList {"mine", "one", "two", "three"}));
    EXPECT_EQ(local->soundAt(0, 3)->soundName(), QStringLiteral("three"));
    // The 4 comes from the fake engine's mediaFileSeconds(); sounds read from the fixture list
    // have 2 seconds.
    EXPECT_EQ(local->soundAt(0, 1)->seconds(), 4);
    EXPECT_TRUE(QFile::exists(LiveLibrary::libraryFolder() + "/local/two.mp3"));

    // Deleting "mine" (key 4) moves the rest one cell back, frees slot 4 and
    // removes the copy.
    window->deleteSoundAt(local, 0, 0);
    EXPECT_EQ(local->soundAt(0, 0)->soundName(), QStringLiteral("one"));
    EXPECT_EQ(local->soundAt(0, 2)->soundName(), QStringLiteral("three"));
    // A cell past the end of a music table has no sound object, whereas a freed quick key, checked
    // below, keeps one with an empty name.
    EXPECT_EQ(local->soundAt(0, 3), nullptr);
    EXPECT_FALSE(QFile::exists(LiveLibrary::libraryFolder() + "/local/mine.mp3"));
    EXPECT_TRUE(window->form().quickTabWidget->soundAt(0, 3)->soundName().isEmpty());
    EXPECT_TRUE(window->quickList().value(MusicTypeLocal).isEmpty());

    window->saveLiveEffectData();
    MusicMap live;
    MusicMap quick;
    SettingConfig::instance().loadLiveMusicList(live);
    SettingConfig::instance().loadQuickMusicList(quick);
    // Compares the groups themselves too, since names() alone cannot tell a lost group from an
    // empty one.
    EXPECT_EQ(live.keys(), window->liveList().keys());
    EXPECT_EQ(names(live, MusicTypeCommon), names(window->liveList(), MusicTypeCommon));
    EXPECT_EQ(names(live, MusicTypeLocal), (QStringList {"one", "two", "three"}));
    EXPECT_TRUE(quick.value(MusicTypeLocal).isEmpty());
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    // The folder the user picked from is remembered, not the library folder the files were copied
    // to.
    EXPECT_EQ(settings.value(QStringLiteral("UserSetValue/MusicPath")).toString(), QString::fromStdString(outside));
}

// Never calls saveLiveEffectData(): the files are read back after each step, so adding and
// deleting must save by themselves.
TEST_F(LiveListsWindowTest, EveryChangeReachesTheFilesAtOnce)
{
    writeOldLibrary();
    std::filesystem::remove(library() + "/version.ini");
    // A copy left in the library by a session that ended before it saved.
    writeWholeFile(library() + "/local/two.mp3", "ID3 left behind");
    open();
    ASSERT_TRUE(window->listsLoaded());
    const std::string outside = env.root() + "/music";
    std::filesystem::create_directories(outside);
    for (const char* name : {"one", "two"})
        writeWholeFile(outside + "/" + name + ".mp3", std::string("ID3 ") + name);
    // Loads into a new map on each call, so a step is judged by the file as it stands then.
    const auto onDisk = [] {
        MusicMap live;
        SettingConfig::instance().loadLiveMusicList(live);
        return live;
    };
    const auto quickOnDisk = [] {
        MusicMap quick;
        SettingConfig::instance().loadQuickMusicList(quick);
        return quick;
    };

    // The steps run in order on the same window and build on each other; the expected list is the
    // running state, not the effect of one step alone.
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList local; // the local group in liveSystem.xml afterwards
        // -99 differs from -1, the key of a listed sound that sits on no key, so "gone" and
        // "without a key" stay apart.
        int mineKey; // "mine" in musicQuickArea.xml (-99: not there)
    };
    OvSpecialTablewidget* local = window->musicTable(MusicTypeLocal);
    const Step steps[] = {
        {"two files added, one over a leftover copy",
            [&] {
                window->addMusicFiles({QString::fromStdString(outside + "/one.mp3"),
                    QString::fromStdString(outside + "/two.mp3")});
            },
            {"mine", "one", "two"}, 4},
        {"an unreadable file is refused",
            [&] { window->addMusicFiles({QString::fromStdString(outside + "/missing.mp3")}); },
            {"mine", "one", "two"}, 4},
        {"a sound on a key deleted", [&] { window->deleteSoundAt(local, 0, 0); }, {"one", "two"}, -99},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(names(onDisk(), MusicTypeLocal), step.local);
        EXPECT_EQ(keyOf(quickOnDisk(), MusicTypeLocal, "mine"), step.mineKey);
    }
    // The new content has replaced the leftover copy under the same name, and no temporary .part
    // file remains beside it.
    EXPECT_EQ(readWholeFile(library() + "/local/two.mp3"), "ID3 two");
    EXPECT_FALSE(std::filesystem::exists(library() + "/local/two.mp3.part"));
    ASSERT_NE(window->tipBox(), nullptr);
    // The refusal came in the second step; its text is still in the box after the deletion that
    // followed.
    EXPECT_TRUE(window->tipBox()->text().contains(QStringLiteral("missing.mp3")));
    // A name the list holds already: refused in two sentences, each closed.
    window->addMusicFiles({QString::fromStdString(outside + "/one.mp3")});
    EXPECT_TRUE(
        window->tipBox()->text().contains(QStringLiteral("one.mp3: exist same name effect. please add after rename.")))
        << window->tipBox()->text().toStdString();

    // A window made afresh (the next start) shows what was saved.
    delete window;
    window = nullptr;
    open();
    ASSERT_TRUE(window->listsLoaded());
    // The earlier table pointer died with the first window and must be fetched again.
    local = window->musicTable(MusicTypeLocal);
    ASSERT_NE(local->soundAt(0, 1), nullptr);
    EXPECT_EQ(local->soundAt(0, 1)->soundName(), QStringLiteral("two"));
    // "mine" was deleted and the second "one" refused, so two sounds remain, in columns 0 and 1.
    EXPECT_EQ(local->soundAt(0, 2), nullptr);
}

// Saving before anything has loaded must leave the disk alone, or empty lists would take the place
// of a library that simply could not be fetched.
TEST_F(LiveListsWindowTest, AnEmptyListIsNeverWritten)
{
    // No library and no server: nothing loads, and nothing is written.
    LoopbackHttpServer server;
    // The server has no routes, so requests reach it but find neither a version nor a package.
    serveFrom(server);
    open();
    // The retry button appearing marks the end of the failed attempt; checking earlier would prove
    // nothing about its outcome.
    ASSERT_TRUE(waitFor([&] { return !window->form().btnRefresh->isHidden(); }));
    EXPECT_FALSE(window->listsLoaded());
    window->saveLiveEffectData();
    EXPECT_FALSE(QFile::exists(LiveLibrary::listFile()));
    EXPECT_FALSE(QFile::exists(LiveLibrary::quickFile()));
    QSettings settings(SettingConfig::settingFilePath(), QSettings::IniFormat);
    EXPECT_FALSE(settings.contains(QStringLiteral("UserSetValue/VoiceQuick")));
}

// The user's own music needs no library: offline, before any library came,
// it is added, listed and kept; the library's groups keep saying that the
// library cannot be had (and offer the retry), the Local group does not.
// When the library comes at last, it keeps the music and its quick key.
TEST_F(LiveListsWindowTest, OwnMusicIsAddedWithoutTheLibraryAndKeptWhenTheLibraryComes)
{
    // Held by pointer so that this server can be dropped halfway through, before the one that has
    // the library takes over.
    auto offline = std::make_unique<LoopbackHttpServer>();
    serveFrom(*offline);
    const std::string outside = env.root() + "/music";
    std::filesystem::create_directories(outside);
    for (const char* name : {"one", "two"})
        writeWholeFile(outside + "/" + name + ".mp3", std::string("ID3 ") + name);
    const auto onDisk = [] {
        MusicMap live;
        SettingConfig::instance().loadLiveMusicList(live);
        return live;
    };

    open();
    Ui_specialeffects& ui = window->form();
    ASSERT_TRUE(waitFor([&] { return window->libraryState() == specialeffects::LibraryState::NoNetwork; }));
    EXPECT_FALSE(ui.btnRefresh->isHidden());
    // Same window and same library state; just the selected group changes, and the retry offer has
    // to follow it.
    window->groupButton(MusicTypeLocal)->click();
    EXPECT_TRUE(ui.btnRefresh->isHidden()) << "the Local group needs no library";
    EXPECT_TRUE(ui.lbDownloadImg->isHidden());
    window->addMusicFiles({QString::fromStdString(outside + "/one.mp3"), QString::fromStdString(outside + "/two.mp3")});
    // The box may not have been created yet, so null counts as no refusal.
    EXPECT_TRUE(window->tipBox() == nullptr || !window->tipBox()->isVisible()) << "nothing refused";
    OvSpecialTablewidget* local = window->musicTable(MusicTypeLocal);
    ASSERT_NE(local->soundAt(0, 1), nullptr);
    EXPECT_EQ(local->soundAt(0, 1)->soundName(), QStringLiteral("two"));
    // The sound points at the copy inside the library, so it does not depend on the file the user
    // picked.
    EXPECT_EQ(local->soundAt(0, 0)->soundPath(), LiveLibrary::libraryFolder() + "/local/one.mp3");
    // The exact key list matters: saving offline must not write empty entries for the library's
    // own groups.
    EXPECT_EQ(onDisk().keys(), QList<MusicType> {MusicTypeLocal});
    EXPECT_EQ(names(onDisk(), MusicTypeLocal), (QStringList {"one", "two"}));
    // It plays as any sound does.
    window->playSoundAt(local, 0, 0);
    ASSERT_FALSE(engine->played.empty());
    EXPECT_EQ(engine->played.back(), LiveLibrary::libraryFolder() + "/local/one.mp3");
    window->groupButton(MusicTypeCommon)->click();
    EXPECT_FALSE(ui.btnRefresh->isHidden()) << "the library's groups still offer the retry";
    // On a quick key, as the user may leave it.
    writeWholeFile(library() + "/musicQuickArea.xml", quickXml("local", "two", 3));

    // The next start, still offline: the music is there.
    delete window;
    window = nullptr;
    open();
    ASSERT_TRUE(waitFor([&] { return window->libraryState() == specialeffects::LibraryState::NoNetwork; }));
    ASSERT_NE(window->musicTable(MusicTypeLocal)->soundAt(0, 1), nullptr);
    EXPECT_EQ(window->musicTable(MusicTypeLocal)->soundAt(0, 1)->soundName(), QStringLiteral("two"));
    delete window;
    window = nullptr;

    // The library comes: its sounds, and the user's music with its key.
    offline.reset();
    LoopbackHttpServer server;
    serveFrom(server);
    // No version route is set: with no version file on disk, the package alone has to bring the
    // window to Ready. Its list has no local group, so "one" and "two" can come just from what was
    // saved before.
    server.route("/static/config/LiveEffect.zip",
        {200, packageBytes(env.root(), liveListXml({{"common", {{"s1"}, {"s9"}}}}), "4"), {}, false});
    open();
    ASSERT_TRUE(waitFor([&] { return window->libraryState() == specialeffects::LibraryState::Ready; }));
    EXPECT_EQ(names(window->liveList(), MusicTypeCommon), (QStringList {"s1", "s9"}));
    EXPECT_EQ(names(window->liveList(), MusicTypeLocal), (QStringList {"one", "two"}));
    // Key 3 was written to the old quick list; the package brings no quick list of its own.
    EXPECT_EQ(keyOf(window->quickList(), MusicTypeLocal, "two"), 3);
    EXPECT_EQ(window->musicTable(MusicTypeLocal)->soundAt(0, 1)->soundName(), QStringLiteral("two"));
    EXPECT_EQ(window->musicTable(MusicTypeCommon)->soundAt(0, 1)->soundName(), QStringLiteral("s9"));
    EXPECT_EQ(names(onDisk(), MusicTypeLocal), (QStringList {"one", "two"}));
    EXPECT_TRUE(QFile::exists(LiveLibrary::libraryFolder() + "/local/one.mp3"));
}

// Each case pairs a library on disk with server answers. On disk is version 3 with s1 and s2; the
// package is version 4 with s1 and s9, so the second common sound tells which library is in use.
TEST_F(LiveListsWindowTest, TheLibraryUpdateKeepsTheUsersMusicAndReportsFailures)
{
    struct Case {
        const char* what;
        bool oldLibrary;
        int versionStatus;
        std::string versionBody;
        std::string package; // empty: not served
        // Tells whether the version check worked, not whether an update was installed: the damaged
        // package counts as checked, yet shows the tip and leaves s1 and s2 in place.
        bool checked; // the check ended well (else: the retry is offered)
        bool tipShown;
        QStringList common;
    };
    const std::string newList = liveListXml({{"common", {{"s1"}, {"s9"}}}});
    // Where the check fails, the library on disk stays in use.
    const Case cases[] = {
        {"first start", false, 200, "", "good", true, false, {"s1", "s9"}},
        {"same version", true, 200, R"({"code":0,"version":"3"})", "", true, false, {"s1", "s2"}},
        {"new version", true, 200, R"({"code":0,"version":"4"})", "good", true, false, {"s1", "s9"}},
        {"damaged package", true, 200, R"({"code":0,"version":"4"})", "junk", true, true, {"s1", "s2"}},
        {"server error", true, 200, R"({"code":1,"version":"4"})", "", false, false, {"s1", "s2"}},
        {"no server", true, 500, "", "", false, false, {"s1", "s2"}},
    };
    for (const Case& c : cases) {
        // Clears what the previous case left, so that the first start finds no library and the
        // others begin at version 3 again.
        std::filesystem::remove_all(LiveLibrary::configFolder().toStdString());
        if (c.oldLibrary)
            writeOldLibrary();
        // A new server per case, so routes of an earlier case cannot answer.
        LoopbackHttpServer server;
        serveFrom(server);
        // An answer of "3" equals the version on disk and needs no package, so that case serves
        // none; "4" differs and makes the window fetch one.
        server.route("/home/version/2", {c.versionStatus, c.versionBody, {}, false});
        if (c.package == "good")
            server.route("/static/config/LiveEffect.zip", {200, packageBytes(env.root(), newList, "4"), {}, false});
        else if (c.package == "junk")
            server.route("/static/config/LiveEffect.zip", {200, "PK\x03\x04 broken", {}, false});

        open();
        // Leaving Checking covers success and failure alike; which of the two it was is compared
        // with the case below.
        ASSERT_TRUE(waitFor([&] { return window->libraryState() != specialeffects::LibraryState::Checking; }))
            << c.what;
        // The tip is waited for separately, as the end of the check does not promise that the box
        // is already on screen.
        if (c.tipShown) {
            ASSERT_TRUE(waitFor([&] { return window->tipBox() && window->tipBox()->isVisible(); })) << c.what;
        }
        EXPECT_TRUE(window->listsLoaded()) << c.what;
        EXPECT_EQ(window->libraryState() == specialeffects::LibraryState::Ready, c.checked) << c.what;
        // The retry stands where the library would fill a group that is
        // empty, not over the sounds the user has.
        EXPECT_TRUE(window->form().btnRefresh->isHidden()) << c.what;
        // Moves to a group the fixture lists leave empty. Here the retry must show exactly when
        // the check failed, while it stayed hidden over the filled group before.
        window->groupButton(3)->click();
        EXPECT_EQ(!window->form().btnRefresh->isHidden(), !c.checked) << c.what;
        EXPECT_EQ(window->tipBox() != nullptr && window->tipBox()->isVisible(), c.tipShown) << c.what;
        EXPECT_EQ(names(window->liveList(), MusicTypeCommon), c.common) << c.what;
        if (c.oldLibrary) {
            // The user's own music and its key survive whatever happened.
            EXPECT_EQ(keyOf(window->liveList(), MusicTypeLocal, "mine"), 4) << c.what;
            EXPECT_EQ(keyOf(window->quickList(), MusicTypeLocal, "mine"), 4) << c.what;
            EXPECT_TRUE(QFile::exists(LiveLibrary::libraryFolder() + "/local/mine.mp3")) << c.what;
        }
        if (!c.checked) {
            EXPECT_TRUE(QFile::exists(LiveLibrary::listFile())) << c.what; // untouched
        }
        // Closed here, while this case's server still exists; the next open() would otherwise
        // overwrite the pointer.
        delete window;
        window = nullptr;
    }
}

// Freezes the window in the middle of its version check, to see what it does before the server has
// answered.
TEST_F(LiveListsWindowTest, TheSavedQuickSoundsAreReadiedWhileTheLibraryCheckWaits)
{
    writeOldLibrary();
    LoopbackHttpServer server;
    serveFrom(server);
    // The last field makes the server hold the answer open, and waitHeld(1) returns once one
    // request is waiting there.
    server.route("/home/version/2", {200, R"({"code":0,)", {}, true});
    open();
    ASSERT_TRUE(server.waitHeld(1));
    // The lists wait for the server, the key's sound does not.
    EXPECT_FALSE(window->listsLoaded());
    // "mine" is the one sound in the saved quick list, so its path alone must have been handed to
    // the engine.
    EXPECT_EQ(engine->prepared, QStringList {LiveLibrary::libraryFolder() + "/local/mine.mp3"});
    // The server is local to this test and would be gone before TearDown, so the window is closed
    // first.
    delete window;
    window = nullptr;
}

TEST_F(LiveListsWindowTest, SoundDownloadsReachTheirTarget)
{
    writeOldLibrary();
    LoopbackHttpServer server;
    serveFrom(server);
    // The same version as on disk, so the list loads unchanged and s2 remains without its file.
    server.route("/home/version/2", {200, R"({"code":0,"version":"3"})", {}, false});
    server.route("/static/config/LiveEffectSource/common/s2.mp3", {200, "ID3 s2 from the server", {}, false});
    open();
    ASSERT_TRUE(waitFor([&] { return window->listsLoaded(); }));
    generalSound* s2 = window->musicTable(MusicTypeCommon)->soundAt(0, 1);
    // The states seen here are 1 with the file still missing, 2 while the download runs and 0 once
    // it is in place.
    ASSERT_EQ(s2->downloadState(), 1);
    s2->startDownload();
    // Checked without running the event loop: startDownload() itself must set the running state,
    // or the wait below would end at once.
    EXPECT_EQ(s2->downloadState(), 2);
    ASSERT_TRUE(waitFor([&] { return s2->downloadState() != 2; }));
    EXPECT_EQ(s2->downloadState(), 0);
    EXPECT_EQ(readWholeFile(library() + "/common/s2.mp3"), "ID3 s2 from the server");
}

// Deletes a sound while its download is under way. The completion must not touch the destroyed
// object, and later downloads must still work.
TEST_F(LiveListsWindowTest, ADownloadOfADeletedItemFindsNothing)
{
    writeOldLibrary();
    auto slow = std::make_unique<LoopbackHttpServer>();
    serveFrom(*slow);
    slow->route("/home/version/2", {200, R"({"code":0,"version":"3"})", {}, false});
    slow->route("/static/config/LiveEffectSource/common/s2.mp3", {200, "ID3 partial", {}, true});
    open();
    ASSERT_TRUE(waitFor([&] { return window->listsLoaded(); }));
    // QPointer turns null when the sound is destroyed, which proves below that deleting the window
    // really took it along.
    QPointer<generalSound> s2 = window->musicTable(MusicTypeCommon)->soundAt(0, 1);
    s2->startDownload();
    // The request has to be at the server before the window goes; otherwise no transfer would be
    // under way to fail later.
    ASSERT_TRUE(slow->waitHeld(1));
    delete window;
    window = nullptr;
    ASSERT_TRUE(s2.isNull());
    // Destroying the server drops the held connection, which ends the first download.
    slow.reset();
    // The held download now fails and its completion is posted to an item
    // that is gone; a later download shows the queue went past it.
    LoopbackHttpServer fast;
    fast.route("/static/config/LiveEffectSource/common/s2.mp3", {200, "ID3", {}, false});
    serveFrom(fast);
    // Stands alone, without a window, and aims at the same target file as the deleted sound.
    generalSound other(nullptr, false, -1);
    other.setSoundInfo(-1, QStringLiteral("s2"), 2, LiveLibrary::libraryFolder() + "/common/s2.mp3", 1);
    other.startDownload();
    // Running the event loop here also gives the first download's completion its chance to be
    // delivered.
    ASSERT_TRUE(waitFor([&] { return other.downloadState() != 2; }));
    EXPECT_EQ(other.downloadState(), 0);
}
