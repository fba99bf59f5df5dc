/*
 * Checks the arithmetic of the picture effects on the processor: how settings become parameters,
 * how hue and key chroma are found, what single steps do to small frames, which steps a runner
 * plans, and how a picture is scaled to cover a frame. The step tests fill an EffectParams, let
 * EffectReference::run change a copy of a frame in place with a chosen list of steps, and compare
 * the copy with the original or with expected pixels. The fixed-point tests write a formula out
 * again in double precision, so a wanted change to that formula must be made here too. Random
 * input uses fixed seeds, and no test leaves state for another.
 */
#include "src/effects/EffectReference.h"
#include "src/effects/EffectRunner.h"
#include "src/effects/EffectTables.h"
#include "picture/ImageScaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <random>

namespace {

// Packs an opaque pixel. Nothing is masked, so each argument must be 0 to 255: 256 in blue would
// set the lowest bit of green.
uint32_t rgb(int r, int g, int b)
{
    return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 | 0xFF000000u;
}

TEST(EffectParams, FilledFromPipelineValuesInOrder)
{
    EffectSettings s;
    s.hueDegrees = 180;
    s.lightness = 0.1f;
    s.saturation = 0.2f;
    s.cyan = 0.3f;
    s.magenta = 0.4f;
    s.yellow = 0.5f;
    s.similarity = 0; // stored 0 is used as 1
    s.blend = 500;
    s.reduceFlow = -1;
    s.broderSmooth = 0; // never 0: it divides
    s.contrast = 0.6f;
    s.stretchRate2 = 25;
    s.dermaB = 1.6f;
    s.sharpening = 2;
    s.mat = true;
    s.blendPresent = true;
    const EffectParams p = fillEffectParams(s);
    // The order of this list is the order of the parameter array, so moving an element breaks the
    // test. Blend 500 becomes 0.5 (thousandths) and stretch 25 becomes 0.25 (hundredths).
    // Similarity 0, reduceFlow -1 and broderSmooth 0 are all raised to 1 first and so give 0.001.
    const std::array<float, 14> expected {
        180, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.001f, 0.5f, 0.001f, 0.001f, 0.6f, 0.25f, 1.6f, 2};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(p.values[i], expected[i]) << "element " << i;
    }
    // The first flag stays 0 because no background was set; mat and blendPresent set the other
    // two.
    EXPECT_EQ(p.flags, (std::array<uint8_t, 3> {0, 1, 1}));
}

TEST(EffectKeys, ChromaOfKeyColourByStudioRangeMatrix)
{
    // Chroma is signed, and the offset 0.501961 moves it into the positive range: green gives
    // about 0.163 and 0.103, blue about 0.941 in the first element.
    const EffectKeys green = EffectKeys::fromColour(0, 255, 0, 255);
    EXPECT_NEAR(green.chromaKey[0], -0.338572 + 0.501961, 1e-6);
    EXPECT_NEAR(green.chromaKey[1], -0.398942 + 0.501961, 1e-6);
    EXPECT_FLOAT_EQ(green.colorKey[1], 1.0f);
    const EffectKeys blue = EffectKeys::fromColour(0, 0, 255, 255);
    EXPECT_NEAR(blue.chromaKey[0], 0.439216 + 0.501961, 1e-6);
}

