#include "app/zip/ZipNames.h"
#include "app/zip/ZipTimes.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ZipNames, SafeNameDropsDrivesLeadingSeparatorsAndClimbs)
{
    const struct {
        const char* stored;
        const char* safe;
    } cases[] = {
        {"C:\\a\\..\\b.txt", "b.txt"},
        {"x\\..\\y\\..\\z", "z"},
        {"a/b/../c/d.txt", "c/d.txt"},
        {"\\\\server\\share\\f", "server\\share\\f"},
        {"dir/sub/file.png", "dir/sub/file.png"},
        {"/etc/passwd", "etc/passwd"},
        // What the clean-up leaves for the containment check to refuse.
        {"../x", "../x"},
        {"/../c", "../c"},
        {"a/../../b", "../b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeSafeZipName(c.stored), c.safe) << c.stored;
}

TEST(ZipNames, ContainedPathRefusesEveryWayOutOfTheBase)
{
    using Parts = std::vector<std::string>;
    EXPECT_EQ(containedZipPath("a/b.txt"), (Parts {"a", "b.txt"}));
    EXPECT_EQ(containedZipPath("a\\b\\c.txt"), (Parts {"a", "b", "c.txt"}));
    EXPECT_EQ(containedZipPath("./a//b/"), (Parts {"a", "b"}));
    EXPECT_EQ(containedZipPath("..."), (Parts {"..."}));
    for (const char* outside : {"../x", "a/../b", "a\\..\\b", "..", "/abs", "\\abs", "C:x", "c:\\x"})
        EXPECT_FALSE(containedZipPath(outside)) << outside;
}

TEST(ZipTimes, DosAndUnixTimesBecomeFileTimes)
{
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(unixTimeToFileTime(0), 116444736000000000ULL);
    EXPECT_EQ(unixTimeToFileTime(-1), 116444736000000000ULL - 10000000ULL);
    // 2020-01-02 03:04:06
    const std::uint16_t date = ((2020 - 1980) << 9) | (1 << 5) | 2;
    const std::uint16_t time = (3 << 11) | (4 << 5) | 3;
    EXPECT_EQ(dosTimeToFileTime(date, time), unixTimeToFileTime(1577934246));
    const timespec ts = fileTimeToTimespec(unixTimeToFileTime(1577934246) + 5);
    EXPECT_EQ(ts.tv_sec, 1577934246);
    EXPECT_EQ(ts.tv_nsec, 500);
}
