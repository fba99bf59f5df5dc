/*
 * Checks the helpers behind a crash report: cleaning the parts of its name, building text in a
 * fixed buffer, turning seconds into a date, and finding the file an address was loaded from.
 */
#include "platform/crash/CrashText.h"
#include "platform/crash/ModuleLookup.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace ov::crash;

TEST(CrashText, DumpNamePartsKeepTheSeparatorsApart)
{
    // Hyphens are replaced one for one and runs are not merged: "-a--b-" becomes "_a__b_".
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", "null"},
        {"libHalvane.so", "libHalvane.so"},
        {"vantiro-launcher", "vantiro_launcher"},
        {"-a--b-", "_a__b_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dumpNamePart(c.in), c.out) << c.in;
    EXPECT_EQ(dumpNamePart(std::string(300, 'x')).size(), 64u);
}

TEST(CrashText, NumbersAndCutting)
{
    char buffer[32];
    CrashText text(buffer, sizeof buffer);
    text.addHex(0x1A2B3, 8).add(" ").addDecimal(7, 2).add(" ").addSignedDecimal(-42).add(" ").addHex(0);
    EXPECT_STREQ(text.c_str(), "0001A2B3 07 -42 0");
    EXPECT_FALSE(text.cut());

    // Six bytes hold five characters and the terminator, so "abcdefgh" ends as "abcde" and is
    // marked as cut.
    char small[6];
    CrashText cut(small, sizeof small);
    cut.add("abcdefgh");
    EXPECT_STREQ(cut.c_str(), "abcde");
    EXPECT_TRUE(cut.cut());
}

TEST(CrashText, CivilTime)
{
    // 951868799 is the last second of a leap day. -1 must round down to the day before 1970, not
    // towards zero.
    const struct {
        long long seconds;
        CivilTime expected;
    } cases[] = {
        {0, {1970, 1, 1, 0, 0, 0}},
        {951868799, {2000, 2, 29, 23, 59, 59}},
        {1797154265, {2026, 12, 13, 9, 31, 5}},
        {-1, {1969, 12, 31, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        const CivilTime t = civilTime(c.seconds);
        EXPECT_EQ((std::vector<int> {t.year, t.month, t.day, t.hour, t.minute, t.second}),
            (std::vector<int> {c.expected.year, c.expected.month, c.expected.day, c.expected.hour, c.expected.minute,
                c.expected.second}))
            << c.seconds;
    }
}

TEST(ModuleLookup, FindsTheFileOfAnAddress)
{
    char path[4096];
    std::uintptr_t offset = 0;
    // civilTime is linked into this test program, so its address must lead to the running
    // executable.
    ASSERT_TRUE(faultModuleInfo(reinterpret_cast<std::uintptr_t>(&civilTime), path, sizeof path, &offset));
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::canonical("/proc/self/exe"));
    EXPECT_GT(offset, 0u);

    int onStack = 0;
    // Stack memory is mapped but has no file behind it.
    EXPECT_FALSE(faultModuleInfo(reinterpret_cast<std::uintptr_t>(&onStack), path, sizeof path, &offset));
    EXPECT_FALSE(faultModuleInfo(0, path, sizeof path, &offset));
}
