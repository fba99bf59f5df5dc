#include "platform/pipewire/VideoBufferLayout.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

using Format = VideoBufferLayout::Format;

struct LayoutCase {
    Format format;
    int width, height;
    int strides[3];
    std::size_t offsets[3];
    std::size_t size;
};

} // namespace

TEST(VideoBufferLayout, PlanesAndStridesAreThoseConsumersAssume)
{
    const LayoutCase cases[] = {
        {Format::I420, 1280, 720, {1280, 640, 640}, {0, 921600, 1152000}, 1382400},
        // Chroma rows of 270 and 427 bytes are padded to 272 and 428.
        {Format::I420, 540, 960, {540, 272, 272}, {0, 518400, 648960}, 779520},
        {Format::I420, 854, 480, {856, 428, 428}, {0, 410880, 513600}, 616320},
        // An odd height's luma plane keeps room for an even number of rows.
        {Format::I420, 720, 405, {720, 360, 360}, {0, 292320, 365400}, 438480},
        {Format::I420, 641, 3, {644, 324, 324}, {0, 2576, 3224}, 3872},
        {Format::BGRx, 1280, 720, {5120, 0, 0}, {0, 0, 0}, 3686400},
        {Format::BGRx, 0, 720, {0, 0, 0}, {0, 0, 0}, 0},
        {Format::I420, 640, -1, {0, 0, 0}, {0, 0, 0}, 0},
        // A side whose row would not fit a stride's int is no picture.
        {Format::BGRx, 0x7FFFFFFF, 2, {0, 0, 0}, {0, 0, 0}, 0},
        {Format::I420, 2, 0x40000000, {0, 0, 0}, {0, 0, 0}, 0},
        {Format::BGRx, 16384, 1, {65536, 0, 0}, {0, 0, 0}, 65536},
        {Format::BGRx, 16385, 1, {0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.format == Format::I420 ? "I420 " : "BGRx ") << c.width << "x" << c.height);
        const VideoBufferLayout layout = VideoBufferLayout::of(c.format, c.width, c.height);
        EXPECT_EQ(layout.size, c.size);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(layout.strides[i], c.strides[i]) << "plane " << i;
            EXPECT_EQ(layout.offsets[i], c.offsets[i]) << "plane " << i;
        }
    }
}
