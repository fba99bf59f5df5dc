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
        {"com-registry.ini.k2J3h4", true}, // the class registry being replaced
        {"clip.mp4.PNG.Ab3xZ9", true}, // a list's thumbnail being replaced
        {"forest.png.Ab3xZ9", true},
        {".effects.zip.part-q1W2e3", true}, // a download not yet in place
        {".song one.mp3.part-AAAAAA", true},
        {"localEffect.xml", false}, // the lists themselves
        {"settingConfig.ini", false},
        {"settingConfig.ini.lock", false}, // Qt's lock, which it clears itself
        {"com-registry.ini.lock", false},
        {"clip.mp4.PNG", false}, // the thumbnails themselves
        {"effect pictrue1.jpg", false},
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

// The data folder's own files are swept without walking below it: the
// class registry's leftover goes, the folders below keep theirs for their
// own sweep.
TEST(StaleTempFiles, ATopOnlySweepLeavesTheFoldersBelowAlone)
{
    TempXdgEnv env;
    const fs::path data = fs::path(env.dataHome()) / "vantiro";
    fs::create_directories(data / "UserRecord");
    const timeval earlier[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const fs::path& file :
        {data / "com-registry.ini", data / "com-registry.ini.k2J3h4", data / "UserRecord" / "notes.xml.Ab3xZ9"}) {
        writeWholeFile(file.string(), "[a]\n");
        lutimes(file.c_str(), earlier);
    }
    const QDateTime started = QDateTime::currentDateTime().addSecs(-60);
    EXPECT_EQ(StaleTempFiles::removeBelow(QString::fromStdString(data.string()), started, false), 1);
    EXPECT_FALSE(fs::exists(data / "com-registry.ini.k2J3h4"));
    EXPECT_TRUE(fs::exists(data / "com-registry.ini"));
    EXPECT_TRUE(fs::exists(data / "UserRecord" / "notes.xml.Ab3xZ9"));
}

// The photo folder holds the user's own files too: only an unfinished
// snapshot of an earlier run goes, not one being written now, not one in a
// folder below, and no file that only looks like another temporary.
TEST(StaleTempFiles, InThePhotoFolderOnlyUnfinishedSnapshotsGo)
{
    TempXdgEnv env;
    const fs::path photos = fs::path(env.root()) / "Pictures";
    fs::create_directories(photos / "trip");
    const timeval earlier[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    for (const char* name : {".20260111020304005.jpg.part-k2J3h4", "20260111020304005.jpg", "holiday.png.backup",
             "notes.xml.tmp", ".song.mp3.part-k2J3h4", "trip/.20260111020304006.jpg.part-Ab3xZ9"}) {
        writeWholeFile((photos / name).string(), "\xff\xd8");
        lutimes((photos / name).c_str(), earlier);
    }
    writeWholeFile((photos / ".20260111020304007.jpg.part-q1W2e3").string(), "\xff\xd8");

    const QDateTime started = QDateTime::currentDateTime().addSecs(-60);
    EXPECT_EQ(StaleTempFiles::removeSnapshotTemps(QString::fromStdString(photos.string()), started), 1);
    EXPECT_FALSE(fs::exists(photos / ".20260111020304005.jpg.part-k2J3h4"));
    for (const char* kept : {"20260111020304005.jpg", "holiday.png.backup", "notes.xml.tmp", ".song.mp3.part-k2J3h4",
             "trip/.20260111020304006.jpg.part-Ab3xZ9", ".20260111020304007.jpg.part-q1W2e3"})
        EXPECT_TRUE(fs::exists(photos / kept)) << kept;
}

} // namespace
