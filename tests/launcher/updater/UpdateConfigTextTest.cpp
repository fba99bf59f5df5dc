#include "launcher/updater/UpdateConfigText.h"

#include <gtest/gtest.h>

namespace {

struct ValueCase
{
    const char* what;
    std::string text;
    const char* section;
    const char* key;
    std::size_t limit;
    const char* expected;
};

class ConfigValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ConfigValue, ReadsAsTheServerWroteIt)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(UpdateConfigText::value(c.text, c.section, c.key, "DEF", c.limit), c.expected) << c.what;
}

const std::string kAnswer = "[OvelaCameraUpdate]\r\nName=setup.tar.gz\r\nVersion=2.1.0.7\r\nfilesize=512\r\n"
                            "[config]\r\nshowversion=2.1.0.7\r\nMaxSpeed=0\r\nconfig0=https://a/x\r\n"
                            "[comment]\r\nb\r\n1. new\r\ne\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ConfigValue,
    ::testing::Values(
        ValueCase{"plain key", kAnswer, "OvelaCameraUpdate", "Name", 259, "setup.tar.gz"},
        ValueCase{"case of names ignored, value kept", "[OVELACAMERAUPDATE]\nnAmE=SetUp.EXE\n", "OvelaCameraUpdate",
                  "Name", 259, "SetUp.EXE"},
        ValueCase{"blank before = belongs to the key", "[OvelaCameraUpdate]\nName = x\n", "OvelaCameraUpdate", "Name",
                  259, "DEF"},
        ValueCase{"byte order mark hides the first header", "\xEF\xBB\xBF[OvelaCameraUpdate]\nName=x\n",
                  "OvelaCameraUpdate", "Name", 259, "DEF"},
        ValueCase{"single line, CR LF", "[config]\r\nconfig0=a\r\n", "config", "config0", 259, "a"},
        ValueCase{"whole single-line section", "[config]\r\nconfig0=a\r\n", "config", "", 1048575, "config0=a"},
        ValueCase{"whole section trims outer line breaks", "[comment]\n\n\nb\nline\ne\n\n\n", "comment", "", 1048575,
                  "b\r\nline\r\ne"},
        ValueCase{"key of another section not found", kAnswer, "config", "Name", 259, "DEF"},
        ValueCase{"first section of a name wins", "[a]\nx=1\n[b]\ny=2\n[a]\ny=3\n", "a", "y", 259, "DEF"},
        ValueCase{"first key line wins", "[a]\nx=1\nx=2\n", "a", "x", 259, "1"},
        ValueCase{"a [ line ends the section", "[a]\n[junk\nx=1\n", "a", "x", 259, "DEF"},
        ValueCase{"header with trailing text ignored", "[a] \nx=1\n", "a", "x", 259, "DEF"},
        ValueCase{"empty section, next header follows", "[a]\n[b]\nx=1\n", "a", "x", 259, "DEF"},
        ValueCase{"empty value", "[a]\nx=\n", "a", "x", 259, ""},
        ValueCase{"value at its limit", "[a]\nx=12345\n", "a", "x", 5, "12345"},
        ValueCase{"value past its limit refused", "[a]\nx=123456\n", "a", "x", 5, "DEF"},
        ValueCase{"empty text", "", "a", "x", 259, "DEF"},
        ValueCase{"value keeps inner blanks and no trimming", "[a]\nx= v w \n", "a", "x", 259, " v w "}));

TEST(ConfigNotes, TakesTheLinesBetweenTheMarkerLines)
{
    struct Case
    {
        const char* body;
        const char* expected;
    } cases[] = {
        {"b\r\n1. new\r\n2. better\r\ne", "1. new\r\n2. better"}, // letters inside the notes are text
        {"intro\nb\nline\ne\nafter", "line"},
        {"e\nb\nline", ""},   // end marker before the start: nothing, never a negative length
        {"b\nline", ""},      // no end marker
        {"line\ne", ""},      // no start marker
        {"b\ne", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateConfigText::notes(c.body), c.expected) << c.body;
}

TEST(ConfigNotes, ReadsTheCommentSectionOfAnAnswer)
{
    const std::string body = UpdateConfigText::value(kAnswer, "comment", "", "", 1048575);
    EXPECT_EQ(UpdateConfigText::notes(body), "1. new");
}

} // namespace
