/*
 * Checks the probe's argument parser and its conversion of raw frame bytes into upright images by
 * direct calls, with no camera or child process. The parser yields options or an error text, and
 * the converter yields an image, or a null one when the buffer is too short.
 */
#include "tools/vcam-probe/FramePicture.h"
#include "tools/vcam-probe/ProbeOptions.h"

#include <gtest/gtest.h>

TEST(ProbeOptions, ReadsEachActionAndRejectsIncompleteOrMixedRequests)
{
    std::string error;
    auto capture = ProbeOptions::parse(
        {"--device", "Cam", "--size", "640x480", "--format", "I420", "--frames", "5", "--out", "/tmp/x", "--raw"},
        &error);
    ASSERT_TRUE(capture.has_value()) << error;
    EXPECT_EQ(capture->action, ProbeOptions::Action::Capture);
    EXPECT_EQ(capture->width, 640);
    EXPECT_EQ(capture->height, 480);
    EXPECT_EQ(capture->format, ProbeOptions::Format::I420);
    EXPECT_EQ(capture->frames, 5);
    EXPECT_TRUE(capture->raw);
    EXPECT_EQ(ProbeOptions::parse({"--list"}, &error)->action, ProbeOptions::Action::List);
    EXPECT_EQ(ProbeOptions::parse({"--types"}, &error)->action, ProbeOptions::Action::Types);
    EXPECT_EQ(ProbeOptions::parse({"--help"}, &error)->action, ProbeOptions::Action::Help);

    // Each row breaks one rule, in order: no action, no output folder, size without height, zero
    // width, unknown format, negative frame count, two actions, missing value, unknown option.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"--size", "640x480", "--format", "RGB24", "--frames", "5"},
        {"--size", "640", "--format", "RGB24", "--frames", "5", "--out", "d"},
        {"--size", "0x480", "--format", "RGB24", "--frames", "5", "--out", "d"},
        {"--size", "640x480", "--format", "NV12", "--frames", "5", "--out", "d"},
        {"--size", "640x480", "--format", "RGB24", "--frames", "-1", "--out", "d"},
        {"--list", "--types"},
        {"--device"},
        {"--bogus"},
    };
    for (const auto& args : bad) {
        // Otherwise the message from the previous row would satisfy the check below.
        error.clear();
        EXPECT_FALSE(ProbeOptions::parse(args, &error).has_value()) << ::testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

TEST(FramePicture, TurnsBottomUpRgbAndTopDownI420Upright)
{
    // 2 × 2 pictures: top-left red, everything else black.
    const std::uint8_t rgb32[] = {0, 0, 0, 255, 0, 0, 0, 255, /* top row last */ 0, 0, 255, 255, 0, 0, 0, 255};
    // Bytes run blue, green, red, so the 255 at index 10 is the red of the second stored row,
    // which must come out on top.
    QImage image = FramePicture::toImage(FramePicture::Layout::RGB32, 2, 2, rgb32, sizeof rgb32);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(0, 1), qRgb(0, 0, 0));

    // RGB24 rows of 6 bytes are padded to 8.
    const std::uint8_t rgb24[] = {0, 0, 0, 0, 0, 0, 9, 9, 0, 0, 255, 0, 0, 0, 9, 9};
    // The 9s mark the padding: with a stride of 6, the second row would start on them.
    image = FramePicture::toImage(FramePicture::Layout::RGB24, 2, 2, rgb24, sizeof rgb24);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));

    // Four luma bytes from the top row down, then one U and one V shared by all four pixels. With
    // neutral chroma 128, studio-range 235 is white and 16 is black.
    const std::uint8_t i420[] = {235, 16, 16, 16, 128, 128};
    image = FramePicture::toImage(FramePicture::Layout::I420, 2, 2, i420, sizeof i420);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(1, 1), qRgb(0, 0, 0));

    // The last row's padding counts too: 15 bytes hold every pixel, yet 16 are required.
    EXPECT_TRUE(FramePicture::toImage(FramePicture::Layout::RGB24, 2, 2, rgb24, sizeof rgb24 - 1).isNull());
}
