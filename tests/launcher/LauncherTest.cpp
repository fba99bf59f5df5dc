#include "platform/win32/NamedMutex.h"
#include "tests/launcher/updater/UpdaterUser.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The update servers of these roots refuse at once: the updater runs, asks,
// finds none and ends.
constexpr int kUpdaterEnded = 0;
// A repair that failed leaves nothing started: the launcher says it failed.
constexpr int kRepairFailed = 1;
const char* const kNoServer = "no update server answers";
const char* const kNothingToDo = "nothing to do";

enum class Library { None, WithAppMain, WithoutAppMain, NotALibrary };

// Private install roots: a copy of the launcher in a folder whose name holds
// a blank and Chinese characters, with a stand-in main library where a case
// puts it.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        log_ = env_.root() + "/appmain.log";
        setenv("VANTIRO_TEST_APPMAIN_LOG", log_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("VANTIRO_TEST_APPMAIN_LOG");
        unsetenv("VANTIRO_TEST_SHOW_READY");
    }

    std::string makeRoot(const std::string& name)
    {
        const std::string root = env_.root() + "/" + name;
        fs::create_directories(root);
        fs::copy_file(VANTIRO_TEST_LAUNCHER, root + "/vantiro");
        writeWholeFile(root + "/updater.ini", "[updater]\nserver1=https://127.0.0.1:1\nserver2=https://127.0.0.1:1\n");
        return root;
    }
    static void setVersion(const std::string& root, const std::string& version)
    {
        writeWholeFile(root + "/version.ini", "[config]\r\nver=" + version + "\r\n");
    }
    static void placeLibrary(const std::string& folder, Library kind)
    {
        fs::create_directories(folder);
        const std::string target = folder + "/libvantirodll.so";
        if (kind == Library::WithAppMain)
            fs::copy_file(VANTIRO_TEST_FAKE_APPMAIN, target);
        else if (kind == Library::WithoutAppMain)
            fs::copy_file(VANTIRO_TEST_FAKE_NOAPPMAIN, target);
        else if (kind == Library::NotALibrary)
            writeWholeFile(target, "not an ELF file");
    }
    // Starts the launcher; an updater it becomes ends with a box that says
    // why nothing was updated, which is closed as a user would close it.
    static int launch(const std::string& root, const std::vector<std::string>& args, std::string* out = nullptr)
    {
        const UpdaterSeen seen = runAsAUser(root + "/vantiro", args);
        if (out)
            *out = seen.output;
        return seen.rc;
    }
    std::string appmainLog() const { return readWholeFile(log_); }

    TempXdgEnv env_;
    std::string log_;
};

