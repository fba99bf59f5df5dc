/*
 * Follows the sound library on disk through its life: check picks the next step from the files
 * present, judgeVersionReply turns the server's answer into a step, and install replaces the
 * library with a zip package. The tests work on real files in a temporary environment and build
 * their packages with the zip command. Outcomes are read back from disk, through check for the
 * version and through SettingConfig for the merged lists, so a failed install can be compared with
 * the state before it.
 */
#include "app/settings/SettingConfig.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/XmlPastBounds.h"
#include "tests/ui/livesound/core/MusicMapKeys.h"
#include "ui/livesound/core/LiveLibrary.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <filesystem>

namespace {

// Wraps groups built by group() in the root element; several groups are simply joined as strings.
std::string listXml(const std::string& groups)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LiveEffects>" + groups + "</LiveEffects>\n";
}

// One string serves as name, English name and file stem, so "bell" gives bell.mp3. A key of -1 is
// written out like any other number and means the sound has no key.
std::string group(const char* type, const std::vector<std::pair<std::string, int>>& sounds)
{
    std::string out = std::string("<musics musicType=\"") + type + "\">";
    for (const auto& [name, key] : sounds)
        out += "<music><name>" + name + "</name><englishname>" + name + "</englishname><path>" + name
            + ".mp3</path><time>2</time><keyValue>" + std::to_string(key) + "</keyValue></music>";
    return out + "</musics>";
}

// A package as the server ships it: the folder LiveEffect with its list,
// its version and one sound.
std::string makePackage(const std::string& root, const std::string& list, const char* version)
{
    const std::string stage = root + "/pkg";
    std::filesystem::create_directories(stage + "/LiveEffect/common");
    // An empty list leaves liveSystem.xml out of the package, which is how a test gets a package
    // without a list.
    if (!list.empty())
        writeWholeFile(stage + "/LiveEffect/liveSystem.xml", list);
    writeWholeFile(stage + "/LiveEffect/version.ini", std::string("[config]\nver=") + version + "\n");
    writeWholeFile(stage + "/LiveEffect/common/bell.mp3", "ID3 bell");
    const std::string zip = root + "/package.zip";
    // Zipping from inside the staging folder makes the entries start with LiveEffect/ instead of
    // the full path of the temporary folder. The zip program must be installed.
    const std::string command = "cd '" + stage + "' && zip -qr '" + zip + "' LiveEffect";
    // The && makes the result non-zero if either the cd or the zip fails.
    EXPECT_EQ(std::system(command.c_str()), 0);
    // Without this, a list staged by one call would still be there when a later call asks for a
    // package without one.
    std::filesystem::remove_all(stage);
    return zip;
}

// Each test starts with the library and cache folders present but empty, which is the state before
// a first install.
class LiveLibraryTest : public testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(LiveLibrary::libraryFolder());
        QDir().mkpath(LiveLibrary::cacheFolder());
    }
    // Sets up a user's library at version 3: bell and gone in the common group with keys 1 and 2,
    // and the user's own sound mine with key 4. The list and the quick area must agree on these
    // keys, as the update test checks both. Only mine gets a sound file, since that is the one an
    // update has to carry over.
    void installOldLibrary()
    {
        const std::string lib = LiveLibrary::libraryFolder().toStdString();
        writeWholeFile(lib + "/liveSystem.xml",
            listXml(group("common", {{"bell", 1}, {"gone", 2}}) + group("local", {{"mine", 4}})));
        writeWholeFile(lib + "/musicQuickArea.xml",
            "<QuickMusic><musics musicType=\"common\"><music><name>bell</name><path>bell.mp3</path><time>2</time>"
            "<keyValue>1</keyValue><row>0</row><column>0</column></music><music><name>gone</name>"
            "<path>gone.mp3</path><time>2</time><keyValue>2</keyValue><row>0</row><column>1</column></music>"
            "</musics><musics musicType=\"local\"><music><name>mine</name><path>mine.mp3</path><time>2</time>"
            "<keyValue>4</keyValue><row>0</row><column>0</column></music></musics></QuickMusic>");
        writeWholeFile(lib + "/version.ini", "[config]\nver=3\n");
        std::filesystem::create_directories(lib + "/local");
        writeWholeFile(lib + "/local/mine.mp3", "ID3 mine");
    }

    TempXdgEnv env;
};

} // namespace

