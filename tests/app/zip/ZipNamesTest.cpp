/*
 * Checks, through tables of input and expected output, how names stored in a zip turn into paths
 * and how zip times convert. Tidying a name and judging it are separate steps: the first may leave
 * a climb at the front, and the second refuses it. The tests touch no archive or disk, and the one
 * piece of process state they change is the time zone.
 */
#include "app/zip/ZipNames.h"
#include "app/zip/ZipTimes.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ZipNames, SafeNameDropsDrivesLeadingSeparatorsAndClimbs)
{
    // In the first row the drive and its separator go, then "a\.." cancels out, leaving "b.txt".
    // Separators that survive keep their own kind.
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

TEST(ZipNames, NamesThatAreNoUtf8AreReadAsCodePage437)
{
    const struct {
        const char* stored;
        const char* utf8;
    } cases[] = {
        {"plain/name.txt", "plain/name.txt"},
        {"caf\xc3\xa9/\xe4\xbd\xa0\xe5\xa5\xbd.png", "caf\xc3\xa9/\xe4\xbd\xa0\xe5\xa5\xbd.png"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
        {"caf\x82.txt", "caf\xc3\xa9.txt"},
        {"Ef\xff\xb0", "Ef\xc2\xa0\xe2\x96\x91"},
        // A cut sequence, an overlong '/', a surrogate: no UTF-8, so each
        // byte is its own character and no separator appears.
        {"a\xc3", "a\xe2\x94\x9c"},
        {"\xc0\xaf", "\xe2\x94\x94\xc2\xbb"},
        {"\xed\xa0\x80", "\xcf\x86\xc3\xa1\xc3\x87"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zipNameAsUtf8(c.stored), c.utf8) << c.stored;
}

// Unlike the tidying above, a ".." is refused wherever it stands, even in "a/../b", which would
// end up inside the base.
TEST(ZipNames, ContainedPathRefusesEveryWayOutOfTheBase)
{
    using Parts = std::vector<std::string>;
    EXPECT_EQ(containedZipPath("a/b.txt"), (Parts {"a", "b.txt"}));
    EXPECT_EQ(containedZipPath("a\\b\\c.txt"), (Parts {"a", "b", "c.txt"}));
    EXPECT_EQ(containedZipPath("./a//b/"), (Parts {"a", "b"}));
    // Three dots are an ordinary file name; a part has to be exactly ".." to climb.
    EXPECT_EQ(containedZipPath("..."), (Parts {"..."}));
    for (const char* outside : {"../x", "a/../b", "a\\..\\b", "..", "/abs", "\\abs", "C:x", "c:\\x"})
        EXPECT_FALSE(containedZipPath(outside)) << outside;
}

TEST(ZipTimes, DosAndUnixTimesBecomeFileTimes)
{
    // DOS stamps carry no zone, so the expected values hold for a fixed one; tzset makes the C
    // library take up the changed variable.
    setenv("TZ", "UTC", 1);
    tzset();
    EXPECT_EQ(unixTimeToFileTime(0), 116444736000000000ULL);
    EXPECT_EQ(unixTimeToFileTime(-1), 116444736000000000ULL - 10000000ULL);
    // 2020-01-02 03:04:06
    const std::uint16_t date = ((2020 - 1980) << 9) | (1 << 5) | 2;
    // DOS time counts seconds in steps of two, so the stored 3 means 6 seconds.
    const std::uint16_t time = (3 << 11) | (4 << 5) | 3;
    EXPECT_EQ(dosTimeToFileTime(date, time), unixTimeToFileTime(1577934246));
    // File times count 100 ns units, so 5 extra units come back as 500 ns.
    const timespec ts = fileTimeToTimespec(unixTimeToFileTime(1577934246) + 5);
    EXPECT_EQ(ts.tv_sec, 1577934246);
    EXPECT_EQ(ts.tv_nsec, 500);
}