TEST_F(LauncherTest, VersionChoosesTheFolderOfTheMainLibrary)
{
    const std::string longVersion = "7." + std::string(68, '1');
    struct Case {
        const char* what;
        std::optional<std::string> version; // no value: no version.ini at all
        std::string libraryFolder; // relative to the root
        Library library;
        std::optional<std::string> expectedFolder; // no value: the updater runs
    };
    const Case cases[] = {
        {"sub-folder named after the version", "3.1.0.7", "3.1.0.7", Library::WithAppMain, "3.1.0.7"},
        {"special version in the launcher folder", "1.0.2014.8888", "", Library::WithAppMain, ""},
        {"special version never in a sub-folder", "1.0.2014.8888", "1.0.2014.8888", Library::WithAppMain, {}},
        {"long version cut to 63 characters", longVersion, longVersion.substr(0, 63), Library::WithAppMain,
            longVersion.substr(0, 63)},
        {"no version.ini", {}, "", Library::WithAppMain, {}},
        {"empty version", "", "", Library::WithAppMain, {}},
        {"missing library", "2.0", "", Library::None, {}},
        {"library without appmain", "2.0", "2.0", Library::WithoutAppMain, {}},
        {"file that is no library", "2.0", "2.0", Library::NotALibrary, {}},
        {"version leading out of the root", "..", "..", Library::WithAppMain, {}},
        {"version naming a nested path", "../outside", "../outside", Library::WithAppMain, {}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(log_);
        const std::string root = makeRoot("安装 root " + std::to_string(++index));
        if (c.version)
            setVersion(root, *c.version);
        placeLibrary(c.libraryFolder.empty() ? root : root + "/" + c.libraryFolder, c.library);
        std::string out;
        const int rc = launch(root, {}, &out);
        if (c.expectedFolder) {
            EXPECT_EQ(rc, 0) << out;
            const std::string folder = fs::canonical(c.expectedFolder->empty() ? root : root + "/" + *c.expectedFolder);
            EXPECT_NE(appmainLog().find("folder=" + folder + "\n"), std::string::npos) << appmainLog();
        } else {
            EXPECT_EQ(rc, kRepairFailed) << out;
            EXPECT_NE(out.find(kNoServer), std::string::npos) << out;
            EXPECT_NE(out.find("-exename:vantiro -update -install -repair"), std::string::npos) << out;
            // A repair that failed never starts what it could not repair:
            // that would run this updater again, without end.
            EXPECT_NE(out.find("the product is not started"), std::string::npos) << out;
            EXPECT_EQ(appmainLog(), "");
        }
    }
}

TEST_F(LauncherTest, AppMainGetsTheLauncherPathInUtf8AndItsResultIsIgnored)
{
    const std::string chinese = makeRoot("安装 root");
    // A byte that is no UTF-8 at all is dropped, as the conversion drops
    // malformed input.
    const std::string malformed = makeRoot("bad\xFF"
                                           "name");
    for (const auto& root : {chinese, malformed}) {
        setVersion(root, "3.1.0.7");
        placeLibrary(root + "/3.1.0.7", Library::WithAppMain);
    }
    ASSERT_EQ(launch(chinese, {}), 0) << "appmain returns 7";
    const std::string log = appmainLog();
    EXPECT_NE(log.find("argc=1\narg=" + chinese + "/vantiro\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\xE5\xAE\x89\xE8\xA3\x85 root/vantiro"), std::string::npos) << "three-byte sequences";

    fs::remove(log_);
    ASSERT_EQ(launch(malformed, {}), 0);
    EXPECT_NE(appmainLog().find("argc=1\narg=" + env_.root() + "/badname/vantiro\n"), std::string::npos)
        << appmainLog();
}

TEST_F(LauncherTest, UpdaterSwitchesRunTheUpdaterAndAnythingElsePrintsTheUsage)
{
    const std::string root = makeRoot("root");
    setVersion(root, "3.1.0.7");
    placeLibrary(root + "/3.1.0.7", Library::WithAppMain);
    const std::pair<std::vector<std::string>, const char*> cases[]
        = {{{"-update"}, kNoServer}, {{"-exename:vantiro", "-visible:0"}, kNothingToDo}};
    for (const auto& [args, says] : cases) {
        std::string out;
        EXPECT_EQ(launch(root, args, &out), kUpdaterEnded) << out;
        EXPECT_NE(out.find(says), std::string::npos) << out;
        EXPECT_NE(out.find(args.front()), std::string::npos) << out;
    }
    // A typing slip, a word, an option of another program: the usage, and
    // neither the updater nor the program.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>> {
             {"no switch at all"}, {"--hlep"}, {"-update", "--verbose"}, {"-updater"}, {"--help", "-update"}}) {
        std::string out;
        EXPECT_EQ(ChildProcess::run(root + "/vantiro", args, &out), 2) << out;
        EXPECT_NE(out.find("Usage: vantiro"), std::string::npos) << out;
        EXPECT_EQ(out.find("vantiro updater"), std::string::npos) << out;
    }
    EXPECT_EQ(appmainLog(), "");
}

// "1.0.0.1." names no folder and no version, nor does an empty `ver`: the
// installed version takes its place in version.ini and starts, instead of a
// repair that could never accept any package.
TEST_F(LauncherTest, AVersionThatIsNoVersionIsRepairedToTheInstalledOne)
{
    const std::string root = makeRoot("root");
    placeLibrary(root + "/3.1.0.7", Library::WithAppMain);
    placeLibrary(root + "/3.0.0.0", Library::WithAppMain);
    for (const char* unreadable : {"3.1.0.7.", "3.1.0.7 beta", "latest", ""}) {
        SCOPED_TRACE(unreadable);
        fs::remove(log_);
        writeWholeFile(root + "/version.ini", std::string("[config]\nver=") + unreadable + "\nprevious=3.0.0.0\n");
        std::string out;
        EXPECT_EQ(launch(root, {}, &out), 0) << out;
        EXPECT_NE(appmainLog().find("folder=" + fs::canonical(root + "/3.1.0.7").string() + "\n"), std::string::npos)
            << out;
        EXPECT_EQ(readWholeFile(root + "/version.ini"), "[config]\nver=3.1.0.7\nprevious=3.0.0.0\n");
    }
}