// The whole hue degree is the exact angle's, truncated toward zero, plus 360
// below zero; angles that sit exactly on a degree (red equal to blue, pure
// axes) count as that degree.
TEST(EffectHue, DegreesAreTheExactAngleTruncated)
{
    struct Exact {
        int r, g, b, degrees;
    };
    // With red equal to blue both axes are equal: (200, 10, 200) gives u = v = 112.1, so 45
    // degrees, and (10, 200, 10) gives -112.1 twice, so -135 + 360 = 225. In the last two rows u
    // is exactly 0 and the sign of v chooses 0 or 180. Grey has no angle and counts as 0.
    for (const Exact& e : {Exact {200, 10, 200, 45}, Exact {10, 200, 10, 225}, Exact {100, 100, 100, 0},
             Exact {11, 0, 70, 0}, Exact {59, 70, 0, 180}}) {
        EXPECT_EQ(EffectReference::hueDegrees(e.r, e.g, e.b), e.degrees) << e.r << "," << e.g << "," << e.b;
    }
    // The standard fixes the output of this generator for a given seed, so each run checks the
    // same colours.
    std::mt19937 random(11);
    int checked = 0;
    for (int i = 0; i < 200000; ++i) {
        const int r = static_cast<int>(random() % 256);
        const int g = static_cast<int>(random() % 256);
        const int b = static_cast<int>(random() % 256);
        // u is red minus luma and v is blue minus luma, with weights 0.30, 0.59 and 0.11. The sums
        // are made in whole numbers and divided once, so colours on an axis give an exact 0.
        const long double u = (70 * r - 59 * g - 11 * b) / 100.0L;
        const long double v = (-30 * r - 59 * g + 89 * b) / 100.0L;
        // Close to grey both axes are nearly 0 and the angle means little, so such colours are
        // left out.
        if (std::sqrt(u * u + v * v) < 1) {
            continue;
        }
        const long double degrees = std::atan2(u, v) * 180.0L / 3.14159265L;
        if (std::abs(degrees - std::round(degrees)) < 1e-9L) {
            continue;
        }
        // Truncation comes before the 360 is added: -135.4 becomes -135 and then 225. An angle
        // such as -0.5 truncates to 0 and so gives 360, not 0.
        const int expected = static_cast<int>(std::trunc(degrees)) + (degrees < 0 ? 360 : 0);
        ASSERT_EQ(EffectReference::hueDegrees(r, g, b), expected) << r << "," << g << "," << b;
        ++checked;
    }
    // Keeps the skips above from hollowing out the test: fewer than 10000 of the 200000 colours
    // may be left out.
    EXPECT_GT(checked, 190000);
}

// Runs the colour step alone on a copy, with pure green as the key colour and no filter picture.
// The background is passed as a bare pointer, so its pixels must stay alive during the call.
std::vector<uint32_t> runColour(
    const std::vector<uint32_t>& frame, int w, int h, const EffectParams& params, const uint32_t* back = nullptr)
{
    std::vector<uint32_t> out = frame;
    EffectReference::Inputs in {w, h, back, nullptr, params, EffectKeys::fromColour(0, 255, 0, 255)};
    EffectReference::run(out, in, {EffectStep::Colour});
    return out;
}

TEST(EffectColour, GreyStaysGreyUnderHueAndSaturationButTakesLightness)
{
    EffectParams p;
    p.values[EffectParams::Hue] = 120;
    p.values[EffectParams::Saturation] = 0.8f;
    EXPECT_EQ(runColour({rgb(90, 90, 90)}, 1, 1, p)[0], rgb(90, 90, 90));
    p.values[EffectParams::Lightness] = 0.5f;
    const uint32_t lit = runColour({rgb(90, 90, 90)}, 1, 1, p)[0];
    // The formula gives 112.5, and the result is cut rather than rounded, hence 112. Hue and
    // saturation are still set here, so this also shows that they leave the lightened grey alone.
    EXPECT_EQ(lit, rgb(112, 112, 112)); // 90 + 90 * 0.5 * 0.5
}

TEST(EffectColour, HueWrapsOnceAroundTheCircle)
{
    // Pure red sits at about 113 degrees; +300 wraps past 360 to the same place as -60.
    EffectParams forward;
    forward.values[EffectParams::Hue] = 300;
    // 113 + 300 - 360 and 113 - 60 both come to 53 degrees.
    EffectParams backward;
    backward.values[EffectParams::Hue] = -60;
    EXPECT_EQ(runColour({rgb(255, 0, 0)}, 1, 1, forward), runColour({rgb(255, 0, 0)}, 1, 1, backward));
    // Without this check a hue shift that did nothing would pass the comparison above.
    EXPECT_NE(runColour({rgb(255, 0, 0)}, 1, 1, forward)[0], rgb(255, 0, 0));
}

TEST(EffectColour, ColourBalanceActsOnItsOwnChannel)
{
    // A balance value is a share of the full 255 levels: 0.2 adds 51, so red goes from 100 to 151,
    // and -0.2 takes blue down to 49. Cyan is reset before yellow is tried so that only one
    // channel moves.
    EffectParams p;
    p.values[EffectParams::Cyan] = 0.2f;
    EXPECT_EQ(runColour({rgb(100, 100, 100)}, 1, 1, p)[0], rgb(151, 100, 100));
    p.values[EffectParams::Cyan] = 0;
    p.values[EffectParams::Yellow] = -0.2f;
    EXPECT_EQ(runColour({rgb(100, 100, 100)}, 1, 1, p)[0], rgb(100, 100, 49));
}

