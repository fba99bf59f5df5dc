/*
 * Checks reading and writing of INI-style profile files through the GetPrivateProfile and
 * WritePrivateProfile calls and through ProfileFile::load. Each test puts its files under the root
 * of its own TempXdgEnv and hands the calls full paths. Most tests lay down exact bytes or write a
 * key, then read it back and compare text and counts. The rest cover input that holds no text,
 * paths that are not regular files, and a writer process killed during a save, where what remains
 * on disk matters as much as the returned value.
 */
#include "platform/win32/ProfileFile.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct ReadCase {
    const char* name;
    const char* fileText; // null: no file
    const char* group;
    const char* key;
    const char* defaultValue;
    // Size passed to the call, terminating null included; it must not exceed the 64 bytes of the
    // test's buffer.
    DWORD size;
    const char* expected;
};

class ProfileRead : public ::testing::TestWithParam<ReadCase> {};

} // namespace

// Runs once per table row. The returned count is compared with the expected text's length, so it
// is in bytes and leaves out the terminating null, even when the text was cut.
TEST_P(ProfileRead, GivesValueOrDefaultCutToTheBuffer)
{
    const ReadCase& c = GetParam();
    TempXdgEnv env;
    const std::string path = env.root() + "/t.ini";
    if (c.fileText)
        writeWholeFile(path, c.fileText);
    char buffer[64];
    // Filling the buffer first means a call that wrote no terminating null leaves X characters
    // behind the text, and the comparison fails.
    std::memset(buffer, 'X', sizeof buffer);
    DWORD n = GetPrivateProfileString(c.group, c.key, c.defaultValue, buffer, c.size, path.c_str());
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(n, std::strlen(c.expected));
}

// The size leaves room for the null: size 5 cuts "abcdefghij" to the four bytes "abcd", and size 4
// cuts the default to "abc". In the last row three bytes would be free, but the character after
// "ab" takes three of its own, so it is dropped whole instead of leaving one stray byte. The
// second row shows that trailing blanks of a default are dropped too.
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
    // Low byte first, to match the little-endian mark FF FE above. The loop stops at the literal's
    // terminating null, which is not written to the file.
    for (const char16_t* p = text; *p; ++p) {
        bytes.push_back(static_cast<char>(*p & 0xFF));
        bytes.push_back(static_cast<char>(*p >> 8));
    }
    writeWholeFile(path, bytes);
    char buffer[64];
    // The count is of UTF-8 bytes, not characters: three characters of three bytes each give 9.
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

    // Adds a second group, then replaces a key that exists in the first; the reads below show that
    // neither write disturbed the other group.
    EXPECT_TRUE(WritePrivateProfileString("other", "x", "1", path.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("filtername", "name", "My Cam", path.c_str()));
    char buffer[64];
    GetPrivateProfileString("filtername", "name", "", buffer, sizeof buffer, path.c_str());
    EXPECT_STREQ(buffer, "My Cam");
    EXPECT_EQ(GetPrivateProfileInt("other", "x", 7, path.c_str()), 1u);
    // A missing key gives the caller's default, 7, which differs from the stored 1 so the two
    // outcomes cannot be confused.
    EXPECT_EQ(GetPrivateProfileInt("other", "missing", 7, path.c_str()), 7u);

    // A null value removes the key, so the next read falls back to the default.
    EXPECT_TRUE(WritePrivateProfileString("other", "x", nullptr, path.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("other", "x", 7, path.c_str()), 7u);
    // Missing parent folders are not created; the write reports failure.
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", (env.root() + "/no/such/dir/f.ini").c_str()));
}

TEST(ProfileWide, CountsUtf16Units)
{
    TempXdgEnv env;
    const std::string path = env.root() + "/filtername.ini";
    // Widens the path byte by byte, which is right only while the path is plain ASCII.
    const std::u16string wpath(path.begin(), path.end());
    // One unit more than a 64-unit buffer can hold beside its null, so 63 come back. Each
    // character is three bytes in UTF-8, so a size or count taken in bytes would give another
    // number.
    std::u16string name(64, u'摄');
    ASSERT_TRUE(WritePrivateProfileStringW(u"filtername", u"name", name.c_str(), wpath.c_str()));
    char16_t buffer[64];
    DWORD n = GetPrivateProfileStringW(u"filtername", u"name", u"", buffer, 64, wpath.c_str());
    EXPECT_EQ(n, 63u);
    EXPECT_EQ(std::u16string(buffer), std::u16string(63, u'摄'));
}

namespace {

// Encodes the text as UTF-16 bytes in the chosen order, with or without a leading byte order mark.
std::string utf16Bytes(const std::u16string& text, bool bigEndian, bool mark)
{
    std::string bytes;
    auto put = [&](char16_t u) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        bytes += bigEndian ? std::string {hi, lo} : std::string {lo, hi};
    };
    // The mark goes through the same helper as the text, so it comes out as FE FF for big-endian
    // and FF FE for little-endian.
    if (mark)
        put(0xFEFF);
    for (char16_t u : text)
        put(u);
    return bytes;
}

} // namespace