TEST_F(LauncherTest, ASecondStartAsksTheRunningOneToShowAndEnds)
{
    const std::string root = makeRoot("root");
    setVersion(root, "3.1.0.7");
    placeLibrary(root + "/3.1.0.7", Library::WithAppMain);
    const std::string ready = env_.root() + "/ready";
    setenv("VANTIRO_TEST_SHOW_READY", ready.c_str(), 1);

    ChildProcess first;
    ASSERT_TRUE(first.start(root + "/vantiro", {}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (readWholeFile(ready).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(readWholeFile(ready), "listening\n");

    // With an argument the process is the updater and leaves the instance alone.
    std::string out;
    EXPECT_EQ(launch(root, {"-update"}, &out), kUpdaterEnded) << out;
    EXPECT_EQ(launch(root, {}, &out), 0) << out;
    EXPECT_EQ(first.wait(), 0) << first.output();

    const std::string log = appmainLog();
    EXPECT_NE(log.find("shows=1\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("argc="), log.rfind("argc=")) << "appmain ran once: " << log;
}

// The instance's quit has begun (it listens no more and holds the name
// until it has ended): a start waits for its end instead of ending at once,
// then starts the program, and says so on its output and to the program.
TEST_F(LauncherTest, AStartWhileTheInstanceEndsWaitsForItsEndAndThenStarts)
{
    const std::string root = makeRoot("root");
    setVersion(root, "3.1.0.7");
    placeLibrary(root + "/3.1.0.7", Library::WithAppMain);
    const std::string ending = env_.root() + "/ending";
    setenv("VANTIRO_TEST_ENDING", ending.c_str(), 1);
    const auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return done();
    };

    ChildProcess first;
    ASSERT_TRUE(first.start(root + "/vantiro", {}));
    ASSERT_TRUE(waitFor([&] { return readWholeFile(ending) == "ending\n"; }));
    ChildProcess second;
    ASSERT_TRUE(second.start(root + "/vantiro", {}));
    EXPECT_TRUE(waitFor([&] { return second.output().find("waiting up to 30 s") != std::string::npos; }))
        << second.output();
    EXPECT_EQ(readWholeFile(ending), "ending\n") << "the second start waits";
    // The first instance's quit ends.
    writeWholeFile(ending + ".end", "");
    EXPECT_EQ(first.wait(), 0) << first.output();
    EXPECT_EQ(second.wait(), 0) << second.output();
    unsetenv("VANTIRO_TEST_ENDING");

    EXPECT_NE(second.output().find("vantiro: the Vantiro that was ending has ended (after "), std::string::npos)
        << second.output();
    const std::string log = appmainLog();
    EXPECT_NE(log.find("argc="), log.rfind("argc=")) << "appmain ran twice: " << log;
    EXPECT_NE(log.find("waited=no\n"), std::string::npos) << log;
    EXPECT_NE(log.find("waited=yes\n"), std::string::npos) << log;
}

// The instance neither answers nor lets its name go (a quit that hangs):
// once the bound has passed, the start says so on its output and in a box
// in the user's language, and ends with a status of its own.
TEST_F(LauncherTest, AStartThatIsNeitherAnsweredNorLetInSaysSo)
{
    const std::string root = makeRoot("root");
    setVersion(root, "3.1.0.7");
    placeLibrary(root + "/3.1.0.7", Library::WithAppMain);
    NamedMutex held("OvVCamRun");
    ASSERT_TRUE(held.owned());
    setenv("VANTIRO_ENDING_WAIT_MS", "300", 1);
    const struct {
        const char* language; // settingConfig.ini's type: 0 Chinese, 1 English
        const char* box;
    } cases[] = {
        {"1", "Vantiro cannot start now: the Vantiro that is already running neither answered nor ended within 0.3 "
              "seconds."},
        {"0", "Vantiro 现在无法启动：已在运行的 Vantiro 在 0.3 秒内既没有应答也没有结束。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        writeWholeFile(
            env_.vantiroConfigDir() + "/settingConfig.ini", std::string("[language]\ntype=") + c.language + "\n");
        const UpdaterSeen seen = runAsAUser(root + "/vantiro", {});
        EXPECT_EQ(seen.rc, 6) << seen.output;
        const std::string says = "vantiro: cannot start: the running Vantiro neither answered nor ended within 0.3 s";
        EXPECT_NE(seen.output.find(says), std::string::npos) << seen.output;
        EXPECT_EQ(seen.box.rfind(c.box, 0), 0u) << seen.output;
    }
    unsetenv("VANTIRO_ENDING_WAIT_MS");
    EXPECT_EQ(appmainLog(), "") << "the program did not run";
}

// XDG_RUNTIME_DIR points at a folder another user reaches, where their
// process holds our lock and their socket waits under our name: the start is
// refused, saying why, instead of ending at once as if an instance ran.
TEST_F(LauncherTest, ARuntimeFolderOfAnotherUserIsRefusedSayingWhy)
{
    const std::string root = makeRoot("root");
    setVersion(root, "3.1.0.7");
    placeLibrary(root + "/3.1.0.7", Library::WithAppMain);
    const uid_t other = ::getuid() == 65534 ? 65533 : 65534;
    const std::string shared = env_.root() + "/shared-run";
    fs::create_directories(shared);
    // Their lock, held, and their socket.
    const int lock = ::open((shared + "/OvVCamRun.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    writeWholeFile(shared + "/OvVCamRun.sock", "");
    const struct {
        const char* what;
        bool theirs;
        mode_t mode;
        const char* reason;
    } cases[] = {
        {"a folder of another user", true, 0700, "belongs to another user (uid "},
        {"a folder open to everyone", false, 01777, "is open to other users (mode 1777)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chown(shared.c_str(), c.theirs ? other : ::getuid(), c.theirs ? other : ::getgid()), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.mode), 0);
        setenv("XDG_RUNTIME_DIR", shared.c_str(), 1);
        std::string out;
        const int rc = launch(root, {}, &out);
        setenv("XDG_RUNTIME_DIR", env_.runtimeDir().c_str(), 1);
        EXPECT_EQ(rc, 5) << out;
        EXPECT_NE(out.find("vantiro: cannot start: the runtime folder XDG_RUNTIME_DIR=" + shared), std::string::npos)
            << out;
        EXPECT_NE(out.find(c.reason), std::string::npos) << out;
        EXPECT_EQ(appmainLog(), "") << "the program did not run";
    }
    ::close(lock);
    ::chown(shared.c_str(), ::getuid(), ::getgid());
}

} // namespace

// DISPLAY comes from whoever starts the program: a display number of any
// length is checked without writing past the socket address, and one that
// names no socket means no display.
TEST_F(LauncherTest, DisplaysOfAnyLengthAreCheckedAndOneThatCannotAnswerIsNoDisplay)
{
    const std::string root = makeRoot("root");
    setVersion(root, "3.1.0.7");
    placeLibrary(root + "/3.1.0.7", Library::WithAppMain);
    const char* saved[3] = {std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"), std::getenv("QT_QPA_PLATFORM")};
    const std::string keep[3] = {saved[0] ? saved[0] : "", saved[1] ? saved[1] : "", saved[2] ? saved[2] : ""};
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    for (const std::string& display : {":" + std::string(100, '9'), ":" + std::string(120, '1') + ".0", std::string(":4294967297")}) {
        SCOPED_TRACE(display.size());
        setenv("DISPLAY", display.c_str(), 1);
        ChildProcess child;
        ASSERT_TRUE(child.start(root + "/vantiro", {}));
        EXPECT_EQ(child.wait(), 3) << child.output();
        EXPECT_EQ(child.termSignal(), 0) << child.output();
        EXPECT_NE(child.output().find("nothing answers on DISPLAY"), std::string::npos) << child.output();
    }
    const char* names[3] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    for (int i = 0; i < 3; ++i) {
        if (saved[i])
            setenv(names[i], keep[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
    EXPECT_EQ(appmainLog(), "");
}
