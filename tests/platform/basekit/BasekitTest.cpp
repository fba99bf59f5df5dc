#include "platform/basekit/AppPaths.h"
#include "platform/basekit/MacAddress.h"
#include "platform/basekit/Md5.h"
#include "tests/support/TempXdgEnv.h"
#include "platform/basekit/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ov::common::tools;

TEST(AppPaths, ConfigFolderFollowsXdgDataHomeWithSlashes)
{
    TempXdgEnv env;
    EXPECT_EQ(get_app_data_directory_utf8("vantiro\\config"), env.dataHome() + "/vantiro/config");
    EXPECT_EQ(get_app_data_directory_utf8("vantiro\\"), env.dataHome() + "/vantiro/");
    EXPECT_EQ(config_directory_utf8(), env.dataHome() + "/vantiro/config");
}

TEST(AppPaths, DefaultsToLocalShareWhenXdgUnsetOrRelative)
{
    TempXdgEnv env;
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(get_app_data_directory_utf8("vantiro\\config"), env.root() + "/home/.local/share/vantiro/config");
    setenv("XDG_DATA_HOME", "relative/path", 1);
    EXPECT_EQ(get_app_data_directory_utf8("x"), env.root() + "/home/.local/share/x");
}

TEST(Md5, KnownDigests)
{
    EXPECT_EQ(md5_hex(std::string()), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_hex(std::string("The quick brown fox jumps over the lazy dog")),
              "9e107d9d372bb6826bd81d3542a419d6");
    TempXdgEnv env;
    writeWholeFile(env.root() + "/f", "The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(md5_file_hex(env.root() + "/f"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(md5_file_hex(env.root() + "/missing"), "");
}

TEST(MacAddress, TwelveHexDigitsOrEmpty)
{
    const std::string mac = get_mac_address();
    if (!mac.empty()) {
        ASSERT_EQ(mac.size(), 12u);
        EXPECT_EQ(mac.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}

TEST(TextCodec, RoundTripsAndReplacesBrokenInput)
{
    const std::string text = "Vantiro 虚拟摄像头 \xF0\x9F\x8E\xA5";
    const std::u16string wide = utf8_to_utf16(text);
    EXPECT_EQ(wide.size(), 8u + 5u + 1u + 2u);
    EXPECT_EQ(utf16_to_utf8(wide), text);
    EXPECT_EQ(utf8_to_utf16("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(utf8_to_utf16("\xE4\xBD"), u"\uFFFD\uFFFD");
    EXPECT_EQ(utf8_to_ansi(text), text);
}
