/*
 * Holds the eye enlargement to a slow per-pixel model of its formula, and checks that pixels
 * beyond both circles keep their colours. Each test fills a synthetic picture and lets enlargeEyes
 * change a clone of it in place. The clone matters, because a plain cv::Mat copy shares its pixels
 * and the original is still needed as the model's input and for comparison.
 */
#include "src/face/EyeEnlargement.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdint>

namespace {

// Gives every channel its own mix of x and y, wrapped to eight bits, so a shifted or swapped
// sample shows as a different value. Pixel (10, 20) holds 130, 230, 170 and 30.
cv::Mat pattern(int width, int height)
{
    cv::Mat m(height, width, CV_8UC4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto* p = m.ptr<std::uint8_t>(y) + x * 4;
            p[0] = std::uint8_t((x * 7 + y * 3) & 255);
            p[1] = std::uint8_t((x * 13 + y * 5) & 255);
            p[2] = std::uint8_t((x * 3 ^ y * 9) & 255);
            p[3] = std::uint8_t((x + y) & 255);
        }
    }
    return m;
}

struct Eye {
    int x, y, r;
};

// The enlargement as written down: a full copy, the first eye before the
// second, a = 1 - (1 - d²/R²) k, the integer part clamped, neighbours
// clamped to the last column and row, all four channels.
cv::Mat reference(const cv::Mat& in, float strength, Eye first, Eye second)
{
    cv::Mat out = in.clone();
    const float k = strength * 25 / 100;
    for (int y = 0; y < in.rows; ++y) {
        for (int x = 0; x < in.cols; ++x) {
            const Eye* eye = nullptr;
            int d2 = 0;
            for (const Eye* e : {&first, &second}) {
                d2 = (x - e->x) * (x - e->x) + (y - e->y) * (y - e->y);
                // The comparison is strict, so a pixel exactly r away stays as it is, and a radius
                // of 0 selects nothing and never reaches the division by r².
                if (d2 < e->r * e->r) {
                    eye = e;
                    break;
                }
            }
            if (!eye)
                continue;
            // Strength 0.8 gives k = 0.2. For an eye at (500, 300) with radius 40, pixel (520,
            // 300) has d² = 400, so a = 1 - 0.75 * 0.2 = 0.85 and the sample comes from x = 517.
            // Reading nearer the centre is what enlarges; towards the rim a nears 1 and the shift
            // fades out.
            const float a = 1 - (1 - float(d2) / float(eye->r * eye->r)) * k;
            const float sx = float(eye->x) + float(x - eye->x) * a, sy = float(eye->y) + float(y - eye->y) * a;
            const int ix = std::clamp(int(sx), 0, in.cols - 1), iy = std::clamp(int(sy), 0, in.rows - 1);
            const float fx = sx - float(int(sx)), fy = sy - float(int(sy));
            // In the last column nx equals ix, so both weights fall on the same pixel and nothing
            // is read past the row.
            const int nx = std::min(ix + 1, in.cols - 1), ny = std::min(iy + 1, in.rows - 1);
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](int px, int py) { return float(in.ptr<std::uint8_t>(py)[px * 4 + c]); };
                const float v = at(ix, iy) * (1 - fx) * (1 - fy) + at(nx, iy) * fx * (1 - fy) + at(ix, ny) * (1 - fx) * fy
                    + at(nx, ny) * fx * fy;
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
    // minMaxLoc needs a single channel, hence the reshape, which lines up all four channels as
    // one.
    cv::minMaxLoc(diff.reshape(1), nullptr, &most);
    return int(most);
}

struct EyeCase {
    const char* name;
    float strength;
    Eye first, second;
};

class EyeEnlargementCases : public ::testing::TestWithParam<EyeCase> {};

TEST_P(EyeEnlargementCases, MatchesTheFormula)
{
    const EyeCase& c = GetParam();
    const cv::Mat before = pattern(1280, 720);
    cv::Mat picture = before.clone();
    EyeEnlargement eyes;
    eyes.enlargeEyes(picture, c.strength, c.first.x, c.first.y, c.second.x, c.second.y, c.first.r, c.second.r);
    // One level of tolerance leaves room for rounding, as the model cuts off the fraction of the
    // blended value.
    EXPECT_LE(largestDifference(picture, reference(before, c.strength, c.first, c.second)), 1);
    if (c.strength == 0)
        EXPECT_EQ(largestDifference(picture, before), 0);
    else
        EXPECT_GT(largestDifference(picture, before), 0);
}

INSTANTIATE_TEST_SUITE_P(Eyes, EyeEnlargementCases,
    ::testing::Values(EyeCase {"twoEyes", 0.8f, {500, 300, 40}, {700, 300, 42}},
        EyeCase {"strengthZero", 0.0f, {500, 300, 40}, {700, 300, 42}},
        // A pixel inside both circles is enlarged about the first eye.
        EyeCase {"overlapping", 1.0f, {600, 300, 50}, {640, 310, 50}},
        EyeCase {"atTheEdges", 1.0f, {10, 5, 30}, {1275, 715, 30}},
        EyeCase {"strongerThanOne", 3.0f, {500, 300, 40}, {700, 300, 40}}),
    [](const ::testing::TestParamInfo<EyeCase>& info) { return std::string(info.param.name); });

TEST(EyeEnlargement, PixelsOutsideBothCirclesStay)
{
    const cv::Mat before = pattern(640, 480);
    cv::Mat picture = before.clone();
    EyeEnlargement eyes;
    eyes.enlargeEyes(picture, 1.0f, 200, 200, 400, 200, 30, 30);
    // The mask blanks circles of radius 31, one more than the eyes', so the drawn rim cannot leave
    // an enlarged pixel counted as outside.
    cv::Mat mask(480, 640, CV_8UC1, cv::Scalar(255));
    cv::circle(mask, cv::Point(200, 200), 31, cv::Scalar(0), cv::FILLED);
    cv::circle(mask, cv::Point(400, 200), 31, cv::Scalar(0), cv::FILLED);
    cv::Mat diff;
    cv::absdiff(picture, before, diff);
    cv::Mat grey;
    cv::cvtColor(diff, grey, cv::COLOR_BGRA2GRAY);
    EXPECT_EQ(cv::countNonZero(grey & mask), 0);
}

} // namespace
