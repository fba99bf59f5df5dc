/*
 * Checks which PipeWire formats a VideoFormatOffer puts forward and which it takes back from a
 * link. One test hands each object from enumFormats() straight to accept(); the other builds
 * objects by hand from FormatFields, most of them differing from an offered format in a single
 * respect. accept() signals a refusal with a layout of size 0, so the tests look at the size to
 * tell the two apart.
 */
#include "platform/pipewire/VideoFormatOffer.h"

#include <spa/param/buffers.h>
#include <spa/param/format.h>
#include <spa/param/video/raw.h>
#include <spa/pod/builder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using Format = VideoBufferLayout::Format;

// One Format object as a link hands it to the node: every field fixed
// unless `sizeRange` leaves the size open as a choice.
struct FormatFields {
    // The defaults describe I420 at 1280x720 and 30/1, which cameraOffer() offers, so a case only
    // sets what it wants to differ.
    explicit FormatFields(const char* description)
        : what(description)
    {
    }
    // Kept as a pointer, not copied: pass a string literal.
    const char* what;
    std::uint32_t mediaSubtype = SPA_MEDIA_SUBTYPE_raw;
    std::uint32_t pixelFormat = SPA_VIDEO_FORMAT_I420;
    std::uint32_t width = 1280, height = 720;
    std::uint32_t rateNum = 30, rateDenom = 1;
    // When empty, the property is left out of the object altogether.
    std::optional<std::uint32_t> matrix, range;
    bool sizeRange = false;
    // Only looked at when `sizeRange` is false; the range takes precedence.
    bool withSize = true;
};

// The object is written into the builder's buffer and the returned pointer leads there, so it
// lasts no longer than that buffer. If the buffer is too small the result is null, which the
// caller has to check.
const spa_pod* buildFormat(spa_pod_builder& b, const FormatFields& f)
{
    spa_pod_frame frame;
    spa_pod_builder_push_object(&b, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_Format);
    // The closing 0 ends the list of properties; the builder would read on past the arguments
    // without it.
    spa_pod_builder_add(&b, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
        SPA_POD_Id(f.mediaSubtype), SPA_FORMAT_VIDEO_format, SPA_POD_Id(f.pixelFormat), 0);
    // For the range, `size` is only the preferred value between 2x2 and 4096x4096.
    spa_rectangle size {f.width, f.height}, small {2, 2}, large {4096, 4096};
    if (f.sizeRange)
        spa_pod_builder_add(&b, SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &small, &large), 0);
    else if (f.withSize)
        spa_pod_builder_add(&b, SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), 0);
    spa_fraction rate {f.rateNum, f.rateDenom};
    spa_pod_builder_add(&b, SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate), 0);
    if (f.matrix)
        spa_pod_builder_add(&b, SPA_FORMAT_VIDEO_colorMatrix, SPA_POD_Id(*f.matrix), 0);
    if (f.range)
        spa_pod_builder_add(&b, SPA_FORMAT_VIDEO_colorRange, SPA_POD_Id(*f.range), 0);
    return static_cast<const spa_pod*>(spa_pod_builder_pop(&b, &frame));
}

// Landscape and portrait sizes, all at 30 frames a second. The refusal cases are built around
// these numbers.
VideoFormatOffer cameraOffer()
{
    return VideoFormatOffer({{640, 480}, {1280, 720}, {1080, 1920}}, 30);
}

} // namespace

TEST(VideoFormatOffer, EveryOfferedPairIsTakenWithItsLayout)
{
    const VideoFormatOffer offer = cameraOffer();
    std::vector<std::uint8_t> storage;
    const std::vector<const spa_pod*> objects = offer.enumFormats(storage);
    // Three sizes in two pixel formats.
    ASSERT_EQ(objects.size(), 6u);
    int i420 = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        const VideoBufferLayout layout = offer.accept(objects[i]);
        // Objects come in pairs per size, I420 before BGRx. Object 3, for example, is size 3 / 2 =
        // 1, so 1280x720, as BGRx.
        const VideoFormatOffer::Size size = offer.sizes()[i / 2];
        const Format format = i % 2 == 0 ? Format::I420 : Format::BGRx;
        const VideoBufferLayout expected = VideoBufferLayout::of(format, size.width, size.height);
        EXPECT_EQ(layout.format, format);
        EXPECT_EQ(layout.width, size.width);
        EXPECT_EQ(layout.height, size.height);
        EXPECT_EQ(layout.size, expected.size);
        i420 += layout.format == Format::I420;
    }
    EXPECT_EQ(i420, 3);
}

