/*
 * Compares the local warp with a plain, slow version of its formula and checks its edge cases. The
 * parameterised test warps a copy of a busy pattern and holds it against the reference, allowing
 * one level of rounding and no change in alpha. Separate tests show the direction of the pull on a
 * single dark column and that the scratch memory is kept between calls.
 */
#include "src/face/LocalWarp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// A picture whose every pixel differs from its neighbours, so any move shows.
cv::Mat pattern(int width, int height)
{
    cv::Mat m(height, width, CV_8UC4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = m.ptr<std::uint8_t>(y) + x * 4;
            // The values wrap at 256, yet horizontal neighbours still differ by 7 here. Alpha
            // varies as well, so that moving it along with the colours would be noticed.
            p[0] = std::uint8_t((x * 7 + y * 3) & 255);
            p[1] = std::uint8_t((x * x + y * 11) & 255);
            p[2] = std::uint8_t((x * 5 ^ y * 9) & 255);
            p[3] = std::uint8_t(100 + (x & 7));
        }
    }
    return m;
}

// The warp as written down: w = (3t^4 - 4t^3 + 1) s / 50 inside the radius,
// the sample (x - (tx - cx) w, y - (ty - cy) w) blended from its four
// neighbours, colour only, nothing outside the square or the picture.
cv::Mat referenceWarp(const cv::Mat& in, int cx, int cy, int tx, int ty, int s, int r)
{
    // Samples are read from the input and written to the copy, so pixels already moved never feed
    // into later ones.
    cv::Mat out = in.clone();
    // The edges are treated differently: a square reaching over the left or top edge cancels the
    // whole warp, while one over the right or bottom edge is merely clipped by the loop limits.
    if (cx - r < 0 || cy - r < 0)
        return out;
    for (int y = cy - r; y < std::min(cy + r, in.rows); ++y) {
        for (int x = cx - r; x < std::min(cx + r, in.cols); ++x) {
            const float d = std::sqrt(float((x - cx) * (x - cx) + (y - cy) * (y - cy)));
            if (d > float(r))
                continue;
            // Radius 0 never gets here, as the loops are then empty, so there is no division by
            // zero.
            const float t = d / float(r);
            // The weight is s / 50 at the centre and falls to 0 at the rim. With strength 40 and a
            // shift of -6, the centre samples 0.8 * 6 = 4.8 pixels to its right, which moves the
            // content left.
            const float w = (3 * t * t * t * t - 4 * t * t * t + 1) * float(s) / 50;
            const float sx = float(x) - float(tx - cx) * w, sy = float(y) - float(ty - cy) * w;
            // Blending also reads the pixel to the right and the one below, so at a width of 1280
            // a sample must lie below 1279.
            if (sx < 0 || sy < 0 || sx >= float(in.cols - 1) || sy >= float(in.rows - 1))
                continue;
            const int ix = int(sx), iy = int(sy);
            const float fx = sx - float(ix), fy = sy - float(iy);
            for (int c = 0; c < 3; ++c) {
                const auto at = [&](int px, int py) { return float(in.ptr<std::uint8_t>(py)[px * 4 + c]); };
                const float v = (at(ix, iy) * (1 - fx) + at(ix + 1, iy) * fx) * (1 - fy)
                    + (at(ix, iy + 1) * (1 - fx) + at(ix + 1, iy + 1) * fx) * fy;
                out.ptr<std::uint8_t>(y)[x * 4 + c] = std::uint8_t(v);
            }
        }
    }
    return out;
}

int largestDifference(const cv::Mat& a, const cv::Mat& b)
{
    cv::Mat diff;
    cv::absdiff(a, b, diff);
    double most = 0;
    // minMaxLoc takes a single channel when looking for values, so the four channels are laid out
    // as one.
    cv::minMaxLoc(diff.reshape(1), nullptr, &most);
    return int(most);
}

bool same(const cv::Mat& a, const cv::Mat& b)
{
    return largestDifference(a, b) == 0;
}

struct WarpCase {
    const char* name;
    int cx, cy, tx, ty, strength, radius;
    bool changes;
};

