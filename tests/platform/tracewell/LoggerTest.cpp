#include "platform/tracewell/Logger.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <filesystem>

// One process, one logging set-up: log4cplus keeps its hierarchy for the
// process, so this file holds a single scenario.
TEST(Logger, ForcedLineLandsInTheFileTheConfigurationNames)
{
    TempXdgEnv env;
    const std::string product = env.dataHome() + "/vantiro";
    std::filesystem::create_directories(product);
    const std::string target = env.root() + "/named-by-config.log";
    writeWholeFile(product + "/vantirolog.cfg",
                   "log4cplus.rootLogger=INFO, F\n"
                   "log4cplus.appender.F=log4cplus::FileAppender\n"
                   "log4cplus.appender.F.File=" + target + "\n"
                   "log4cplus.appender.F.ImmediateFlush=true\n"
                   "log4cplus.appender.F.layout=log4cplus::PatternLayout\n"
                   "log4cplus.appender.F.layout.ConversionPattern=%p %m\n");

    ASSERT_TRUE(ov::logger::init_log4plus_logger(product, "vantirolog", true, "log", "vantirolog.cfg", false));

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
}