// What a link may settle on that the node never offered: each is refused,
// whatever its numbers, before any size is worked out from it.
TEST(VideoFormatOffer, AFormatTheNodeDidNotOfferIsRefused)
{
    const VideoFormatOffer offer = cameraOffer();
    // Names the colour outright, BT.601 in limited range. The third accepted case leaves it out,
    // so silence about colour is taken as well.
    FormatFields taken {"offered I420 with its colour"};
    taken.matrix = SPA_VIDEO_COLOR_MATRIX_BT601;
    taken.range = SPA_VIDEO_COLOR_RANGE_16_235;
    FormatFields bgrx {"offered BGRx"};
    bgrx.pixelFormat = SPA_VIDEO_FORMAT_BGRx;
    bgrx.width = 640;
    bgrx.height = 480;
    struct Case {
        FormatFields fields;
        bool accepted;
    };
    std::vector<Case> cases {{taken, true}, {bgrx, true}, {FormatFields {"I420 with no colour said"}, true}};
    // Takes its argument by value, so `f` can be reused for the next case.
    auto refused = [&](FormatFields f) { cases.push_back({f, false}); };
    FormatFields f {"overflowing width"};
    f.pixelFormat = SPA_VIDEO_FORMAT_BGRx;
    // At four bytes a pixel a row would need 8589934588 bytes, far more than an int holds.
    f.width = 0x7FFFFFFF;
    f.height = 2;
    refused(f);
    f = FormatFields {"width past 32 bits signed"};
    // Becomes -1 if it is converted to a signed 32-bit int before it is compared.
    f.width = 0xFFFFFFFF;
    f.height = 1;
    refused(f);
    f = FormatFields {"size not offered"};
    f.width = 1281;
    refused(f);
    f = FormatFields {"offered sides crossed"};
    // Both numbers occur among the offered sides, but not as this pair, so width and height have
    // to be matched together.
    f.width = 720;
    f.height = 1280;
    refused(f);
    f = FormatFields {"format id no enum holds"};
    f.pixelFormat = 0xDEADBEEF;
    refused(f);
    f = FormatFields {"a real format not offered"};
    f.pixelFormat = SPA_VIDEO_FORMAT_RGBA;
    refused(f);
    f = FormatFields {"another rate"};
    f.rateNum = 60;
    refused(f);
    f = FormatFields {"the rate as 30/2"};
    // 30/2 is 15 frames a second; a check of the numerator alone would take it for the offered
    // rate.
    f.rateDenom = 2;
    refused(f);
    f = FormatFields {"not raw video"};
    f.mediaSubtype = SPA_MEDIA_SUBTYPE_mjpg;
    refused(f);
    f = FormatFields {"I420 as BT.709"};
    f.matrix = SPA_VIDEO_COLOR_MATRIX_BT709;
    refused(f);
    f = FormatFields {"I420 in full range"};
    f.range = SPA_VIDEO_COLOR_RANGE_0_255;
    refused(f);
    f = FormatFields {"size left open"};
    // The preferred value is the offered 1280x720, yet the size is still a choice and not settled.
    f.sizeRange = true;
    refused(f);
    f = FormatFields {"no size"};
    f.withSize = false;
    refused(f);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.what);
        std::uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod* pod = buildFormat(b, c.fields);
        ASSERT_TRUE(pod);
        const VideoBufferLayout layout = offer.accept(pod);
        if (c.accepted) {
            EXPECT_GT(layout.size, 0u);
            // The size check alone would not notice a layout made for another offered size.
            EXPECT_EQ(std::uint32_t(layout.width), c.fields.width);
        } else {
            EXPECT_EQ(layout.size, 0u);
        }
    }

    // Not a format at all.
    std::uint8_t buffer[256];
    // A well-formed object of another type, so the refusal has to come from the type and not from
    // broken data.
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const auto* buffers = static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers, SPA_POD_Int(3)));
    EXPECT_EQ(offer.accept(buffers).size, 0u);
    EXPECT_EQ(offer.accept(nullptr).size, 0u);
}
