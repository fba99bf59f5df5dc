#include "app/settings/StaleTempFiles.h"

#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

namespace fs = std::filesystem;

TEST(StaleTempFiles, OnlyTheTemporaryNamesOfSavesAndDownloadsCount)
{
    struct Case {
        const char* name;
        bool temporary;
    };
    const Case cases[] = {
        {"settingConfig.ini.tmp", true}, // a settings file being replaced
        {"filtername.ini.tmp", true},
        {"localEffect.xml.Ab3xZ9", true}, // Qt's named temporary file
        {"liveLocal.xml.tmp", true},
        {".effects.zip.part-q1W2e3", true}, // a download not yet in place
        {".song one.mp3.part-AAAAAA", true},
        {"localEffect.xml", false}, // the lists themselves
        {"settingConfig.ini", false},
        {"settingConfig.ini.lock", false}, // Qt's lock, which it clears itself
        {"song.mp3", false}, // the user's own files
        {"clip.tmp", false},
        {"holiday.mp4.part-1", false},
        {"effects.zip.part-q1W2e3", false},
        {"localEffect.xml.Ab3xZ", false},
        {"localEffect.xml.Ab3xZ99", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaleTempFiles::isTempName(QString::fromUtf8(c.name)), c.temporary) << c.name;
}

TEST(StaleTempFiles, LeftoversOfAnEarlierRunGoWhatIsBeingWrittenNowStays)
{
    TempXdgEnv env;
    const fs::path config = env.vantiroConfigDir();
    fs::create_directories(config / "LiveEffect" / "local");
    auto make = [](const fs::path& path, const char* text, bool old) {
        writeWholeFile(path.string(), text);
        if (old) {
            // From a run that ended an hour ago.
            const timeval earlier[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            lutimes(path.c_str(), earlier);
        }
    };
    make(config / "settingConfig.ini", "[a]\nb=1\n", true);
    make(config / "settingConfig.ini.tmp", "[a]\n", true);
    make(config / "LiveEffect" / "liveLocal.xml", "<list/>", true);
    make(config / "LiveEffect" / "liveLocal.xml.x7Yq2B", "<li", true);
    make(config / "LiveEffect" / "local" / ".song.mp3.part-k2J3h4", "ID3", true);
    make(config / "LiveEffect" / "local" / "song.mp3", "ID3...", true);
    // A save that has just begun, as another program writes it.
    make(config / "filtername.ini.tmp", "[filter]\n", false);
    // A folder with such a name, and a link with one, pointing at a list.
    fs::create_directories(config / "odd.xml.tmp");
    fs::create_symlink(config / "settingConfig.ini", config / "link.ini.tmp");
    const timeval earlier[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    lutimes((config / "link.ini.tmp").c_str(), earlier);

    const QDateTime started = QDateTime::currentDateTime().addSecs(-60);
    EXPECT_EQ(StaleTempFiles::removeBelow(QString::fromStdString(config.string()), started), 4);

    for (const char* gone : {"settingConfig.ini.tmp", "LiveEffect/liveLocal.xml.x7Yq2B",
             "LiveEffect/local/.song.mp3.part-k2J3h4", "link.ini.tmp"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(config / gone))) << gone;
    for (const char* kept : {"settingConfig.ini", "LiveEffect/liveLocal.xml", "LiveEffect/local/song.mp3",
             "filtername.ini.tmp", "odd.xml.tmp"})
        EXPECT_TRUE(fs::exists(config / kept)) << kept;
    EXPECT_EQ(readWholeFile((config / "settingConfig.ini").string()), "[a]\nb=1\n");
}

} // namespace