TEST(EffectColour, KeyColourShowsBackgroundAndFullBlendShowsOnlyBackground)
{
    const int w = 5;
    const int h = 5;
    // Only the corner differs from the key colour, so the centre pixel has nothing but key colour
    // directly around it.
    std::vector<uint32_t> frame(w * h, rgb(0, 255, 0));
    frame[0] = rgb(250, 20, 20);
    const std::vector<uint32_t> back(w * h, rgb(10, 20, 200));
    EffectParams p;
    p.flags = {1, 1, 0};
    p.values[EffectParams::Similarity] = 0.001f;
    p.values[EffectParams::Blend] = 0.001f;
    p.values[EffectParams::ReduceFlow] = 0.001f;
    p.values[EffectParams::BroderSmooth] = 0.1f;
    const std::vector<uint32_t> keyed = runColour(frame, w, h, p, back.data());
    EXPECT_EQ(keyed[2 * w + 2], rgb(10, 20, 200)) << "key colour among key colour is replaced";
    // far from the key the frame stays; a blend of 1/1000 lets that much background through
    EXPECT_EQ(keyed[0], rgb(249, 20, 20));

    // At full blend the red corner must vanish too, although it is far from the key colour.
    p.values[EffectParams::Blend] = 1.0f;
    EXPECT_EQ(runColour(frame, w, h, p, back.data()), back);

    p.flags = {0, 1, 0}; // no background uploaded: no keying
    // The background pointer is still passed and the blend is still 1, so the cleared first flag
    // alone must switch the keying off.
    EXPECT_EQ(runColour(frame, w, h, p, back.data()), frame);
}

TEST(EffectNeighbourhood, SharpeningAndSmoothingKeepUniformAreas)
{
    // In a flat area the weighted mean equals the pixel, and sharpening gives 2c - 8c/8 = c. The
    // comparison is exact, so fixed-point rounding may not lose even one level here.
    const std::vector<uint32_t> flat(20 * 12, rgb(40, 160, 90));
    EffectParams p;
    p.values[EffectParams::Sharpening] = 1.3f;
    p.values[EffectParams::Derma] = 2.0f;
    std::vector<uint32_t> out = flat;
    EffectReference::run(out, {20, 12, nullptr, nullptr, p, {}}, {EffectStep::Bilateral, EffectStep::Sharpen});
    EXPECT_EQ(out, flat);
}

TEST(EffectStretch, MiddleAndEdgeColumnsStayInPlace)
{
    const int w = 101;
    const int h = 3;
    std::vector<uint32_t> frame(w * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Red is twice the column number, so the red of an output pixel tells which source
            // column it came from.
            frame[y * w + x] = rgb(x * 2, 255 - x * 2, y * 100);
        }
    }
    EffectParams p;
    p.values[EffectParams::StretchRate] = 0.5f;
    std::vector<uint32_t> out = frame;
    EffectReference::run(out, {w, h, nullptr, nullptr, p, {}}, {EffectStep::Stretch});
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(out[y * w], frame[y * w]);
        EXPECT_EQ(out[y * w + w - 1], frame[y * w + w - 1]);
        EXPECT_LE(std::abs(static_cast<int>(out[y * w + 50] >> 16 & 0xFF) - 100), 1);
    }
    // Between the middle and the left edge the frame is taken from further out.
    EXPECT_LT(out[25] >> 16 & 0xFF, frame[25] >> 16 & 0xFF);
}

// The fixed-point smoothing, sharpening and stretch stay within one level of their
// formulas evaluated in double precision (levels cut as when written).
std::vector<uint32_t> noisyFrame(int w, int h)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(-40, 40);
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const auto level = [&](int base) { return std::clamp(base + noise(random), 0, 255); };
            // Blue jumps from a base of 38 to 218 after column 10, which gives the filters a hard
            // edge besides the slopes and the noise.
            frame[static_cast<size_t>(y) * w + x] = rgb(level(x * 9), level(y * 13), level(128 + (x > 10 ? 90 : -90)));
        }
    }
    return frame;
}

// Shift 16 reads red, 8 green and 0 blue; the result runs from 0 to 1.
double channel(uint32_t p, int shift)
{
    return static_cast<double>((p >> shift) & 0xFF) / 255.0;
}

