#include "platform/win32/ModulePath.h"
#include "platform/win32/Process.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(ModulePath, FindsTheRunningBinary)
{
    const std::string exe = ModulePath::executable();
    EXPECT_EQ(ModulePath::of(reinterpret_cast<const void*>(&ModulePath::of)), std::filesystem::canonical(exe).string());
    EXPECT_EQ(std::filesystem::path(exe).filename(), "win32_tests");
}
