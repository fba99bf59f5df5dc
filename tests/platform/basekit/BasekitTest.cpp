/*
 * Checks the platform helpers for data paths, digests, the network address, text conversion and
 * private folders. Tests that touch the environment or the disk make a TempXdgEnv first and build
 * their expected paths from it. The folder test gives files to another user, so it needs the right
 * to change owners and stops at its first chown() without it.
 */
#include "platform/basekit/AppPaths.h"
#include "platform/basekit/MacAddress.h"
#include "platform/basekit/Md5.h"
#include "platform/basekit/OwnFolder.h"
#include "tests/support/TempXdgEnv.h"
#include "platform/basekit/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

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
    // The XDG rules have relative paths ignored, so this one counts as unset.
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
    // A missing file gives an empty text, which no digest is, not even that of an empty file.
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
    // "Vantiro " is 8 units, the Chinese characters 5, the space 1, and the emoji, past U+FFFF, a
    // surrogate pair of 2.
    EXPECT_EQ(wide.size(), 8u + 5u + 1u + 2u);
    EXPECT_EQ(utf16_to_utf8(wide), text);
    // The literal is split because b is a hex digit and would be read as part of the \xFF escape.
    EXPECT_EQ(utf8_to_utf16("a\xFF" "b"), u"a\uFFFDb");
    // The first two bytes of a three-byte character, broken off there, give one replacement each,
    // not one for both.
    EXPECT_EQ(utf8_to_utf16("\xE4\xBD"), u"\uFFFD\uFFFD");
    EXPECT_EQ(utf8_to_ansi(text), text);
}

// The data folder is the user's alone: one of another user's is refused,
// never used, whether named itself or through a link; a link of the user's
// own to a folder of their own is the user's choice and is used.
TEST(OwnFolder, AFolderOfAnotherUserIsRefusedAndAnOwnLinkToAnOwnFolderUsed)
{
    namespace fs = std::filesystem;
    TempXdgEnv env;
    const std::string root = env.root();
    const uid_t other = ::getuid() == 65534 ? 65533 : 65534;
    fs::create_directories(root + "/theirs");
    ASSERT_EQ(::chown((root + "/theirs").c_str(), other, other), 0);
    fs::create_directories(root + "/mine");
    // Opened to 0755 so that the check for 0700 below shows make() tightening a folder that
    // already exists.
    fs::permissions(root + "/mine", fs::perms(0755));
    fs::create_symlink(root + "/mine", root + "/link-to-mine");
    fs::create_symlink(root + "/theirs", root + "/link-to-theirs");
    fs::create_symlink(root + "/mine", root + "/their-link-to-mine");
    // lchown() changes the owner of the link, not of the folder it leads to, so here only the link
    // is another user's.
    ASSERT_EQ(::lchown((root + "/their-link-to-mine").c_str(), other, other), 0);
    const struct {
        const char* folder;
        bool used;
        const char* said;
    } cases[] = {
        {"/new/vantiro", true, ""},
        {"/theirs", false, "belongs to another user"},
        {"/link-to-mine", true, ""},
        {"/link-to-theirs", false, "belongs to another user"},
        {"/their-link-to-mine", false, "is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        std::string error;
        EXPECT_EQ(OwnFolder::make(root + c.folder, error), c.used) << error;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        if (c.used) {
            // status() follows links, so for link-to-mine this is the mode of the folder behind
            // it.
            EXPECT_EQ(unsigned(fs::status(root + c.folder).permissions()) & 0777u, 0700u);
        }
        // The check that changes nothing takes the folder as make() did.
        std::string checked;
        EXPECT_EQ(OwnFolder::check(root + c.folder, checked), c.used) << checked;
        EXPECT_NE(checked.find(c.said), std::string::npos) << checked;
    }
}