// Walks through the states in the order a library gains its files: no list means download, a list
// without a version file means load, and a version file means asking the server.
TEST_F(LiveLibraryTest, TheFirstCheckFetchesAndTheVersionDecidesLater)
{
    QString version;
    QString log;
    EXPECT_EQ(LiveLibrary::check(version, log), LiveLibrary::Step::Download);
    EXPECT_EQ(log, QStringLiteral("checkUpdateLive liveSystem.xml file not exist"));

    writeWholeFile(LiveLibrary::listFile().toStdString(), listXml(group("common", {{"bell", -1}})));
    EXPECT_EQ(LiveLibrary::check(version, log), LiveLibrary::Step::Load);

    // A version file without a ver entry still leads to a request, with an empty version. The
    // reply table below shows that an empty local version ends in a download.
    writeWholeFile(LiveLibrary::versionFile().toStdString(), "[config]\nother=1\n");
    EXPECT_EQ(LiveLibrary::check(version, log), LiveLibrary::Step::RequestVersion);
    EXPECT_TRUE(version.isEmpty());
    writeWholeFile(LiveLibrary::versionFile().toStdString(), "[config]\nver=3\n");
    EXPECT_EQ(LiveLibrary::check(version, log), LiveLibrary::Step::RequestVersion);
    EXPECT_EQ(version, QStringLiteral("3"));
}

TEST(LiveLibraryReply, TheServersAnswerDecides)
{
    using Reply = LiveLibrary::Reply;
    struct Case {
        const char* what;
        int status;
        const char* body; // null: no body
        const char* local;
        Reply reply;
        const char* logStart;
    };
    // Status 0 and 105 let the body be read; 1006 fails although its body is good. The versions
    // are compared as exact strings, so "3 " differs from "3" and "V3" from "v3". A version sent
    // as the number 3 is treated like a body that cannot be parsed.
    const Case cases[] = {
        {"same version", 0, R"({"code":0,"version":"3"})", "3", Reply::Load, "receive_update_effect data:"},
        {"cached counts as success", 105, R"({"code":0,"version":"3"})", "3", Reply::Load, "receive_update_effect"},
        {"trailing blank differs", 0, R"({"code":0,"version":"3 "})", "3", Reply::Download, "receive_update_effect"},
        {"case differs", 0, R"({"code":0,"version":"V3"})", "v3", Reply::Download, "receive_update_effect"},
        {"no local version", 0, R"({"code":0,"version":"3"})", "", Reply::Download, "receive_update_effect"},
        {"server error", 0, R"({"code":1,"version":"3"})", "3", Reply::NoNetwork,
            "request specialeffect version error:1"},
        {"not JSON", 0, "<html>", "3", Reply::NoNetwork, "update_effect_json catch exception: "},
        {"code missing", 0, R"({"version":"3"})", "3", Reply::NoNetwork, "update_effect_json catch exception: "},
        {"version a number", 0, R"({"code":0,"version":3})", "3", Reply::NoNetwork, "update_effect_json catch"},
        {"request failed", 1006, R"({"code":0,"version":"3"})", "3", Reply::NoNetwork,
            "send request specialeffect version failed!"},
        {"no body", 0, nullptr, "3", Reply::NoNetwork, ""},
    };
    for (const Case& c : cases) {
        // The call takes a pointer to the body, so the bytes are held in a local that outlives it.
        // A null pointer means that no body came, which is not the same as an empty one.
        const QByteArray body = c.body ? QByteArray(c.body) : QByteArray();
        QString log;
        EXPECT_EQ(LiveLibrary::judgeVersionReply(c.status, c.body ? &body : nullptr, QString::fromUtf8(c.local), log),
            c.reply)
            << c.what;
        // Any text starts with an empty string, so a case that expects no log needs a check of its
        // own.
        if (*c.logStart == '\0')
            EXPECT_TRUE(log.isEmpty()) << c.what;
        else
            EXPECT_TRUE(log.startsWith(QString::fromUtf8(c.logStart))) << c.what << ": " << log.toStdString();
    }
}

