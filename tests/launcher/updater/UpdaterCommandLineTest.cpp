#include "launcher/updater/UpdaterCommandLine.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Service = UpdaterOptions::Service;

struct ParseCase
{
    const char* what;
    std::vector<std::string> args;
    Service service;
    const char* serviceArgument;
    bool visible, update, install;
    const char* exeName;
    const char* childCommandLine;
    const char* localPath;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, GivesTheOptions)
{
    const ParseCase& c = GetParam();
    const UpdaterOptions o = UpdaterCommandLine::parse(c.args, "/opt/vantiro");
    EXPECT_EQ(o.service, c.service) << c.what;
    EXPECT_EQ(o.serviceArgument, c.serviceArgument) << c.what;
    if (c.service != Service::None)
        return;
    EXPECT_EQ(o.visible, c.visible) << c.what;
    EXPECT_EQ(o.update, c.update) << c.what;
    EXPECT_EQ(o.install, c.install) << c.what;
    EXPECT_EQ(o.exeName, c.exeName) << c.what;
    EXPECT_EQ(o.childCommandLine, c.childCommandLine) << c.what;
    EXPECT_EQ(o.localPath, c.localPath) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseTable,
    ::testing::Values(
        ParseCase{"empty: full visible run", {}, Service::None, "", true, true, true, "vantiro", "", "/opt/vantiro"},
        ParseCase{"repair run", {"-exename:vantiro", "-update", "-install"}, Service::None, "", true, true, true,
                  "vantiro", "", "/opt/vantiro"},
        ParseCase{"localpath first with blanks and ' -'", {"-localpath:/home/a b -c/app", "-visible:0"},
                  Service::None, "", true, true, true, "vantiro", "", "/home/a b -c/app"},
        ParseCase{"localpath later", {"-update", "-localpath:/srv/x/"}, Service::None, "", true, true, false,
                  "vantiro", "", "/srv/x"},
        ParseCase{"exename and update", {"-exename:prog", "-update"}, Service::None, "", true, true, false, "prog",
                  "", "/opt/vantiro"},
        ParseCase{"cmdline keeps its blanks", {"-cmdline:abc def", "-update"}, Service::None, "", true, true, false,
                  "vantiro", "abc def", "/opt/vantiro"},
        ParseCase{"cmdline cannot trigger switches", {"-cmdline:x -update -install -visible:0 -kill:vantiro"},
                  Service::None, "", true, false, false, "vantiro", "x -update -install -visible:0 -kill:vantiro",
                  "/opt/vantiro"},
        ParseCase{"cmdline cannot name a request", {"-update", "-cmdline:-request:http://evil/"}, Service::None, "",
                  true, true, false, "vantiro", "-request:http://evil/", "/opt/vantiro"},
        ParseCase{"silent", {"-update", "-visible:0"}, Service::None, "", false, true, false, "vantiro", "",
                  "/opt/vantiro"},
        ParseCase{"switches are whole words", {"-updater", "-installed", "-visible:00"}, Service::None, "", true,
                  false, false, "vantiro", "", "/opt/vantiro"},
        ParseCase{"switch names are case-sensitive", {"-UPDATE"}, Service::None, "", true, false, false, "vantiro",
                  "", "/opt/vantiro"},
        ParseCase{"unknown text does nothing", {"hello"}, Service::None, "", true, false, false, "vantiro", "",
                  "/opt/vantiro"},
        ParseCase{"kill takes the rest", {"-kill:vantiro", "helper", "-request:x"}, Service::Kill,
                  "vantiro helper -request:x", true, false, false, "", "", ""},
        ParseCase{"kill wins over an earlier request", {"-request:https://h/p", "-kill:a"}, Service::Kill, "a", true,
                  false, false, "", "", ""},
        ParseCase{"request", {"-request:https://host/path?q=1"}, Service::Request, "https://host/path?q=1", true,
                  false, false, "", "", ""}));

TEST(UpdaterCommandLine, OnlyTheLaunchersRepairMayReinstallTheSameVersion)
{
    struct Case {
        std::vector<std::string> args;
        bool repair;
    };
    for (const Case& c : {Case {{"-exename:vantiro", "-update", "-install", "-repair"}, true},
             Case {{"-exename:vantiro", "-update", "-install"}, false}, Case {{"-update", "-repaired"}, false},
             Case {{"-cmdline:-repair", "-update"}, false}, Case {{}, false}}) {
        EXPECT_EQ(UpdaterCommandLine::parse(c.args, "/opt/vantiro").repair, c.repair)
            << (c.args.empty() ? std::string("(none)") : c.args.back());
    }
}

TEST(UpdaterCommandLine, AnArgumentThatIsNoSwitchIsNamed)
{
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> unknown;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{"-exename:vantiro", "-update", "-install", "-repair"}, std::nullopt},
        {{"-localpath:/a b", "-visible:0", "-cmdline:x y", "-request:https://h/p"}, std::nullopt},
        {{"-kill:vantiro", "helper", "anything"}, std::nullopt}, // the kill list takes the rest
        {{"hello"}, "hello"},
        {{"-update", "--verbose"}, "--verbose"},
        {{"-updater"}, "-updater"},
        {{"-visible:1"}, "-visible:1"},
        {{"-UPDATE"}, "-UPDATE"},
        {{""}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdaterCommandLine::firstUnknown(c.args), c.unknown) << (c.args.empty() ? "(none)" : c.args.back());
}

} // namespace
