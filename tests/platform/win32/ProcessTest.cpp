#include "platform/win32/ModulePath.h"
#include "platform/win32/Process.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <set>
#include <thread>
#include <unistd.h>

TEST(Process, ArgumentsReachTheChildUnchangedWithoutAShell)
{
    TempXdgEnv env;
    const std::string out = env.root() + "/args";
    // A shell would split the blanks and run the substitution.
    pid_t pid = Process::start("/bin/sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$(touch x)", "-flag"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Process::wait(pid, 10000), 0);
    EXPECT_EQ(readWholeFile(out), "a b|$(touch x)|-flag|");
}

TEST(Process, FailuresAndTimeouts)
{
    EXPECT_EQ(Process::start("/no/such/program", {}), -1);
    pid_t pid = Process::start("/bin/sleep", {"5"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Process::wait(pid, 50), -1);
    kill(pid, SIGKILL);
    EXPECT_EQ(Process::wait(pid, 5000), -2);
    pid = Process::start("/bin/sh", {"-c", "exit 3"});
    EXPECT_EQ(Process::wait(pid, 5000), 3);
}

// A program started apart is no part of the caller's job: a session (and so
// a process group) of its own, the standard streams on /dev/null, the root
// folder, the caller's environment. One started plainly shares the caller's
// session, group, streams and folder.
TEST(Process, AProgramStartedApartHasASessionAndStreamsOfItsOwnAndTheEnvironment)
{
    TempXdgEnv env;
    setenv("VANTIRO_PROCESS_TEST", "kept", 1);
    const auto link = [](const std::string& path) { return std::filesystem::read_symlink(path).string(); };
    const std::string ownFolder = link("/proc/self/cwd");
    const std::string ownStreams
        = link("/proc/self/fd/0") + "\n" + link("/proc/self/fd/1") + "\n" + link("/proc/self/fd/2") + "\n";
    for (const bool apart : {true, false}) {
        SCOPED_TRACE(apart ? "apart" : "plainly");
        const std::string out = env.root() + (apart ? "/apart" : "/plain");
        // The shell's own streams, its process group and session, and the
        // variable, read in subshells (which leave the shell's streams as
        // they are) before the file is opened.
        const std::vector<std::string> args {"-c",
            "s=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2); p=$(cut -d' ' -f5,6 /proc/$$/stat); "
            "w=$(readlink /proc/$$/cwd); "
            "printf '%s\\n%s\\n%s\\n%s\\n' \"$s\" \"$p\" \"$VANTIRO_PROCESS_TEST\" \"$w\" > \"$0\"",
            out};
        const pid_t pid = apart ? Process::startApart("/bin/sh", args) : Process::start("/bin/sh", args);
        ASSERT_GT(pid, 0);
        ASSERT_EQ(Process::wait(pid, 10000), 0);
        const std::string own = std::to_string(pid) + " " + std::to_string(pid);
        const std::string callers = std::to_string(getpgrp()) + " " + std::to_string(getsid(0));
        if (apart)
            EXPECT_EQ(readWholeFile(out), "/dev/null\n/dev/null\n/dev/null\n" + own + "\nkept\n/\n");
        else
            EXPECT_EQ(readWholeFile(out), ownStreams + callers + "\nkept\n" + ownFolder + "\n");
    }
    unsetenv("VANTIRO_PROCESS_TEST");
    EXPECT_EQ(Process::startApart("/no/such/program", {}), -1);
}

namespace {

// The descriptors a process holds, by number.
std::set<int> descriptorsOf(pid_t pid)
{
    std::set<int> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error))
        found.insert(std::stoi(entry.path().filename().string()));
    return found;
}

// A line of /proc/<pid>/status ("SigBlk", "SigIgn").
std::string statusOf(pid_t pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", key.size() + 1));
    return {};
}

} // namespace

// What a caller blocks, ignores or holds stays with the caller: a camera
// client that blocks the termination signals, ignores SIGHUP and holds a
// pipe and a file without close-on-exec starts programs that block and
// ignore nothing and hold only their standard streams.
TEST(Process, AProgramStartsWithNoSignalBlockedOrIgnoredAndOnlyItsStandardStreams)
{
    TempXdgEnv env;
    sigset_t termination;
    sigset_t before;
    sigemptyset(&termination);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&termination, signal);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &termination, &before), 0);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGHUP, &ignore, &previous);
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe(pipeEnds), 0);
    writeWholeFile(env.root() + "/held", "");
    const int held = open((env.root() + "/held").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);

    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "apart" : "plainly");
        const pid_t pid = apart ? Process::startApart("/bin/sleep", {"60"}) : Process::start("/bin/sleep", {"60"});
        ASSERT_GT(pid, 0);
        // The dynamic loader opens the libraries for a moment while the
        // program starts; what stays open is what it was handed.
        std::set<int> open;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while ((open = descriptorsOf(pid)) != std::set<int> {0, 1, 2} && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_EQ(open, (std::set<int> {0, 1, 2}));
        EXPECT_EQ(statusOf(pid, "SigBlk"), "0000000000000000");
        // Bar the C library's two signals of its own (32 and 33), which its
        // spawn leaves ignored and every program's C library takes back.
        EXPECT_EQ(std::stoull(statusOf(pid, "SigIgn"), nullptr, 16) & 0x7fffffffULL, 0u) << statusOf(pid, "SigIgn");
        kill(pid, SIGKILL);
        EXPECT_EQ(Process::wait(pid, 10000), -2);
    }
    close(held);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    sigaction(SIGHUP, &previous, nullptr);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TEST(ModulePath, FindsTheRunningBinary)
{
    const std::string exe = ModulePath::executable();
    EXPECT_EQ(ModulePath::of(reinterpret_cast<const void*>(&ModulePath::of)), std::filesystem::canonical(exe).string());
    EXPECT_EQ(std::filesystem::path(exe).filename(), "win32_tests");
}
