/*
 * Checks the CameraFormats helpers that group a camera's capabilities by subtype, name the
 * subtypes and pick a size for a wanted resolution. The choices are returned as indexes into the
 * size list of one format, so the order in which capabilities were added matters. A range check
 * for camera control values is covered as well.
 */
#include "src/capture/CameraFormats.h"

#include <gtest/gtest.h>

namespace {

// Packs the four characters into the first GUID field, lowest byte first, followed by the fixed
// tail that FOURCC media subtypes share. "YUY2" becomes 0x32595559. The array of 5 is the four
// characters and their terminating null.
GUID fourcc(const char (&c)[5])
{
    return GUID {static_cast<std::uint32_t>(c[0] | c[1] << 8 | c[2] << 16 | c[3] << 24), 0, 0x10,
        {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

const GUID kYuy2 = fourcc("YUY2");
const GUID kMjpg = fourcc("MJPG");

CameraFormats::FormatList oneFormat(std::vector<QSize> sizes)
{
    return {{"YUY2", kYuy2, std::move(sizes)}};
}

} // namespace

// Formats and sizes keep the order in which they were first added, even when the subtypes
// alternate. A negative height is stored as its absolute value, and a repeated size is kept as an
// entry of its own, so later indexes are not shifted.
TEST(CameraFormats, CapabilitiesGroupBySubtypeInFirstSeenOrder)
{
    CameraFormats::FormatList list;
    CameraFormats::addCapability(list, kYuy2, 640, 480);
    CameraFormats::addCapability(list, kMjpg, 1280, 720);
    CameraFormats::addCapability(list, kYuy2, 320, -240);
    CameraFormats::addCapability(list, kMjpg, 640, 480);
    CameraFormats::addCapability(list, kMjpg, 640, 480);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "YUY2");
    EXPECT_EQ(list[0].sizes, (std::vector<QSize> {{640, 480}, {320, 240}}));
    EXPECT_EQ(list[1].name, "MJPG");
    EXPECT_EQ(list[1].sizes, (std::vector<QSize> {{1280, 720}, {640, 480}, {640, 480}}));
}

TEST(CameraFormats, NamesFollowTheTable)
{
    EXPECT_EQ(CameraFormats::formatName(fourcc("YUYV")), "YUYV");
    EXPECT_EQ(CameraFormats::formatName(fourcc("IA44")), "IA44");
    EXPECT_EQ(
        CameraFormats::formatName(GUID {0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}}),
        "RGB32");
    // A well-formed subtype that has no table entry gets this fallback; the name is not built from
    // its four characters.
    EXPECT_EQ(CameraFormats::formatName(fourcc("NV12")), "Unknown");
}

TEST(CameraFormats, AutomaticChoicePrefersExactThenSmallestCoveringSize)
{
    struct Case {
        std::vector<QSize> sizes;
        // All are asked for 640x480. An exact match wins even behind a covering size (index 3);
        // otherwise the smallest size that covers the request is taken, 800x600 over 1280x720. If
        // none covers it, the larger 320x240 is expected, equal sizes give the first one, and an
        // empty list gives -1.
        int expected;
    } cases[] = {
        {{{320, 240}, {800, 600}, {1280, 720}, {640, 480}}, 3},
        {{{320, 240}, {1280, 720}, {800, 600}}, 2},
        {{{160, 120}, {320, 240}}, 1},
        {{{640, 360}, {1280, 720}}, 0}, // equal width, smaller height wins at once
        {{{800, 600}, {800, 600}}, 0},
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraFormats::automaticIndex(oneFormat(c.sizes), GUID_NULL, 640, 480), c.expected);
    // A width of zero gives -1 even though the list has a size to offer, so callers must check the
    // result before indexing.
    EXPECT_EQ(CameraFormats::automaticIndex(oneFormat({{640, 480}}), GUID_NULL, 0, 480), -1);
    EXPECT_EQ(CameraFormats::automaticIndex({}, GUID_NULL, 640, 480), -1);
}

TEST(CameraFormats, AutomaticChoiceLooksAtTheChosenSubtypeOrElseTheFirst)
{
    CameraFormats::FormatList list {
        {"YUY2", kYuy2, {{320, 240}, {640, 480}}}, {"MJPG", kMjpg, {{640, 480}, {1280, 720}}}};
    EXPECT_EQ(CameraFormats::automaticIndex(list, kMjpg, 1280, 720), 1);
    // NV12 is not in the list, so the sizes of YUY2, the first format, are searched; none covers
    // 1280x720 and its 640x480 at index 1 is taken.
    EXPECT_EQ(CameraFormats::automaticIndex(list, fourcc("NV12"), 1280, 720), 1);
    EXPECT_EQ(CameraFormats::automaticIndex(list, GUID_NULL, 320, 240), 0);
    EXPECT_EQ(CameraFormats::connectedIndex(list, kMjpg, 1280, 720), 1);
    // Only an exact size counts for connectedIndex: 1280x720 would cover 800x600, but the result
    // is 0.
    EXPECT_EQ(CameraFormats::connectedIndex(list, kMjpg, 800, 600), 0);
    // YUY2 has 640x480 at index 1, so the 0 shows that an unknown subtype does not fall back to
    // the first format's sizes here, unlike in automaticIndex.
    EXPECT_EQ(CameraFormats::connectedIndex(list, GUID_NULL, 640, 480), 0);
}

// Arguments are value, minimum, maximum and default. Both limits are inclusive, and a value
// outside them is not clamped: 300 gives 128, not 255.
TEST(CameraFormats, OutOfRangeControlValueBecomesTheDefault)
{
    EXPECT_EQ(CameraFormats::valueWithinRange(300, 0, 255, 128), 128);
    EXPECT_EQ(CameraFormats::valueWithinRange(-1, 0, 255, 128), 128);
    EXPECT_EQ(CameraFormats::valueWithinRange(255, 0, 255, 128), 255);
    EXPECT_EQ(CameraFormats::valueWithinRange(0, 0, 255, 128), 0);
}
