/*
 * Checks how tightly packed pictures are copied into buffers whose rows may be padded. Each case
 * numbers the source bytes so that a misplaced row or plane shows up in the comparison.
 */
#include "filter/CameraNode.h"
#include "platform/pipewire/VideoBufferLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

using Format = VideoBufferLayout::Format;

TEST(CameraNode, RgbRowsTurnTopDownAndChromaRowsLandOnTheirPaddedStrides)
{
    // 2 × 3 RGB32, rows bottom-up: row r holds bytes of value 10 × r + column.
    {
        const VideoBufferLayout layout = VideoBufferLayout::of(Format::BGRx, 2, 3);
        std::vector<std::uint8_t> picture(2 * 3 * 4);
        for (int r = 0; r < 3; ++r)
            for (int i = 0; i < 8; ++i)
                picture[std::size_t(r) * 8 + i] = std::uint8_t(10 * r + i / 4);
        // The filler value marks bytes the copy never touches, so padding can be told from picture
        // data.
        std::vector<std::uint8_t> out(layout.size, 0xEE);
        CameraNode::copyToLayout(picture.data(), layout, out.data());
        // Output row 0 must hold source row 2, with values 20 and 21, because the source is stored
        // bottom-up.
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
        // Luma rows of 6 bytes sit on a stride of 8, leaving two filler bytes each; chroma rows of
        // 3 on a stride of 4 leave one.
        const std::vector<std::uint8_t> expected {0, 1, 2, 3, 4, 5, 0xEE, 0xEE, 6, 7, 8, 9, 10, 11, 0xEE, 0xEE, 100,
            101, 102, 0xEE, 200, 201, 202, 0xEE};
        EXPECT_EQ(out, expected);
    }
    // 6 × 3 I420: luma 0..17, then chroma planes of (6 × 3) / 4 bytes, U
    // 100..103 and V 200..203, whose second row is cut short after one byte;
    // the luma plane keeps room for a fourth row.
    {
        const VideoBufferLayout layout = VideoBufferLayout::of(Format::I420, 6, 3);
        std::vector<std::uint8_t> picture(18 + 4 + 4);
        std::iota(picture.begin(), picture.begin() + 18, 0);
        std::iota(picture.begin() + 18, picture.begin() + 22, 100);
        std::iota(picture.begin() + 22, picture.end(), 200);
        std::vector<std::uint8_t> out(layout.size, 0xEE);
        CameraNode::copyToLayout(picture.data(), layout, out.data());
        // The fourth luma row stays filler. In the second U row just 103 is left of the plane's 4
        // bytes, and the other two places repeat 101 and 102 from the row above; V does the same
        // with 203.
        const std::vector<std::uint8_t> expected {0, 1, 2, 3, 4, 5, 0xEE, 0xEE, 6, 7, 8, 9, 10, 11, 0xEE, 0xEE, 12, 13,
            14, 15, 16, 17, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 100, 101, 102, 0xEE, 103, 101,
            102, 0xEE, 200, 201, 202, 0xEE, 203, 201, 202, 0xEE};
        EXPECT_EQ(out, expected);
    }
}
