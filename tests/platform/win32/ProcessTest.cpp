#include "platform/win32/ModulePath.h"
#include "platform/win32/Process.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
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

TEST(ModulePath, FindsTheRunningBinary)
{
    const std::string exe = ModulePath::executable();
    EXPECT_EQ(ModulePath::of(reinterpret_cast<const void*>(&ModulePath::of)), std::filesystem::canonical(exe).string());
    EXPECT_EQ(std::filesystem::path(exe).filename(), "win32_tests");
}
