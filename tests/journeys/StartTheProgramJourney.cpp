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
