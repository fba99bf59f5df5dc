/*
 * Runs the built Pyloner program as a child process and checks the camera name it leaves in two
 * places, the name file and the video input category of the class registry. SetUp copies the
 * binaries under env_'s root and registers libSorvex.so through regsvr, so a test starts from one
 * camera called Vantiro. The tests then call pyloner() and read both places back with storedName()
 * and cameraNames(), which must agree except where a long name is cut for the registry.
 */
#include "tests/support/ChildProcess.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/FilterMapper.h"
#include "platform/win32/ProfileFile.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A private install of the tool beside the camera module and the
// registration tool, in a folder with a blank in its name, registered in a
// private class registry under the default name.
class ResetToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int counter = 0;
        // The process id keeps test programs running at the same time apart, and the counter does
        // so for tests within one process.
        shmName_ = "vantiro-resettooltest-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
        setenv("VANTIRO_SHM_NAME", shmName_.c_str(), 1);
        folder_ = env_.root() + "/install root/1.0.0.1";
        fs::create_directories(folder_);
        for (const char* file : {"Pyloner", "regsvr", "libSorvex.so"})
            fs::copy_file(std::string(VANTIRO_TEST_VERSION_DIR) + "/" + file, folder_ + "/" + file);
        nameFile_ = env_.vantiroConfigDir() + "/filtername.ini";
        std::string out;
        ASSERT_EQ(ChildProcess::run(folder_ + "/regsvr", {"/s", folder_ + "/libSorvex.so"}, &out), 0) << out;
        // Both tests build on exactly one entry under the default name; a leftover or second entry
        // stops the test here.
        ASSERT_EQ(cameraNames(), std::vector<std::string> {"Vantiro"});
    }
    void TearDown() override
    {
        // The shared memory call wants a leading slash, which the variable's value does not have.
        // The result is ignored, so it does not matter if no such area was made.
        shm_unlink(("/" + shmName_).c_str());
        unsetenv("VANTIRO_SHM_NAME");
    }

    int pyloner(const std::vector<std::string>& args, std::string* out = nullptr)
    {
        return ChildProcess::run(folder_ + "/Pyloner", args, out);
    }
    static std::vector<std::string> cameraNames()
    {
        std::vector<std::string> names;
        for (const auto& e : ClassRegistry::categoryEntries(CLSID_VideoInputDeviceCategory))
            names.push_back(e.friendlyName);
        return names;
    }
    std::string storedName() const
    {
        return ProfileFile::load(nameFile_).value("filtername", "name").value_or("<none>");
    }

    TempXdgEnv env_;
    std::string shmName_;
    std::string folder_;
    std::string nameFile_;
};

TEST_F(ResetToolTest, TheCameraIsRegisteredAgainUnderTheNewNameOnly)
{
    const std::string longName(70, 'x');
    struct Case {
        std::string name;
        std::string registered;
    };
    // The cases run in order on one install, so each must replace the name left by the one before.
    // The 70-character name checks both lengths: 70 in the file, 63 in the registry.
    const Case cases[] = {
        {"New Cam", "New Cam"}, {"New Cam", "New Cam"}, // the same name twice: still one registration
        {"相机 \"Cam\" [1] ; $(rm -rf x)", "相机 \"Cam\" [1] ; $(rm -rf x)"},
        {longName, longName.substr(0, 63)}, // kept whole in the file, the filter uses 63
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(pyloner({c.name}, &out), 0) << out;
        EXPECT_EQ(storedName(), c.name);
        EXPECT_EQ(cameraNames(), std::vector<std::string> {c.registered});
    }
}

TEST_F(ResetToolTest, BadNamesAndWrongArgumentCountsChangeNothing)
{
    // The whole file is kept, not only the name, so an added section or a rewritten line shows up
    // too.
    const std::string before = readWholeFile(nameFile_);
    ASSERT_EQ(storedName(), "Vantiro");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    };
    // A line break in the name gives status 2 and a message; the third case would otherwise plant
    // a second section in the file. No argument, or two as from an unquoted "New Cam", gives
    // status 0 and still changes nothing.
    const Case cases[] = {
        {{"Bad\nName"}, 2},
        {{"Bad\rName"}, 2},
        {{"Cam\r\n[filtername]\r\nname=Other"}, 2},
        {{}, 0},
        {{"New", "Cam"}, 0},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(pyloner(c.args, &out), c.exitCode) << out;
        if (c.exitCode != 0) {
            EXPECT_NE(out.find("line breaks"), std::string::npos) << out;
        }
        EXPECT_EQ(readWholeFile(nameFile_), before);
        EXPECT_EQ(cameraNames(), std::vector<std::string> {"Vantiro"});
    }
}

} // namespace