class LocalWarpCases : public ::testing::TestWithParam<WarpCase> {};

TEST_P(LocalWarpCases, MatchesTheFormulaAndStaysInsideThePicture)
{
    const WarpCase& c = GetParam();
    const cv::Mat before = pattern(1280, 720);
    cv::Mat picture = before.clone();
    LocalWarp warp;
    warp.warpLocal(picture, c.cx, c.cy, c.tx, c.ty, c.strength, c.radius);
    // Without this check, a warp and a reference that both did nothing would agree unnoticed.
    EXPECT_EQ(!same(picture, before), c.changes);
    // Float rounding of the blend may differ by one level at most.
    EXPECT_LE(largestDifference(picture, referenceWarp(before, c.cx, c.cy, c.tx, c.ty, c.strength, c.radius)), 1);
    // Alpha is never written.
    std::vector<cv::Mat> a, b;
    cv::split(picture, a);
    cv::split(before, b);
    EXPECT_TRUE(same(a[3], b[3]));
}

// The left case starts at 30 - 60 = -30 and is dropped whole; the right one keeps columns 1200 to
// 1279. Beyond the corner the square starts at 1340, past the last column, so nothing is left to
// do.
INSTANTIATE_TEST_SUITE_P(Warps, LocalWarpCases,
    ::testing::Values(WarpCase {"inside", 400, 300, 394, 300, 40, 60, true},
        WarpCase {"diagonal", 400, 300, 406, 294, 25, 45, true},
        WarpCase {"strengthZero", 400, 300, 394, 300, 0, 60, false},
        WarpCase {"crossesLeftEdge", 30, 300, 24, 300, 40, 60, false},
        WarpCase {"crossesTopEdge", 400, 20, 394, 20, 40, 60, false},
        WarpCase {"crossesRightEdge", 1260, 300, 1254, 300, 40, 60, true},
        WarpCase {"crossesBottomEdge", 400, 700, 394, 694, 40, 60, true},
        WarpCase {"crossesTheCorner", 1250, 700, 1244, 694, 40, 60, true},
        WarpCase {"beyondTheCorner", 1400, 800, 1394, 794, 40, 60, false},
        WarpCase {"zeroRadius", 400, 300, 394, 300, 40, 0, false}),
    [](const ::testing::TestParamInfo<WarpCase>& info) { return std::string(info.param.name); });

TEST(LocalWarp, PullsTheCentreTowardsTheTarget)
{
    // A dark column through the centre moves by the full shift (strength 50).
    cv::Mat picture(720, 1280, CV_8UC4, cv::Scalar(200, 200, 200, 255));
    picture.col(640).setTo(cv::Scalar(0, 0, 0, 255));
    LocalWarp warp;
    warp.warpLocal(picture, 640, 360, 634, 360, 50, 50);
    const auto* row = picture.ptr<std::uint8_t>(360);
    int darkest = 0;
    for (int x = 600; x < 680; ++x) {
        // Zero means that no column has been chosen yet, which works because the search starts at
        // 600.
        if (row[x * 4] < row[darkest * 4] || darkest == 0)
            darkest = x;
    }
    // Pixel 634 is 6 from the centre, so its weight is about 0.994 and it samples x = 639.96,
    // almost wholly the dark column.
    EXPECT_EQ(darkest, 634);
    // Outside the radius the column stays.
    EXPECT_EQ(picture.ptr<std::uint8_t>(411)[640 * 4], 0);
}

TEST(LocalWarp, ScratchSquareOnlyGrows)
{
    cv::Mat picture = pattern(640, 480);
    LocalWarp warp;
    warp.warpLocal(picture, 200, 200, 194, 200, 30, 80);
    const std::size_t big = warp.capacity();
    EXPECT_EQ(big, std::size_t(160 * 160 * 4));
    warp.warpLocal(picture, 200, 200, 194, 200, 30, 20);
    // Radius 20 needs only 40 * 40 * 4 = 6400 bytes, but the 102400 from the larger warp stay
    // allocated.
    EXPECT_EQ(warp.capacity(), big);
}

} // namespace
