/*
 * Pins down the arithmetic that places the output picture, the camera inset and stickers in the
 * preview and converts them to output pixels. The preview is 640 x 480 units, or 360 x 640 when
 * vertical, and setOutputSize derives the bars and scale that the other calls use. Insets count y
 * from the bottom of the preview, stickers from the top. Expected values are exact integers, so a
 * change in rounding or in the order of operations shows up here.
 */
#include "ui/mainscreen/PreviewGeometry.h"

#include <gtest/gtest.h>

namespace {

// Extent is the picture's height under Letterbox, its width under Pillarbox, and 0 when it fills
// the preview.
struct FitCase {
    const char* name;
    bool vertical;
    int outW, outH;
    PreviewGeometry::Fit fit;
    int extent, barX, barY;
    double scaleX, scaleY;
};

class PreviewFit : public ::testing::TestWithParam<FitCase> { };

TEST_P(PreviewFit, OutputSizeGivesBarsExtentAndOneUniformScale)
{
    const FitCase& c = GetParam();
    PreviewGeometry g;
    // The orientation is set before the output size, since both decide the fit.
    g.setVertical(c.vertical);
    g.setOutputSize(c.outW, c.outH);
    EXPECT_EQ(g.fit(), c.fit);
    EXPECT_EQ(g.contentExtent(), c.extent);
    EXPECT_EQ(g.barX(), c.barX);
    EXPECT_EQ(g.barY(), c.barY);
    EXPECT_DOUBLE_EQ(g.scaleX(), c.scaleX);
    EXPECT_DOUBLE_EQ(g.scaleY(), c.scaleY);
}

// For hd_horizontal the height is 640 * 720 / 1280 = 360, which leaves bars of (480 - 360) / 2 =
// 60. In hd_vertical 360 * 720 / 1280 = 202.5 is cut to 202, so the bar is 219 and the two scales
// differ slightly.
INSTANTIATE_TEST_SUITE_P(Sizes, PreviewFit,
    ::testing::Values(FitCase {"hd_horizontal", false, 1280, 720, PreviewGeometry::Letterbox, 360, 0, 60, 2.0, 2.0},
        FitCase {"vga_horizontal", false, 640, 480, PreviewGeometry::Fitted, 0, 0, 0, 1.0, 1.0},
        FitCase {"square_horizontal", false, 480, 480, PreviewGeometry::Pillarbox, 480, 80, 0, 1.0, 1.0},
        FitCase {"square_vertical", true, 480, 480, PreviewGeometry::Letterbox, 360, 0, 140, 480.0 / 360, 480.0 / 360},
        FitCase {"portrait_vertical", true, 720, 1280, PreviewGeometry::Fitted, 0, 0, 0, 2.0, 2.0},
        FitCase {"hd_vertical", true, 1280, 720, PreviewGeometry::Letterbox, 202, 0, 219, 1280.0 / 360, 720.0 / 202}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewGeometry, DefaultInsetAtHdIsTheBottomRightCornerOfThePicture)
{
    PreviewGeometry g;
    g.setOutputSize(1280, 720);
    const QRect inset = g.defaultInset();
    // The right edge is 550 + 90 = 640, and y = 60 rests on top of the lower bar.
    EXPECT_EQ(inset, QRect(550, 60, 90, 67));
    // The bar is taken off before scaling by 2: y becomes (60 - 60) * 2 = 0, and the size 90 x 67
    // becomes 180 x 134.
    EXPECT_EQ(g.toOutput(inset), QRect(1100, 0, 180, 134));
    // On screen the inset's y counts from the top.
    EXPECT_EQ(g.insetOnScreen(inset), QRect(550, 480 - 60 - 67, 90, 67));
}

TEST(PreviewGeometry, CaptureInsetKeepsTheCaptureAspectAndIsSquareWithoutACaptureSize)
{
    PreviewGeometry g;
    g.setOutputSize(640, 480);
    // The width stays 180 and the height follows the capture: 180 * 1080 / 1920 = 101.25, cut to
    // 101.
    EXPECT_EQ(g.captureInset(1920, 1080), QRect(460, 0, 180, 101));
    EXPECT_EQ(g.captureInset(-1, -1), QRect(460, 0, 180, 180));
}

TEST(PreviewGeometry, WithoutAnOutputSizeNothingIsPlacedOrConverted)
{
    // With no scale to divide by, insets and conversions come out empty, and a sticker keeps the
    // size it was given.
    PreviewGeometry g;
    EXPECT_FALSE(g.hasOutputSize());
    EXPECT_EQ(g.defaultInset(), QRect());
    EXPECT_EQ(g.toOutput(QRect(10, 20, 30, 40)), QRect(0, 0, 0, 0));
    EXPECT_EQ(g.newSticker(QRect(0, 0, 200, 100)), QRect(0, 0, 200, 100));
}

TEST(PreviewGeometry, CornerSquaresAreTestedInPressOrder)
{
    // Each corner square is 12 pixels wide: 100 to 111 at the top left, 138 to 149 at the bottom
    // right. Everything outside the squares moves the rectangle.
    const QRect r(100, 100, 50, 40); // x2 = 149, y2 = 139
    struct {
        QPoint p;
        PreviewGeometry::Corner corner;
    } cases[] = {
        {{100, 100}, PreviewGeometry::TopLeft},
        {{111, 111}, PreviewGeometry::TopLeft},
        {{112, 111}, PreviewGeometry::Move},
        {{149, 139}, PreviewGeometry::BottomRight},
        {{138, 128}, PreviewGeometry::BottomRight},
        {{149, 100}, PreviewGeometry::TopRight},
        {{100, 139}, PreviewGeometry::BottomLeft},
        {{125, 120}, PreviewGeometry::Move},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PreviewGeometry::cornerAt(r, c.p), c.corner) << c.p.x() << "," << c.p.y();
}

TEST(PreviewGeometry, InsetMoveStopsAtThePictureEdges)
{
    PreviewGeometry g;
    g.setOutputSize(640, 480);
    const QRect inset(460, 0, 180, 135); // on screen (460, 345)
    const QPoint press(500, 400);
    const QPoint off = g.insetPressOffset(inset, press);
    // The offset is one more than the plain distance: 500 - 460 + 1 = 41 and 400 - 345 + 1 = 56.
    EXPECT_EQ(off, QPoint(41, 56));
    struct {
        QPoint to;
        QRect expected;
    } cases[] = {
        {{-300, 400}, {0, 1, 180, 135}}, // far left: left edge at 0
        {{1000, -100}, {460, 345, 180, 135}}, // far right and up: stops at the top right
        {{300, 300}, {259, 101, 180, 135}},
    };
    // For (300, 300) the left edge is 300 - 41 = 259 and the screen top 300 - 56 = 244, which
    // counted from the bottom is 480 - 244 - 135 = 101.
    for (const auto& c : cases) {
        const QRect moved = g.moveInset(inset, off, c.to);
        EXPECT_EQ(moved, c.expected);
        // The pipeline gets the same rectangle, y still counted from the bottom.
        EXPECT_EQ(g.toOutput(moved), c.expected);
    }
}

TEST(PreviewGeometry, InsetCornerDragKeepsAspectAndMinimumSize)
{
    PreviewGeometry g;
    g.setOutputSize(640, 480);
    const QRect inset(300, 100, 160, 120); // aspect 4:3; on screen top 260
    // Pressing one pixel inside the corner gives the offset (2, 2).
    const QPoint off = g.insetPressOffset(inset, QPoint(301, 261));
    struct {
        const char* name;
        PreviewGeometry::Corner corner;
        QPoint to;
        // The top corners and the bottom left one follow the pointer's x, the bottom right one its
        // y. For top_left_right the left edge goes to 341 - 2 = 339, the width to 460 - 339 = 121
        // and the height to 121 * 3 / 4, cut to 90. For bottom_right_down the height is 120 + 39 =
        // 159, the width 212, and y drops to 220 - 159 = 61 so that the top edge stays put.
        QRect expected;
    } cases[] = {
        {"top_left_right", PreviewGeometry::TopLeft, {341, 261}, {339, 100, 121, 90}},
        {"top_left_past_minimum", PreviewGeometry::TopLeft, {600, 261}, {428, 100, 32, 24}},
        {"top_left_beyond_left_edge", PreviewGeometry::TopLeft, {-5, 261}, {0, 100, 460, 345}},
        {"top_right_grows", PreviewGeometry::TopRight, {341, 261}, {300, 100, 199, 149}},
        {"top_right_past_minimum", PreviewGeometry::TopRight, {0, 261}, {300, 100, 32, 24}},
        {"bottom_left_shrinks", PreviewGeometry::BottomLeft, {341, 261}, {339, 129, 121, 90}},
        {"bottom_right_down", PreviewGeometry::BottomRight, {301, 301}, {300, 61, 212, 159}},
        {"bottom_right_past_minimum", PreviewGeometry::BottomRight, {301, 100}, {300, 196, 32, 24}},
        {"bottom_right_below_bottom", PreviewGeometry::BottomRight, {301, 600}, {300, -118, 450, 338}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.resizeInset(c.corner, inset, off, c.to), c.expected) << c.name;
}

TEST(PreviewGeometry, WheelGrowsAboutTheCentreWithinLimits)
{
    PreviewGeometry g;
    g.setOutputSize(640, 480);
    // Each side moves by a thirtieth of the dimension, cut to an integer: 180 / 30 = 6 and 135 /
    // 30 = 4, so the size grows by 12 and 8. Nothing stops y from going below 0 here.
    EXPECT_EQ(g.wheelInset(QRect(460, 0, 180, 135), 1), QRect(454, -4, 192, 143));
    EXPECT_EQ(g.wheelInset(QRect(0, 0, 630, 400), 1), std::nullopt); // wider than the picture
    EXPECT_EQ(g.wheelInset(QRect(0, 0, 36, 30), -1), std::nullopt); // narrower than 36
    EXPECT_EQ(g.wheelInset(QRect(0, 0, 60, 45), -1), QRect(2, 1, 56, 43));

    EXPECT_EQ(g.wheelSticker(QRect(10, 10, 40, 40), -1), QRect(11, 11, 38, 38));
    // One step down would leave 36 - 2 = 34, under the minimum, so the wheel is refused instead of
    // clamped.
    EXPECT_EQ(g.wheelSticker(QRect(10, 10, 36, 36), -1), std::nullopt);
    EXPECT_EQ(g.wheelSticker(QRect(10, 10, 370, 370), 1), std::nullopt);
    // 120 is one wheel notch; a smaller delta is cut to 0 steps.
    EXPECT_EQ(PreviewGeometry::wheelSteps(120), 1);
    EXPECT_EQ(PreviewGeometry::wheelSteps(-240), -2);
    EXPECT_EQ(PreviewGeometry::wheelSteps(60), 0);
}

TEST(PreviewGeometry, StickerCornerResizeFollowsTheVerticalDisplacementOnly)
{
    PreviewGeometry g;
    g.setOutputSize(1280, 720); // scale 2: 36 output pixels are 18 units
    const QRect pressed(100, 100, 80, 40);
    const double aspect = 2.0;
    const QPoint off(0, 0);
    struct {
        const char* name;
        PreviewGeometry::Corner corner;
        QPoint to;
        // The height comes from the pointer's y, the width from the aspect, and the opposite
        // corner stays fixed. For top_left_down the height is 140 - 110 = 30, the width 60 and x =
        // 180 - 60 = 120; the pointer's x of 500 plays no part. The vertical edge stops at 0 or
        // 480, but x may leave the preview, as -580 shows.
        QRect expected;
    } cases[] = {
        {"top_left_down", PreviewGeometry::TopLeft, {500, 110}, {120, 110, 60, 30}},
        {"top_right_past_minimum", PreviewGeometry::TopRight, {0, 200}, {100, 122, 36, 18}},
        {"top_left_above_top", PreviewGeometry::TopLeft, {0, -50}, {-100, 0, 280, 140}},
        {"bottom_right_down", PreviewGeometry::BottomRight, {0, 110}, {100, 100, 100, 50}},
        {"bottom_left_below_bottom", PreviewGeometry::BottomLeft, {0, 900}, {-580, 100, 760, 380}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.resizeSticker(c.corner, pressed, aspect, off, c.to), c.expected) << c.name;
}

TEST(PreviewGeometry, NewStickersAndLayoutChangesLandOnThePicture)
{
    PreviewGeometry g;
    g.setOutputSize(1280, 720);
    // Output pixels are divided by the scale of 2, and y is pushed from 0 to 60, below the upper
    // bar.
    EXPECT_EQ(g.newSticker(QRect(0, 0, 200, 100)), QRect(0, 60, 100, 50));
    EXPECT_EQ(g.keepOnPicture(QRect(5, 5, 10, 10)), QRect(5, 60, 10, 10));

    const PreviewGeometry::Replaced letter = g.replaceAfterLayoutChange(QRect(40, 90, 100, 50));
    // Only the position is rescaled, the size is kept: x is 40 / 2 = 20, and y is 90 / 2 = 45,
    // raised to 60 by the bar. The signalled rectangle is the stored one in output pixels, so its
    // y is (60 - 60) * 2 = 0.
    EXPECT_EQ(letter.stored, QRect(20, 60, 100, 50));
    EXPECT_EQ(letter.signalled, QRect(40, 0, 200, 100));

    PreviewGeometry v;
    v.setVertical(true);
    v.setOutputSize(720, 1280);
    const PreviewGeometry::Replaced vertical = v.replaceAfterLayoutChange(QRect(40, 90, 100, 50));
    // The picture fills the vertical preview, so no bar lifts y and it stays at 45.
    EXPECT_EQ(vertical.stored, QRect(0, 45, 100, 50));
    EXPECT_EQ(vertical.signalled, QRect(0, 90, 200, 100));
}

} // namespace
