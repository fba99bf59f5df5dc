/*
 * Starts the crash-child program, lets it die from a chosen signal and checks what the crash
 * handler leaves behind: one report in the data folder with the right name, mode and contents, and
 * the report program started with that name. TempXdgEnv has to exist before the child starts,
 * because the child finds its data folder through the environment. Other tests run the child's
 * paths mode, which prints the defaults without crashing, or load the main library to see that
 * loading alone installs the handler.
 */
#include "tests/support/ChildProcess.h"
#include "platform/crash/CrashText.h"
#include "tests/support/TempXdgEnv.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// name is passed to the child and may differ from the signal: "overflow" ends in SIGSEGV, so signo
// states the expected signal separately.
struct CrashCase {
    const char* name;
    int signo;
    const char* where; // "main", "thread", or "replaced" (another handler was set, then ours taken back)
    const char* module; // expected module and version parts of the report's name
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CrashCase.
void PrintTo(const CrashCase& c, std::ostream* os)
{
    *os << c.name << " on " << c.where;
}

class CrashHandlerTest : public testing::TestWithParam<CrashCase> { };

std::vector<fs::path> reportsIn(const std::string& folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".dmp")
            found.push_back(entry.path());
    return found;
}

// The report program is started and not waited for: give it time to finish.
std::string waitForFile(const std::string& path)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // After 30 seconds without the file this returns an empty string, which fails the caller's
    // comparison. The child writes under another name and renames at the end, so a file that
    // exists is complete.
    return fs::exists(path) ? readWholeFile(path) : std::string();
}

} // namespace

// The crashes here are made on purpose; in the AddressSanitizer build the
// sanitizer's own handler takes them over, so there is nothing to judge.
#ifdef __SANITIZE_ADDRESS__
#define SKIP_CRASHES_UNDER_SANITIZER() GTEST_SKIP() << "crashes on purpose: the sanitizer takes the crash over"
#else
#define SKIP_CRASHES_UNDER_SANITIZER() (void)0
#endif

