/*
 * Checks which version folders are removed, may be started or count as installed, using real files
 * under a temporary root. SetUp() makes a new root for each test and TearDown() deletes it;
 * version() and versionIni() fill it before the function under test reads it.
 */
#include "launcher/updater/VersionFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class VersionFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp() writes the name it chose over the six X, so the pattern must be a writable
        // array.
        char pattern[] = "/tmp/vantiro-versions-XXXXXX";
        root = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(root); }

    void version(const std::string& name, bool withLibrary = true)
    {
        fs::create_directories(root / name);
        if (withLibrary)
            std::ofstream(root / name / VersionFolders::kMainLibraryName) << "library " << name;
    }
    // The stream is a temporary that closes at the end of the statement, so the whole text is in
    // the file before the next call reads it.
    void versionIni(const std::string& text) { std::ofstream(root / "version.ini") << text; }

    fs::path root;
};

TEST_F(VersionFoldersTest, AStartKeepsItsVersionAndThePreviousOneAndNothingElseOfOurs)
{
    for (const char* name : {"1.0.0.0", "1.5.0.0", "2.0.0.0", "3.0.0.0", "4.0.0.0"})
        version(name);
    version("0.9.0.0", false); // no library: not a version folder of ours
    fs::create_directories(root / "data");
    std::ofstream(root / "1.2.0.0") << "a file, not a folder";
    fs::create_directory_symlink(root / "data", root / "1.1.0.0");
    versionIni("[config]\nver=3.0.0.0\nprevious=2.0.0.0\n");

    std::vector<std::string> removed = VersionFolders::removeOlder(root.string(), "3.0.0.0");
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string> {"1.0.0.0", "1.5.0.0"}));
    struct Case {
        const char* name;
        bool kept;
    };
    for (const Case c : {Case {"3.0.0.0", true}, Case {"2.0.0.0", true}, Case {"4.0.0.0", true},
             Case {"0.9.0.0", true}, Case {"data", true}, Case {"1.2.0.0", true}, Case {"1.1.0.0", true},
             Case {"1.0.0.0", false}, Case {"1.5.0.0", false}})
        EXPECT_EQ(fs::exists(fs::symlink_status(root / c.name)), c.kept) << c.name;
}

TEST_F(VersionFoldersTest, AVersionStartsOnlyWithItsLibrary)
{
    struct Case {
        const char* what;
        const char* ini;
        const char* folder; // made with a library; empty: none
        bool startable;
    };
    const Case cases[] = {
        {"its folder holds the library", "[config]\nver=2.0.0.0\n", "2.0.0.0", true},
        {"its library is gone", "[config]\nver=2.0.0.0\n", "", false},
        {"no version named", "[config]\n", "2.0.0.0", false},
        {"a version that leads out", "[config]\nver=../2.0.0.0\n", "2.0.0.0", false},
    };
    for (const Case& c : cases) {
        fs::remove_all(root);
        fs::create_directories(root);
        versionIni(c.ini);
        if (*c.folder)
            version(c.folder);
        EXPECT_EQ(VersionFolders::startable(root.string()), c.startable) << c.what;
    }
}

TEST_F(VersionFoldersTest, TheNewestFolderWithItsLibraryIsTheInstalledVersion)
{
    EXPECT_EQ(VersionFolders::newestInstalled(root.string()), "");
    version("1.9.0.0");
    // Parts compare as numbers: 1.10 is above 1.9, though as text it sorts before it.
    version("1.10.0.0");
    version("2.0.0.0", false); // no library: nothing to start
    version("1.0.2014.8888"); // never a folder of its own
    version("9.9"); // one part less is still a version
    fs::create_directories(root / "data");
    std::ofstream(root / "data" / VersionFolders::kMainLibraryName) << "library";
    fs::create_directory_symlink(root / "data", root / "12.0.0.0");
    EXPECT_EQ(VersionFolders::newestInstalled(root.string()), "9.9");
    fs::remove_all(root / "9.9");
    EXPECT_EQ(VersionFolders::newestInstalled(root.string()), "1.10.0.0");
}

} // namespace