// Turns 0 to 1 into a level by cutting, not rounding. The tiny addition keeps a whole level that
// came out as 89.9999999999 from dropping to 89.
int cutLevel(double x)
{
    return static_cast<int>(std::floor(std::clamp(x, 0.0, 1.0) * 255.0 + 1e-9));
}

// `expected` holds three levels per pixel in the order red, green, blue, so it needs three times
// as many elements as `a`. Alpha is not compared.
int farthest(const std::vector<uint32_t>& a, const std::vector<int>& expected)
{
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(static_cast<int>((a[i] >> (16 - 8 * c)) & 0xFF) - expected[i * 3 + c]));
        }
    }
    return worst;
}

TEST(EffectFixedPoint, RangeWeightFollowsTheExponential)
{
    // The loop covers each squared distance two pixels can have, up to 3 * 255 * 255 for black
    // against white. A difference of 36 levels in one channel gives 1296 and a weight of about
    // 0.37 of kWeightOne.
    for (int d2 = 0; d2 <= 3 * 255 * 255; ++d2) {
        const double exact = EffectTables::kWeightOne * std::exp(-0.5 * d2 / (255.0 * 255.0) / 0.01);
        ASSERT_LE(std::abs(EffectTables::rangeWeight(d2) - exact), 2.0) << d2;
    }
}

TEST(EffectFixedPoint, SmoothingStaysWithinALevelOfItsFormula)
{
    const int w = 23;
    const int h = 17;
    const std::vector<uint32_t> frame = noisyFrame(w, h);
    for (const float sigma : {0.4f, 80.0f / 75 * 2, -40.0f / 75 * 2, 9.0f}) {
        SCOPED_TRACE(sigma);
        // Sigma must not be 0, as it divides. A negative one is harmless because k is used in
        // pairs, k(i) * k(j), where the signs cancel.
        const auto k = [sigma](int n) { return 0.39894 * std::exp(-0.5 * n * n / (sigma * sigma)) / sigma; };
        // Positions outside the frame repeat the nearest edge pixel.
        const auto at = [&](int x, int y) {
            return frame[static_cast<size_t>(std::clamp(y, 0, h - 1)) * w + std::clamp(x, 0, w - 1)];
        };
        std::vector<int> expected;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double sum[3] = {};
                double weights = 0;
                for (int j = -2; j <= 2; ++j) {
                    for (int i = -2; i <= 2; ++i) {
                        double d2 = 0;
                        for (int c = 0; c < 3; ++c) {
                            const double d = channel(at(x + i, y + j), 16 - 8 * c) - channel(at(x, y), 16 - 8 * c);
                            d2 += d * d;
                        }
                        const double weight = std::exp(-0.5 * d2 / 0.01) * k(i) * k(j);
                        for (int c = 0; c < 3; ++c) {
                            sum[c] += weight * channel(at(x + i, y + j), 16 - 8 * c);
                        }
                        weights += weight;
                    }
                }
                for (int c = 0; c < 3; ++c) {
                    // Dividing by the summed weights cancels the constant factors in k. The sum
                    // cannot be 0, since the centre pixel has distance 0 and a positive weight.
                    expected.push_back(cutLevel(sum[c] / weights));
                }
            }
        }
        EffectParams p;
        p.values[EffectParams::Derma] = sigma;
        std::vector<uint32_t> out = frame;
        EffectReference::run(out, {w, h, nullptr, nullptr, p, {}}, {EffectStep::Bilateral});
        EXPECT_LE(farthest(out, expected), 1);
        // Makes sure the step really ran, for the negative sigma as well.
        EXPECT_NE(out, frame);
    }
}

