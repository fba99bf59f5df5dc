// What a start leaves in the user's profile: the remains of saves an earlier
// run could not finish are cleared away, and a new profile names the
// loudspeaker as the sound server knows it.
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/pulse/PulseTestServer.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file as a run that was killed an hour ago left it.
void leaveFromAnEarlierRun(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    writeWholeFile(path.string(), bytes);
    const timeval earlier[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    utimes(path.c_str(), earlier);
}

} // namespace

TEST(StartTheProgram, LeftoversOfSavesThatWereCutOffAreClearedAndTheListsKept)
{
    JourneyProgram program;
    const fs::path config = program.configDir();
    const std::string list = "<?xml version=\"1.0\"?>\n<musics>\n</musics>\n";
    leaveFromAnEarlierRun(config / "LiveEffect" / "liveLocal.xml", list);
    // A list replaced in the middle, a settings file being written, a
    // download of a live sound not yet in place, and an effect package's
    // download in the cache.
    const fs::path cache = fs::path(program.profile().dataHome()) / "vantiro" / "cache";
    const fs::path leftovers[] = {config / "LiveEffect" / "liveLocal.xml.k3Jq9Z", config / "settingConfig.ini.tmp",
        config / "LiveEffect" / "local" / ".drum roll.mp3.part-Qw12Er", cache / ".effect-12-hat.zip.part-a8Kd0Q"};
    for (const fs::path& leftover : leftovers)
        leaveFromAnEarlierRun(leftover, "half");

    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    for (const fs::path& leftover : leftovers)
        EXPECT_FALSE(fs::exists(leftover)) << leftover;
    EXPECT_EQ(readWholeFile((config / "LiveEffect" / "liveLocal.xml").string()), list);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

TEST(StartTheProgram, ANewProfileStoresTheLoudspeakerByTheSoundServersName)
{
    PulseTestServer sound;
    if (!sound.running())
        GTEST_SKIP() << "no sound server here";
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    const QString file = QString::fromStdString(program.configDir() + "/settingConfig.ini");
    QString stored;
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            stored = QSettings(file, QSettings::IniFormat).value("loudspeaker_device/loudspeaker_device_value").toString();
            return !stored.isEmpty();
        },
        60s));
    // The server's default output, whichever sink that is.
    EXPECT_EQ(stored, QStringLiteral("@device:pulse:@DEFAULT_SINK@"));
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// Recordings, snapshots and settings live in the program's data folder:
// another local user may not look in. A new profile's folder is made the
// user's alone; one an earlier version left open (0755, as Debian's umask
// makes it) is closed at the next start, and the log says so once.
TEST(StartTheProgram, TheDataFolderIsTheUsersAlone)
{
    JourneyProgram program;
    const std::string data = program.profile().dataHome() + "/vantiro";
    const std::string log = program.profile().stateHome() + "/vantiro/log/vantirolog.log";
    const auto modeOf = [](const std::string& path) { return unsigned(fs::status(path).permissions()) & 0777u; };
    const auto narrowedLines = [&] {
        const std::string text = fs::exists(log) ? readWholeFile(log) : std::string();
        int lines = 0;
        for (auto at = text.find("was open to other users"); at != std::string::npos;
             at = text.find("was open to other users", at + 1))
            ++lines;
        return lines;
    };
    // Nothing of ours yet: the program registers its camera and makes its
    // folders on its own.
    fs::remove_all(data);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    EXPECT_EQ(modeOf(data), 0700u);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    EXPECT_EQ(narrowedLines(), 0);

    fs::create_directories(data + "/UserRecord");
    fs::permissions(data, fs::perms(0755));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    EXPECT_EQ(modeOf(data), 0700u);
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    EXPECT_EQ(narrowedLines(), 1) << readWholeFile(log);
}

// A data folder that belongs to another user is never used: the program
// says why on its output and in a box, and ends when the user closes it,
// leaving the folder as it was. A link of the user's own to a folder of
// their own is theirs to choose: the program starts.
TEST(StartTheProgram, ADataFolderOfAnotherUserIsRefused)
{
    JourneyProgram program;
    const std::string data = program.profile().dataHome() + "/vantiro";
    const std::string elsewhere = program.profile().root() + "/elsewhere";
    fs::remove_all(data);
    fs::create_directories(data);
    fs::permissions(data, fs::perms(0755));
    ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);

    ASSERT_TRUE(program.start()) << program.output();
    const JourneyDisplay::Window box = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Vantiro"); }, 60s);
    ASSERT_NE(box.id, 0u) << program.output();
    program.keepScreenshot("data-folder-refused", box.rect);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return program.display().hasKeyboardFocus(box.id); }, 30s));
    program.display().key("Return");
    EXPECT_EQ(program.waitForExit(30s), 1) << program.output();
    EXPECT_NE(program.output().find("the data folder is not yours alone: " + data + " belongs to another user"),
        std::string::npos)
        << program.output();
    EXPECT_EQ(unsigned(fs::status(data).permissions()) & 0777u, 0755u);
    EXPECT_TRUE(fs::is_empty(data));

    // Logout or `kill` while the box shows ends it, and the program.
    ASSERT_TRUE(program.start()) << program.output();
    const JourneyDisplay::Window again = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Vantiro"); }, 60s);
    ASSERT_NE(again.id, 0u) << program.output();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(30s), 1) << program.output();
    EXPECT_TRUE(fs::is_empty(data));

    // Behind a link of the user's own the data folder is used, and so is
    // the camera's registration in it.
    fs::remove_all(data);
    fs::create_directories(elsewhere);
    fs::create_symlink(elsewhere, data);
    const std::size_t saidBefore = program.output().size();
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    EXPECT_EQ(unsigned(fs::status(elsewhere).permissions()) & 0777u, 0700u);
    EXPECT_TRUE(fs::exists(elsewhere + "/config"));
    EXPECT_TRUE(fs::exists(elsewhere + "/com-registry.ini")) << program.output();
    const std::string said = program.output().substr(saidBefore);
    EXPECT_EQ(said.find("registry is not used"), std::string::npos) << said;
    EXPECT_EQ(said.find("could not be registered"), std::string::npos) << said;
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// The camera's registration file was planted by another user: the program
// does not use it, and tells the user why the camera is missing.
TEST(StartTheProgram, ARegistryOfAnotherUserIsIgnoredAndTheUserTold)
{
    JourneyProgram program;
    const std::string registry = program.profile().dataHome() + "/vantiro/com-registry.ini";
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
    ASSERT_TRUE(fs::exists(registry));
    ASSERT_EQ(::chown(registry.c_str(), 65534, 65534), 0);

    ASSERT_TRUE(program.start()) << program.output();
    const JourneyDisplay::Window box = program.display().waitFor(
        [](const JourneyDisplay::Window& w) { return w.title == QLatin1String("Camera registration"); }, 60s);
    ASSERT_NE(box.id, 0u) << program.output();
    program.keepScreenshot("registry-not-used", box.rect);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return program.display().hasKeyboardFocus(box.id); }, 30s));
    program.display().key("Return");
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(box.id); }, 30s));
    EXPECT_TRUE(program.running());
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}
