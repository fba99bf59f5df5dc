#include "platform/win32/ProfileFile.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

struct ReadCase {
    const char* name;
    const char* fileText; // null: no file
    const char* group;
    const char* key;
    const char* defaultValue;
    DWORD size;
    const char* expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

} // namespace

TEST_P(ProfileRead, GivesValueOrDefaultCutToTheBuffer)
{
    const ReadCase& c = GetParam();
    TempXdgEnv env;
    const std::string path = env.root() + "/t.ini";
    if (c.fileText)
        writeWholeFile(path, c.fileText);
    char buffer[64];
    std::memset(buffer, 'X', sizeof buffer);
    DWORD n = GetPrivateProfileString(c.group, c.key, c.defaultValue, buffer, c.size, path.c_str());
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(n, std::strlen(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProfileRead,
    ::testing::Values(
        ReadCase{"MissingFile", nullptr, "config", "ver", "dflt", 64, "dflt"},
        ReadCase{"MissingKey", "[config]\nother=1\n", "config", "ver", "dflt  ", 64, "dflt"},
        ReadCase{"MissingGroup", "[other]\nver=1\n", "config", "ver", "", 64, ""},
        ReadCase{"Found", "[config]\r\nver = 1.0.0.1 \r\n", "config", "ver", "", 64, "1.0.0.1"},
        ReadCase{"CaseInsensitive", "[Config]\nVER=2\n", "config", "ver", "", 64, "2"},
        ReadCase{"QuotesStripped", "[a]\nk=\" spaced \"\n", "a", "k", "", 64, " spaced "},
        ReadCase{"LongValueCut", "[filtername]\nname=abcdefghij\n", "filtername", "name", "", 5, "abcd"},
        ReadCase{"DefaultCut", nullptr, "a", "k", "abcdefghij", 4, "abc"},
        ReadCase{"Utf8NeverSplit", "[a]\nk=ab虚\n", "a", "k", "", 4, "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileRead, ToleratesUtf16FileWithByteOrderMark)
{
    TempXdgEnv env;
    const std::string path = env.root() + "/u16.ini";
    const char16_t text[] = u"[filtername]\r\nname=摄像头\r\n";
    std::string bytes = "\xFF\xFE";
    for (const char16_t* p = text; *p; ++p) {
        bytes.push_back(static_cast<char>(*p & 0xFF));
        bytes.push_back(static_cast<char>(*p >> 8));
    }
    writeWholeFile(path, bytes);
    char buffer[64];
    EXPECT_EQ(GetPrivateProfileString("filtername", "name", "", buffer, sizeof buffer, path.c_str()), 9u);
    EXPECT_STREQ(buffer, "摄像头");
}

TEST(ProfileWrite, CreatesFileAndKeepsOtherLines)
{
    TempXdgEnv env;
    const std::string path = env.root() + "/filtername.ini";
    ASSERT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(WritePrivateProfileString("filtername", "name", "Vantiro", path.c_str()));
    ASSERT_TRUE(std::filesystem::exists(path));

    EXPECT_TRUE(WritePrivateProfileString("other", "x", "1", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("filtername", "name", "My Cam", path.c_str()));
    char buffer[64];
    GetPrivateProfileString("filtername", "name", "", buffer, sizeof buffer, path.c_str());
    EXPECT_STREQ(buffer, "My Cam");
    EXPECT_EQ(GetPrivateProfileInt("other", "x", 7, path.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileInt("other", "missing", 7, path.c_str()), 7u);

    EXPECT_TRUE(WritePrivateProfileString("other", "x", nullptr, path.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("other", "x", 7, path.c_str()), 7u);
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", (env.root() + "/no/such/dir/f.ini").c_str()));
}

TEST(ProfileWide, CountsUtf16Units)
{
    TempXdgEnv env;
    const std::string path = env.root() + "/filtername.ini";
    const std::u16string wpath(path.begin(), path.end());
    std::u16string name(64, u'摄');
    ASSERT_TRUE(WritePrivateProfileStringW(u"filtername", u"name", name.c_str(), wpath.c_str()));
    char16_t buffer[64];
    DWORD n = GetPrivateProfileStringW(u"filtername", u"name", u"", buffer, 64, wpath.c_str());
    EXPECT_EQ(n, 63u);
    EXPECT_EQ(std::u16string(buffer), std::u16string(63, u'摄'));
}