TEST_F(LiveLibraryTest, AFirstInstallPutsThePackageInPlaceAndClearsTheCache)
{
    const std::string cache = LiveLibrary::cacheFolder().toStdString();
    // Two files wait in the cache: the old effect.zip has to go, while effect.backup.zip has to
    // survive the clearing.
    writeWholeFile(cache + "/effect.zip", "old");
    writeWholeFile(cache + "/effect.backup.zip", "kept");
    const std::string zip = makePackage(env.root(), listXml(group("common", {{"bell", -1}})), "3");
    // The package is moved to the place where a download would leave it, so the test can also see
    // that install removes it from there.
    QFile::rename(QString::fromStdString(zip), LiveLibrary::packageTarget());

    QString error;
    EXPECT_EQ(LiveLibrary::install(LiveLibrary::packageTarget(), error), LiveLibrary::Install::Installed)
        << error.toStdString();
    EXPECT_TRUE(QFile::exists(LiveLibrary::listFile()));
    EXPECT_TRUE(QFile::exists(LiveLibrary::libraryFolder() + "/common/bell.mp3"));
    EXPECT_FALSE(QFile::exists(LiveLibrary::packageTarget()));
    EXPECT_FALSE(std::filesystem::exists(cache + "/effect.zip"));
    EXPECT_TRUE(std::filesystem::exists(cache + "/effect.backup.zip"));
    // A lone LiveEffect folder shows that no unpacking or backup folder stays behind next to the
    // library.
    const QStringList leftovers = QDir(LiveLibrary::configFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(leftovers, QStringList {QStringLiteral("LiveEffect")});
}

TEST_F(LiveLibraryTest, AnUpdateKeepsTheUsersMusicAndKeys)
{
    installOldLibrary();
    // The package tries to bring a key of its own for new and a local sound called theirs. Neither
    // may reach the user's lists.
    const std::string zip = makePackage(
        env.root(), listXml(group("common", {{"new", 6}, {"bell", -1}}) + group("local", {{"theirs", -1}})), "4");

    QString error;
    ASSERT_EQ(LiveLibrary::install(QString::fromStdString(zip), error), LiveLibrary::Install::Installed)
        << error.toStdString();

    MusicMap live;
    MusicMap quick;
    SettingConfig::instance().loadLiveMusicList(live);
    SettingConfig::instance().loadQuickMusicList(quick);
    // The user's key 1 wins over the package's -1 for bell, and new loses its 6.
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "bell"), 1);
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "new"), -1);
    EXPECT_EQ(keyOf(live, MusicTypeLocal, "mine"), 4);
    // The local group stays the user's, so theirs is absent and keyOf gives -99.
    EXPECT_EQ(keyOf(live, MusicTypeLocal, "theirs"), -99);
    EXPECT_EQ(keyOf(quick, MusicTypeCommon, "bell"), 1);
    // The package no longer has gone, so it leaves the quick area too, along with its key 2.
    EXPECT_EQ(keyOf(quick, MusicTypeCommon, "gone"), -99);
    EXPECT_EQ(keyOf(quick, MusicTypeLocal, "mine"), 4);
    EXPECT_EQ(readWholeFile((LiveLibrary::libraryFolder() + "/local/mine.mp3").toStdString()), "ID3 mine");
    QString version;
    QString log;
    // Called for the version it reads; the step it returns does not matter here.
    LiveLibrary::check(version, log);
    EXPECT_EQ(version, QStringLiteral("4"));
}

TEST_F(LiveLibraryTest, AFailedUnpackChangesNothingAndSaysSo)
{
    struct Case {
        const char* what;
        bool damaged; // not a zip at all
        std::string list; // the package's sound list, if any
    };
    // A list past the bounds of the program's XML files is no list: its
    // 300,000 attributes are not even parsed.
    const Case cases[] = {
        {"damaged package", true, {}},
        {"package without a list", false, {}},
        {"package whose list goes past the bounds", false,
            "<LiveEffects" + xml_past_bounds::manyAttributes() + ">" + group("common", {{"bell", 1}})
                + "</LiveEffects>"},
    };
    for (const Case& c : cases) {
        // Every case begins from the same version 3 library, so one case cannot affect the next.
        installOldLibrary();
        // Taken before the install, to compare the list byte for byte afterwards.
        const std::string before = readWholeFile(LiveLibrary::listFile().toStdString());
        std::string zip = env.root() + "/broken.zip";
        if (c.damaged)
            writeWholeFile(zip, "PK\x03\x04 not really a zip");
        else
            zip = makePackage(env.root(), c.list, "9");

        QString error;
        EXPECT_EQ(LiveLibrary::install(QString::fromStdString(zip), error), LiveLibrary::Install::Failed) << c.what;
        EXPECT_TRUE(error.startsWith(QStringLiteral("unzip effects failed"))) << c.what;
        EXPECT_TRUE(QFile::exists(QString::fromStdString(zip))) << c.what; // kept for a look
        EXPECT_EQ(readWholeFile(LiveLibrary::listFile().toStdString()), before) << c.what;
        EXPECT_TRUE(QFile::exists(LiveLibrary::quickFile())) << c.what;
        QString version;
        QString log;
        LiveLibrary::check(version, log);
        // The packages built here carry version 9, so reading 3 shows that the old version file is
        // still in place.
        EXPECT_EQ(version, QStringLiteral("3")) << c.what;
        // A failed install must also clear up whatever it unpacked beside the library.
        const QStringList folders = QDir(LiveLibrary::configFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        EXPECT_EQ(folders, QStringList {QStringLiteral("LiveEffect")}) << c.what;
        // The zip command adds to an archive that already exists, so the file must be gone before
        // the next case builds one under the same name.
        std::filesystem::remove(zip);
    }
    QString error;
    // A missing file has its own result, apart from a package that is there but cannot be used.
    EXPECT_EQ(
        LiveLibrary::install(env.root().c_str() + QStringLiteral("/none.zip"), error), LiveLibrary::Install::NoPackage);
}