TEST(EffectFixedPoint, SharpeningStaysWithinALevelOfItsFormula)
{
    const int w = 21;
    const int h = 15;
    const std::vector<uint32_t> frame = noisyFrame(w, h);
    // Bilinear reading between pixels. On the last column or row the second neighbour is held
    // inside the frame and its share is 0.
    const auto sample = [&](double x, double y, int shift) {
        x = std::clamp(x, 0.0, w - 1.0);
        y = std::clamp(y, 0.0, h - 1.0);
        const int x0 = static_cast<int>(x);
        const int y0 = static_cast<int>(y);
        const int x1 = std::min(x0 + 1, w - 1);
        const int y1 = std::min(y0 + 1, h - 1);
        const double fx = x - x0;
        const double fy = y - y0;
        const auto at = [&](int u, int v) { return channel(frame[static_cast<size_t>(v) * w + u], shift); };
        return (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
    };
    for (const float delta : {17.0f / 50, 1.0f, 1.3f, -20.0f / 50}) {
        SCOPED_TRACE(delta);
        std::vector<int> expected;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // The outer three pixels on each side are expected unchanged; the sum is still
                // worked out for them but not used.
                const bool border = x < 3 || y < 3 || x >= w - 3 || y >= h - 3;
                for (int c = 0; c < 3; ++c) {
                    const int shift = 16 - 8 * c;
                    double sum = 0;
                    for (int j = -1; j <= 1; ++j) {
                        for (int i = -1; i <= 1; ++i) {
                            sum += (i != 0 || j != 0) ? sample(x + i * delta, y + j * delta, shift) : 0.0;
                        }
                    }
                    const double centre = channel(frame[static_cast<size_t>(y) * w + x], shift);
                    // This adds the difference between the centre and the mean of its eight
                    // samples: a centre of 100 with a mean of 90 becomes 110.
                    expected.push_back(cutLevel(border ? centre : 2 * centre - 0.125 * sum));
                }
            }
        }
        EffectParams p;
        p.values[EffectParams::Sharpening] = delta;
        std::vector<uint32_t> out = frame;
        EffectReference::run(out, {w, h, nullptr, nullptr, p, {}}, {EffectStep::Sharpen});
        EXPECT_LE(farthest(out, expected), 1);
        EXPECT_NE(out, frame);
    }
}

TEST(EffectFixedPoint, StretchStaysWithinALevelOfItsFormula)
{
    // An even width has a column exactly in the middle (32 of 64); an odd one has its middle
    // between two columns (48.5 of 97).
    for (const int w : {64, 97}) {
        const int h = 3;
        const std::vector<uint32_t> frame = noisyFrame(w, h);
        for (const float rate : {0.25f, 0.4f, 1.0f}) {
            SCOPED_TRACE(std::to_string(w) + " " + std::to_string(rate));
            std::vector<int> expected;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const double W = w;
                    const double R = W / 2;
                    const double x0 = x - W / 2;
                    const double r0 = std::abs(x0);
                    // With width 64 and rate 1, column 16 has r0 = 16, the sine term gives 32 *
                    // 0.7071 = 22.63, and the source is 32 - 22.63 = 9.37: column 9 mixed with 37
                    // percent of column 10.
                    const double radius = (R * std::sin(r0 / R * (3.1415926 / 2)) - r0) * rate + r0;
                    const double source = std::clamp(x0 < 0 ? W / 2 - radius : W / 2 + radius, 0.0, W - 1);
                    const int left = static_cast<int>(source);
                    const int right = std::min(left + 1, w - 1);
                    const double f = source - left;
                    for (int c = 0; c < 3; ++c) {
                        const int shift = 16 - 8 * c;
                        // Only columns are mixed; each row is read from the same row of the
                        // source.
                        expected.push_back(cutLevel(channel(frame[static_cast<size_t>(y) * w + left], shift) * (1 - f)
                            + channel(frame[static_cast<size_t>(y) * w + right], shift) * f));
                    }
                }
            }
            EffectParams p;
            p.values[EffectParams::StretchRate] = rate;
            std::vector<uint32_t> out = frame;
            EffectReference::run(out, {w, h, nullptr, nullptr, p, {}}, {EffectStep::Stretch});
            EXPECT_LE(farthest(out, expected), 1);
        }
    }
}

// Three parameter values and the steps, in order, expected from the compute and fragment runners.
// The processor runner is held to the compute list.
struct PlanCase {
    float stretch, derma, sharpening;
    std::vector<EffectStep> compute, fragment;
};