// Whatever encoding the name file came in, the name is read; bytes that are
// no text read as nothing, and the write that follows replaces them whole.
TEST(ProfileEncodings, ReadsEveryUtf16FormAndReplacesOnlyWhatHeldNoText)
{
    TempXdgEnv env;
    const std::u16string text = u"[filtername]\r\nname=Caméra 相机\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        const char* value; // null: nothing readable
    };
    // The garbage row passes its length, 16, because it holds null bytes at which a plain C string
    // would end. The last two rows hold an escape character and a byte that is not valid UTF-8;
    // both are expected back unchanged.
    const Case cases[] = {
        {"Utf16LeMark", utf16Bytes(text, false, true), "Caméra 相机"},
        {"Utf16BeMark", utf16Bytes(text, true, true), "Caméra 相机"},
        {"Utf16LeBare", utf16Bytes(text, false, false), "Caméra 相机"},
        {"Utf16BeBare", utf16Bytes(text, true, false), "Caméra 相机"},
        {"Utf8Mark", "\xEF\xBB\xBF[filtername]\nname=Caméra\n", "Caméra"},
        {"Garbage", std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16), nullptr},
        {"RandomBytes", "\x9f\x03[filtername\xc3\x28\x1fname=\xff\x80", nullptr},
        {"EscapeInAName", "[filtername]\nname=a\x1b[2Jb\n", "a\x1b[2Jb"},
        {"Latin1", "[filtername]\nname=Cam\xe9ra\n", "Cam\xe9ra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = env.root() + "/" + c.name + ".ini";
        writeWholeFile(path, c.bytes);
        char buffer[64];
        GetPrivateProfileString("filtername", "name", "", buffer, sizeof buffer, path.c_str());
        EXPECT_STREQ(buffer, c.value ? c.value : "");
        // Writes a different key, so whatever happens to the name afterwards is the work of the
        // rewrite and not of the new value.
        ASSERT_TRUE(WritePrivateProfileString("filtername", "other", "1", path.c_str()));
        const std::string after = readWholeFile(path);
        if (c.value) {
            EXPECT_EQ(ProfileFile::load(path).value("filtername", "name").value_or(""), c.value) << after;
        } else {
            // Nothing of the unreadable bytes survives: the file is exactly the new group and key,
            // with CRLF line ends.
            EXPECT_EQ(after, "[filtername]\r\nother=1\r\n");
        }
    }
}

// A file that is there but cannot be read is reported, read as empty, and
// never written over; a pipe is not waited on.
TEST(ProfileEncodings, WhatCannotBeReadIsNeitherWaitedOnNorReplaced)
{
    TempXdgEnv env;
    struct Case {
        const char* name;
        void (*make)(const std::string&);
        const char* cause;
    };
    const Case cases[] = {
        {"folder", [](const std::string& p) { std::filesystem::create_directories(p); }, "Is a directory"},
        {"pipe", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = env.root() + "/" + c.name + ".ini";
        c.make(path);
        // Taken before the calls, to show afterwards that the failed write did not put a regular
        // file in place of the folder or pipe.
        const auto type = std::filesystem::status(path).type();
        ProfileFile::Status status;
        std::string error;
        // Opening a pipe for reading normally blocks until a writer comes, and none does here, so
        // a load that waited would hang the test.
        ProfileFile::load(path, &status, &error);
        EXPECT_EQ(status, ProfileFile::Status::Unreadable);
        EXPECT_EQ(error, "cannot read " + path + ": " + c.cause);
        char buffer[16];
        // The default "none" is returned, 4 bytes long, although the file exists.
        EXPECT_EQ(GetPrivateProfileString("config", "ver", "none", buffer, sizeof buffer, path.c_str()), 4u);
        EXPECT_FALSE(WritePrivateProfileString("config", "ver", "1", path.c_str()));
        EXPECT_NE(ProfileLastError().find(path + ": " + c.cause), std::string::npos) << ProfileLastError();
        EXPECT_EQ(std::filesystem::status(path).type(), type);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    }
}

// A writer killed half way through a save (here by the file size limit's
// signal, as a kill would) leaves the old file whole under its name, and
// its temporary under a name of its own ("x.ini.AbC123") that no other
// writer shares and that the program's start knows to remove; the next
// save goes through.
TEST(ProfileWrite, AWriterKilledHalfWayLeavesTheOldFileWhole)
{
    TempXdgEnv env;
    const std::string folder = env.root() + "/profile";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/x.ini";
    ASSERT_TRUE(WritePrivateProfileString("config", "ver", "1", path.c_str()));
    const std::string old = readWholeFile(path);

    // The save runs in a child process because the signal ends the whole process that makes it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The value written below is 65536 bytes, far over this 4096-byte limit, so the save is
        // cut off part way.
        rlimit limit {4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // The default action of SIGXFSZ also dumps core; a limit of zero keeps a core file from
        // being left behind.
        rlimit noCore {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // Were the signal inherited as ignored, the write would return an error instead of killing
        // the child.
        std::signal(SIGXFSZ, SIG_DFL);
        WritePrivateProfileString("config", "ver", std::string(64 * 1024, '2').c_str(), path.c_str());
        // Reached only if the child was not killed; the parent's signal check then fails. Leaving
        // with _exit skips exit handlers and the flushing of output buffers copied from the
        // parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;

    EXPECT_EQ(readWholeFile(path), old);
    std::vector<std::string> left;
    // Collects everything in the folder but the profile itself; exactly one leftover is expected.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path() != path)
            left.push_back(entry.path().filename().string());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(std::regex_match(left[0], std::regex("x\\.ini\\.[A-Za-z0-9]{6}"))) << left[0];

    // The leftover temporary is still in the folder here, and must not stand in the way of a new
    // save.
    EXPECT_TRUE(WritePrivateProfileString("config", "ver", "3", path.c_str()));
    char buffer[8];
    GetPrivateProfileString("config", "ver", "", buffer, sizeof buffer, path.c_str());
    EXPECT_STREQ(buffer, "3");
}
