/*
 * Runs the crashpost program with good and bad arguments and checks its exit code and the list it
 * keeps in the dump folder.
 */
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"

#include <filesystem>
#include <gtest/gtest.h>

TEST(CrashPost, RecordsOnlyReportsInTheDumpFolder)
{
    TempXdgEnv env;
    const std::string dump = env.dataHome() + "/vantiro/dump";
    std::filesystem::create_directories(dump);
    writeWholeFile(dump + "/app-report.dmp", "signal: SIGSEGV\n");
    writeWholeFile(env.dataHome() + "/vantiro/outside.dmp", "x");
    std::filesystem::create_directory(dump + "/folder.dmp");

    // 1 means a plain name that is no regular file in the dump folder (missing, or a directory); 2
    // means a malformed argument list or a name that is not plain.
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"key:/f=app-report.dmp"}, 0},
        {{"key:/f=missing.dmp"}, 1},
        {{"key:/f=folder.dmp"}, 1},
        {{"key:/f=../outside.dmp"}, 2},
        {{"key:/f=.."}, 2},
        {{"key:/f="}, 2},
        {{"/f=app-report.dmp"}, 2},
        {{}, 2},
        {{"key:/f=app-report.dmp", "extra"}, 2},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(ChildProcess::run(CRASHPOST, c.args, &out), c.exitCode) << (c.args.empty() ? "" : c.args[0]);
    }
    // Nine runs leave one line: a refused run adds nothing.
    EXPECT_EQ(readWholeFile(dump + "/reports.txt"), "app-report.dmp\n");
    EXPECT_EQ(std::filesystem::status(dump + "/reports.txt").permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
