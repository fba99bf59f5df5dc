#include "CameraNode.h"
#include "VideoBufferLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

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
        {Format::I420, 641, 3, {644, 324, 324}, {0, 1932, 2580}, 3228},
        {Format::BGRx, 1280, 720, {5120, 0, 0}, {0, 0, 0}, 3686400},
        {Format::BGRx, 0, 720, {0, 0, 0}, {0, 0, 0}, 0},
        {Format::I420, 640, -1, {0, 0, 0}, {0, 0, 0}, 0},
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

TEST(CameraNode, RgbRowsTurnTopDownAndChromaRowsLandOnTheirPaddedStrides)
{
    // 2 × 3 RGB32, rows bottom-up: row r holds bytes of value 10 × r + column.
    {
        const VideoBufferLayout layout = VideoBufferLayout::of(Format::BGRx, 2, 3);
        std::vector<std::uint8_t> picture(2 * 3 * 4);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 8; ++i)
                picture[std::size_t(r) * 8 + i] = std::uint8_t(10 * r + i / 4);
        std::vector<std::uint8_t> out(layout.size, 0xEE);
        CameraNode::copyToLayout(picture.data(), layout, out.data());
        for (int y = 0; y < 3; ++y)
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(out[std::size_t(y) * 8 + i], 10 * (2 - y) + i / 4) << "row " << y;
    }
    // 6 × 2 I420, packed: luma 0..11, U 100..102, V 200..202; chroma stride 4.
    {
        const VideoBufferLayout layout = VideoBufferLayout::of(Format::I420, 6, 2);
        std::vector<std::uint8_t> picture(12 + 3 + 3);
        std::iota(picture.begin(), picture.begin() + 12, 0);
        std::iota(picture.begin() + 12, picture.begin() + 15, 100);
        std::iota(picture.begin() + 15, picture.end(), 200);
        std::vector<std::uint8_t> out(layout.size, 0xEE);
        CameraNode::copyToLayout(picture.data(), layout, out.data());
        const std::vector<std::uint8_t> expected {0, 1, 2, 3, 4, 5, 0xEE, 0xEE, 6, 7, 8, 9, 10, 11, 0xEE, 0xEE, 100,
            101, 102, 0xEE, 200, 201, 202, 0xEE};
        EXPECT_EQ(out, expected);
    }
}