TEST_P(CrashHandlerTest, WritesReportStartsReportProgramAndEndsWithTheSignal)
{
    SKIP_CRASHES_UNDER_SANITIZER();
    const CrashCase& c = GetParam();
    TempXdgEnv env;
    ChildProcess child;
    // The child is also named as its own report program: the handler starts it again with a
    // key:/f= argument, which makes it record its arguments.
    ASSERT_TRUE(child.start(CRASH_CHILD, {c.name, CRASH_CHILD, c.where}));
    child.wait();
    EXPECT_EQ(child.termSignal(), c.signo) << child.output();

    const std::string dump = env.dataHome() + "/vantiro/dump";
    const auto reports = reportsIn(dump);
    ASSERT_EQ(reports.size(), 1u) << child.output();
    const std::string name = reports[0].filename().string();
    // dumpNamePart turns hyphens into underscores, hence crash_child, so a hyphen in the name only
    // ever separates parts.
    const std::regex expectedName("crash_child-OvelaCamera" + ov::crash::dumpNamePart(VANTIRO_VERSION_STRING) + "-"
        + c.module + "-[0-9A-F]{8,}-[0-9]{14}-[0-9]+\\.dmp");
    EXPECT_TRUE(std::regex_match(name, expectedName)) << name;

    struct stat info { };
    ASSERT_EQ(stat(reports[0].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(dump.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::string report = readWholeFile(reports[0]);
    const std::string signalName = std::string(c.name) == "overflow" ? "SIGSEGV" : c.name;
    EXPECT_NE(report.find("signal: " + signalName + " (" + std::to_string(c.signo) + ")\n"), std::string::npos)
        << report.substr(0, 400);
    const auto backtrace = report.find("\nbacktrace:\n");
    const auto maps = report.find("\nmaps:\n");
    ASSERT_NE(backtrace, std::string::npos);
    ASSERT_NE(maps, std::string::npos);
    // Cut off before the maps section, which names the program too and would hide an empty
    // backtrace.
    const std::string frames = report.substr(backtrace, maps - backtrace);
    EXPECT_NE(frames.find("crash-child"), std::string::npos) << frames;
    EXPECT_NE(report.find("crash-child", maps), std::string::npos);

    // Nothing may follow "blocked:", meaning that the started program does not inherit blocked
    // crash signals.
    EXPECT_EQ(
        waitForFile(env.dataHome() + "/stub-argv.txt"), std::string(CRASH_CHILD) + "\nkey:/f=" + name + "\nblocked:\n");
}

// abort raises its signal inside libc, so that case expects the libc module, with "null" where the
// version is empty.
INSTANTIATE_TEST_SUITE_P(Signals, CrashHandlerTest,
    testing::Values(CrashCase {"SIGSEGV", SIGSEGV, "main", "crash_child-[^-]+"},
        CrashCase {"SIGBUS", SIGBUS, "main", "crash_child-[^-]+"},
        CrashCase {"SIGFPE", SIGFPE, "main", "crash_child-[^-]+"},
        CrashCase {"SIGILL", SIGILL, "main", "crash_child-[^-]+"},
        CrashCase {"SIGABRT", SIGABRT, "main", "libc[^-]*-null"},
        CrashCase {"SIGSEGV", SIGSEGV, "thread", "crash_child-[^-]+"},
        CrashCase {"overflow", SIGSEGV, "thread", "crash_child-[^-]+"},
        CrashCase {"SIGSEGV", SIGSEGV, "replaced", "crash_child-[^-]+"}),
    [](const testing::TestParamInfo<CrashCase>& info) {
        // SIGSEGV occurs three times, and test names must be unique, so the place is appended:
        // SIGSEGV_main, SIGSEGV_thread, SIGSEGV_replaced.
        return std::string(info.param.name) + "_" + info.param.where;
    });

TEST(CrashHandler, DefaultsFollowTheProgramFolderAndTheDataFolder)
{
    TempXdgEnv env;
    std::string out;
    ASSERT_EQ(ChildProcess::run(CRASH_CHILD, {"paths"}, &out), 0) << out;
    // No version.ini beside the program: no version folder, so no report
    // program (the report is still written).
    EXPECT_EQ(out, "\n" + env.dataHome() + "/vantiro/dump\n");
}

TEST(CrashHandler, ReportProgramFollowsTheVersionFolderOnlyWhenItIsAPlainName)
{
    // A copy of the program beside a version.ini of our making.
    TempXdgEnv env;
    const std::string folder = env.root() + "/program";
    fs::create_directories(folder);
    const std::string program = folder + "/crash-child";
    fs::copy_file(CRASH_CHILD, program);
    const struct {
        const char* ver;
        std::string expected;
    } cases[] = {
        {"1.0.0.1", folder + "/1.0.0.1/crashpost"},
        {"1.0.2014.8888", folder + "/crashpost"},
        {"../../elsewhere", ""},
        {"..", ""},
        {"a/b", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Rewritten before each run; every run is a new process that reads it afresh.
        writeWholeFile(folder + "/version.ini", std::string("[config]\nver=") + c.ver + "\n");
        std::string out;
        ASSERT_EQ(ChildProcess::run(program, {"paths"}, &out), 0) << out;
        // The first line is the report program, the second the report folder, which is not judged
        // here.
        EXPECT_EQ(out.substr(0, out.find('\n')), c.expected) << c.ver;
    }
}

TEST(CrashHandler, MainLibraryInstallsItWhenLoaded)
{
    SKIP_CRASHES_UNDER_SANITIZER();
    TempXdgEnv env;
    ChildProcess child;
    // In library mode the child crashes before it constructs a handler of its own, so a report can
    // only come from the library's.
    ASSERT_TRUE(child.start(CRASH_CHILD, {"library", MAIN_LIBRARY}));
    child.wait();
    EXPECT_EQ(child.termSignal(), SIGSEGV) << child.output();
    // The report program beside this test program is missing: the report is
    // written all the same.
    const auto reports = reportsIn(env.dataHome() + "/vantiro/dump");
    ASSERT_EQ(reports.size(), 1u) << child.output();
    EXPECT_NE(readWholeFile(reports[0]).find("signal: SIGSEGV (11)\n"), std::string::npos);
}