TEST(EffectPlan, PassesRunAsEachRunnerDecides)
{
    using S = EffectStep;
    // In these cases compute adds the stretch only for a positive rate but smooths and sharpens
    // for negative values too. Fragment has the stretch step even at rate 0, and smooths and
    // sharpens only for positive values.
    const PlanCase cases[] = {
        {0, 0, 0, {S::Colour}, {S::Stretch, S::Colour}},
        {0.3f, 1, 1, {S::Stretch, S::Colour, S::Bilateral, S::Sharpen},
            {S::Stretch, S::Colour, S::Bilateral, S::Sharpen}},
        {-0.3f, -1, -1, {S::Colour, S::Bilateral, S::Sharpen}, {S::Stretch, S::Colour}},
        {0, 0, 0.5f, {S::Colour, S::Sharpen}, {S::Stretch, S::Colour, S::Sharpen}},
    };
    for (const PlanCase& c : cases) {
        EffectParams p;
        p.values[EffectParams::StretchRate] = c.stretch;
        p.values[EffectParams::Derma] = c.derma;
        p.values[EffectParams::Sharpening] = c.sharpening;
        EXPECT_EQ(EffectRunner::plan(p, EffectRunnerKind::Compute), c.compute) << c.stretch << c.derma;
        EXPECT_EQ(EffectRunner::plan(p, EffectRunnerKind::Cpu), c.compute);
        EXPECT_EQ(EffectRunner::plan(p, EffectRunnerKind::Fragment), c.fragment);
    }
}

std::vector<uint32_t> pattern(int w, int h)
{
    std::vector<uint32_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The constant blue of 128 means no pixel is black, which the extreme aspect test
            // below relies on.
            p[static_cast<size_t>(y) * w + x] = rgb((x * 37) % 256, (y * 53) % 256, 128);
        }
    }
    return p;
}

// The cover scaling equals scaling the whole picture and cutting the middle
// out of it, done without making the whole picture.
TEST(ImageScaling, CoverCropsTheLongSideEvenly)
{
    struct Size {
        int sw, sh, w, h;
    };
    // One case for each branch: 30 x 40 on 64 x 36 grows to 64 x 85 and loses rows, 64 x 20 on 30
    // x 30 grows to 96 x 30 and loses columns, and 16 x 9 on 32 x 18 has the same aspect and loses
    // nothing.
    for (const Size s : {Size {30, 40, 64, 36}, Size {64, 20, 30, 30}, Size {16, 9, 32, 18}}) {
        const std::vector<uint32_t> source = pattern(s.sw, s.sh);
        int scaledW = s.w;
        int scaledH = s.h;
        const double target = static_cast<double>(s.w) / s.h;
        const double own = static_cast<double>(s.sw) / s.sh;
        if (target > own) {
            scaledH = static_cast<int>(static_cast<double>(s.sh) * s.w / s.sw);
        } else if (target < own) {
            scaledW = static_cast<int>(static_cast<double>(s.sw) * s.h / s.sh);
        }
        std::vector<uint32_t> whole(static_cast<size_t>(scaledW) * scaledH);
        ImageScaling::scaleBilinear(source.data(), s.sw, s.sh, whole.data(), scaledW, scaledH);
        std::vector<uint32_t> expected(static_cast<size_t>(s.w) * s.h);
        for (int y = 0; y < s.h; ++y) {
            for (int x = 0; x < s.w; ++x) {
                // Halving the surplus drops a fraction: of 85 - 36 = 49 extra rows, 24 are cut at
                // the top and 25 at the bottom.
                expected[static_cast<size_t>(y) * s.w + x]
                    = whole[static_cast<size_t>(y + (scaledH - s.h) / 2) * scaledW + x + (scaledW - s.w) / 2];
            }
        }
        EXPECT_EQ(ImageScaling::scaleToCover(source.data(), s.sw, s.sh, s.w, s.h), expected)
            << s.sw << "x" << s.sh << " on " << s.w << "x" << s.h;
    }
}

// A picture far narrower than a 3840 x 2160 frame would need a scaled
// intermediate of billions of pixels; the frame is still covered.
TEST(ImageScaling, CoverHandlesExtremeAspectWithoutIntermediate)
{
    // Scaling by 1280 to reach the width would give 3840000 rows, of which the frame shows only
    // 2160, less than two source rows.
    const std::vector<uint32_t> source = pattern(3, 3000);
    const std::vector<uint32_t> result = ImageScaling::scaleToCover(source.data(), 3, 3000, 3840, 2160);
    ASSERT_EQ(result.size(), 3840u * 2160u);
    for (uint32_t pixel : result) {
        // Since the source has blue 128 throughout, a colour of 0 would mean a pixel that was not
        // filled.
        ASSERT_NE(pixel & 0xFFFFFF, 0u);
    }
}

} // namespace
