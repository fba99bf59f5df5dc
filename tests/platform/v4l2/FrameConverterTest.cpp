/*
 * Gives the converter one good frame, which it must convert, and four bad ones, which it must
 * refuse.
 */
#include "platform/v4l2/FakeV4l2Io.h"
#include "platform/v4l2/FrameConverter.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

using namespace ov::v4l2;

TEST(FrameConverter, RefusesShortWrongSizedOrUnknownFrames)
{
    FrameConverter converter;
    std::vector<std::uint8_t> out(16 * 8 * 4);
    const auto yuyv = FakeV4l2Io::patternFrame(V4L2_PIX_FMT_YUYV, 16, 8);
    EXPECT_TRUE(converter.toRgb32BottomUp(V4L2_PIX_FMT_YUYV, yuyv.data(), yuyv.size(), 16, 8, out.data(), 64));
    // YUYV takes two bytes a pixel, so 16 x 8 needs 256 bytes; 255 is refused.
    EXPECT_FALSE(converter.toRgb32BottomUp(V4L2_PIX_FMT_YUYV, yuyv.data(), yuyv.size() - 1, 16, 8, out.data(), 64));
    const auto jpeg = FakeV4l2Io::patternFrame(V4L2_PIX_FMT_MJPEG, 32, 16);
    // The JPEG is whole, but its picture is 32 x 16.
    EXPECT_FALSE(converter.toRgb32BottomUp(V4L2_PIX_FMT_MJPEG, jpeg.data(), jpeg.size(), 16, 8, out.data(), 64));
    // Cut off after 20 bytes.
    EXPECT_FALSE(converter.toRgb32BottomUp(V4L2_PIX_FMT_MJPEG, jpeg.data(), 20, 16, 8, out.data(), 64));
    EXPECT_FALSE(converter.toRgb32BottomUp(V4L2_PIX_FMT_NV12, yuyv.data(), yuyv.size(), 16, 8, out.data(), 64));
}
