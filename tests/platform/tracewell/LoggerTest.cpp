#include "platform/tracewell/Logger.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

// One process, one logging set-up: log4cplus keeps its hierarchy for the
// process, so this file holds a single scenario.
// The file is named as the README's example names it: ${logFolder} is the
// log folder, and a name from the environment (${HOME}) still reads as
// such.
TEST(Logger, ForcedLineLandsInTheFileTheConfigurationNames)
{
    TempXdgEnv env;
    const std::string product = env.dataHome() + "/vantiro";
    const std::string logs = env.stateHome() + "/vantiro/log";
    std::filesystem::create_directories(product);
    const std::string target = logs + "/named-by-config.log";
    writeWholeFile(product + "/vantirolog.cfg",
        "log4cplus.rootLogger=INFO, F, H\n"
        "log4cplus.appender.F=log4cplus::FileAppender\n"
        "log4cplus.appender.F.File=${logFolder}/named-by-config.log\n"
        "log4cplus.appender.F.ImmediateFlush=true\n"
        "log4cplus.appender.F.layout=log4cplus::PatternLayout\n"
        "log4cplus.appender.F.layout.ConversionPattern=%p %m\n"
        "log4cplus.appender.H=log4cplus::FileAppender\n"
        "log4cplus.appender.H.File=${HOME}/home-named.log\n"
        "log4cplus.appender.H.CreateDirs=true\n"
        "log4cplus.appender.H.layout=log4cplus::SimpleLayout\n");

    ASSERT_TRUE(ov::logger::init_log4plus_logger(product, "vantirolog", true, logs, "vantirolog.cfg", false));

    EXPECT_TRUE(ov::logger::is_log4plus_level_enabled(ov::logger::root_logger(), ov::logger::kNotice));
    EXPECT_FALSE(ov::logger::is_log4plus_level_enabled(ov::logger::root_logger(), ov::logger::kTrace));

    ov::logger::do_log4plus_forced_log(ov::logger::root_logger(), ov::logger::kTrace, "forced below the level\n",
                                       "src\\realcamera", 42);
    int built = 0;
    auto countBuild = [&] { return ++built; };
    OV_LOG(ov::logger::kTrace, "src\\realcamera", 43, "never built " << countBuild());
    OV_LOG(ov::logger::kFailure, "src\\videodataprocess", 44, "open filter failed, hr:" << -5);

    const std::string text = readWholeFile(target);
    EXPECT_NE(text.find("forced below the level (src\\realcamera:42)"), std::string::npos) << text;
    EXPECT_NE(text.find("ERROR open filter failed, hr:-5 (src\\videodataprocess:44)"), std::string::npos) << text;
    EXPECT_EQ(text.find("never built"), std::string::npos);
    EXPECT_EQ(built, 0) << "a disabled level must not build its message";
    EXPECT_TRUE(std::filesystem::exists(env.root() + "/home/home-named.log"));
    EXPECT_FALSE(std::filesystem::exists("${logFolder}")) << "the name was taken as it stands";
    EXPECT_FALSE(std::filesystem::exists(product + "/${logFolder}"));
}

// Without a configuration file: before any set-up a failure line reaches the
// error output (a camera client sets up no log); then one daily file in the
// state folder, private, neither renamed nor rolled by a second start.
TEST(Logger, DefaultSetUpKeepsOnePrivateFileAcrossStarts)
{
    TempXdgEnv env;
    // As in a process that set up no logging, whatever ran before here.
    log4cplus::Logger::getRoot().removeAllAppenders();
    testing::internal::CaptureStderr();
    OV_LOG(ov::logger::kFailure, "filter\\sorvex", 7, "cannot map the area");
    const std::string early = testing::internal::GetCapturedStderr();
    EXPECT_NE(early.find("cannot map the area"), std::string::npos) << early;
    EXPECT_EQ(early.find("No appenders"), std::string::npos) << early;

    const std::string product = env.dataHome() + "/vantiro";
    const std::string logs = env.stateHome() + "/vantiro/log";
    for (int start = 0; start < 2; ++start)
        ASSERT_TRUE(ov::logger::init_log4plus_logger(product, "vantirolog", true, logs, "vantirolog.cfg", false));
    OV_LOG(ov::logger::kNotice, "app\\appmain", 1, "after the second start");

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(logs))
        files.push_back(entry.path().filename().string());
    ASSERT_EQ(files, std::vector<std::string> {"vantirolog.log"});
    const std::string text = readWholeFile(logs + "/vantirolog.log");
    std::size_t starts = 0;
    for (auto at = text.find(" started (process "); at != std::string::npos; at = text.find(" started (process ", at + 1))
        ++starts;
    EXPECT_EQ(starts, 2u) << text;
    EXPECT_NE(text.find("after the second start"), std::string::npos) << text;
    struct stat folder { }, file { };
    ASSERT_EQ(stat(logs.c_str(), &folder), 0);
    ASSERT_EQ(stat((logs + "/vantirolog.log").c_str(), &file), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(file.st_mode & 0077, 0u);
    EXPECT_FALSE(std::filesystem::exists(product + "/log"));
}

// A name from outside (an item of a server's list, a catalogue path, a
// camera's name) inside a message can never start a line of its own in the
// log, nor send a terminal an escape: control characters are written
// escaped, whoever logs, and a backslash doubled, so that no escape can be
// forged by typing one. Text stays as it is.
TEST(Logger, ControlCharactersInAMessageAreWrittenEscaped)
{
    LogCapture log;
    const struct {
        const char* text;
        const char* written;
    } cases[] = {
        {"a\n2024-05-01 10:00:00.000 [1] ERROR forged", "a\\n2024-05-01 10:00:00.000 [1] ERROR forged"},
        {"cr\rlf\r\n", "cr\\rlf"},
        {"tab\tbell\a", "tab\\tbell\\x07"},
        {"\x1b[2Jcleared\x7f", "\\x1B[2Jcleared\\x7F"},
        {"next line \xC2\x85 and \xC2\x9B", "next line \\u0085 and \\u009B"},
        {"相机 \\path\\ \xC2\xA0 kept", "相机 \\\\path\\\\ \xC2\xA0 kept"},
        {"typed \\n and \\x07", "typed \\\\n and \\\\x07"},
    };
    for (const auto& c : cases) {
        log.clear();
        OV_LOG(ov::logger::kWarning, "ui\\effectstore", 9, "item " << c.text);
        const std::vector<std::string> lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0], std::string("item ") + c.written + " (ui\\effectstore:9)\n");
    }
}
