#include "src/effects/EffectReference.h"
#include "src/effects/FastEffectKernels.h"
#include "src/effects/FastEffectRunner.h"
#include "tests/src/effects/EffectCases.h"
#include "tests/src/effects/EffectFrames.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

using namespace effect_frames;
using namespace effect_cases;

namespace {

// Two sizes that are no multiple of 16, nor of any vector width, so every
// kernel meets a ragged end and, at 97 pixels, a single short chunk.
constexpr int kSizes[][2] = {{97, 61}, {333, 187}};

// Runs the runner on a copy of `input` held with padded rows, checks that the
// padding stays untouched, and returns the packed result.
std::vector<uint32_t> runPadded(EffectRunner& runner, const std::vector<uint32_t>& input, int w, int h,
    const EffectParams& params, const EffectKeys& keys)
{
    const int stride = w * 4 + 12;
    std::vector<uint8_t> padded(static_cast<size_t>(stride) * h, 0xAB);
    for (int y = 0; y < h; ++y) {
        std::memcpy(padded.data() + static_cast<size_t>(y) * stride, input.data() + static_cast<size_t>(y) * w,
            static_cast<size_t>(w) * 4);
    }
    EXPECT_EQ(runner.run({padded.data(), w, h, stride}, params, keys), EffectRunner::Result::Processed);
    std::vector<uint32_t> actual(static_cast<size_t>(w) * h);
    bool paddingKept = true;
    for (int y = 0; y < h; ++y) {
        std::memcpy(actual.data() + static_cast<size_t>(y) * w, padded.data() + static_cast<size_t>(y) * stride,
            static_cast<size_t>(w) * 4);
        paddingKept = paddingKept && padded[static_cast<size_t>(y) * stride + w * 4] == 0xAB;
    }
    EXPECT_TRUE(paddingKept) << "row padding written";
    return actual;
}

std::vector<uint32_t> reference(const std::vector<uint32_t>& input, const EffectReference::Inputs& inputs)
{
    std::vector<uint32_t> expected = input;
    EffectReference::run(expected, inputs, EffectRunner::plan(inputs.params, EffectRunnerKind::Cpu));
    return expected;
}

// Index of the first pixel that differs, for the failure message.
std::string firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int w)
{
    const auto at = std::mismatch(a.begin(), a.end(), b.begin());
    if (at.first == a.end()) {
        return "equal";
    }
    const auto i = static_cast<int>(at.first - a.begin());
    char text[96];
    std::snprintf(
        text, sizeof text, "first difference at (%d, %d): %08x instead of %08x", i % w, i / w, *at.first, *at.second);
    return text;
}

class FastRunnerOnTarget : public testing::TestWithParam<int64_t> {
protected:
    FastEffectRunner makeRunner() const { return FastEffectRunner(FastEffectKernels::forTarget(GetParam())); }
};

// Every effect alone and all together, each pass of the chain on its own and
// the whole chain, give exactly the reference's bytes.
TEST_P(FastRunnerOnTarget, EqualsReferenceOnEveryEffect)
{
    for (const auto& [w, h] : kSizes) {
        FastEffectRunner runner = makeRunner();
        ASSERT_TRUE(runner.setup(w, h));
        ASSERT_EQ(std::string(runner.target()), hwy::TargetName(GetParam()));
        const std::vector<uint32_t> background = backdrop(w, h, 3);
        const std::vector<uint32_t> filter = backdrop(w, h, 40);
        runner.uploadBackground(background.data());
        runner.uploadFilter(filter.data());
        const EffectKeys keys = EffectKeys::fromColour(0, 255, 0, 255);
        for (uint32_t seed = 1; seed <= 2; ++seed) {
            const std::vector<uint32_t> input = camera(w, h, seed);
            for (const EffectCase& c : kCases) {
                SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w) + "x" + std::to_string(h) + " frame "
                    + std::to_string(seed));
                EffectSettings settings;
                c.set(settings);
                const EffectParams params = fillEffectParams(settings);
                const EffectReference::Inputs inputs {w, h, background.data(), filter.data(), params, keys};
                const std::vector<EffectStep> steps = EffectRunner::plan(params, EffectRunnerKind::Cpu);
                for (size_t n = 1; n < steps.size(); ++n) {
                    const EffectParams prefix = prefixOf(params, steps, n);
                    const std::vector<uint32_t> actual = runPadded(runner, input, w, h, prefix, keys);
                    const std::vector<uint32_t> expected
                        = reference(input, {w, h, background.data(), filter.data(), prefix, keys});
                    EXPECT_TRUE(actual == expected)
                        << "first " << n << " passes, " << firstDifference(actual, expected, w);
                }
                const std::vector<uint32_t> actual = runPadded(runner, input, w, h, params, keys);
                const std::vector<uint32_t> expected = reference(input, inputs);
                EXPECT_TRUE(actual == expected) << "whole chain, " << firstDifference(actual, expected, w);
            }
        }
    }
}

// Random values over and beyond the sliders' ranges (fixed seed), one runner
// per size for all of them, so tables are remade as the values change.
TEST_P(FastRunnerOnTarget, EqualsReferenceOnRandomValues)
{
    std::mt19937 random(20261213);
    const auto uniform
        = [&random](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    const auto chance = [&random](double p) { return std::bernoulli_distribution(p)(random); };
    for (const auto& [w, h] : kSizes) {
        FastEffectRunner runner = makeRunner();
        ASSERT_TRUE(runner.setup(w, h));
        const std::vector<uint32_t> background = backdrop(w, h, 11);
        const std::vector<uint32_t> filter = backdrop(w, h, 23);
        runner.uploadBackground(background.data());
        runner.uploadFilter(filter.data());
        for (int set = 0; set < 24; ++set) {
            EffectSettings s;
            s.hueDegrees = chance(0.6) ? uniform(-360, 360) : 0;
            s.lightness = chance(0.5) ? uniform(-1, 1) : 0;
            s.saturation = chance(0.5) ? uniform(-1, 1) : 0;
            s.cyan = chance(0.4) ? uniform(-0.5f, 0.5f) : 0;
            s.magenta = chance(0.4) ? uniform(-0.5f, 0.5f) : 0;
            s.yellow = chance(0.4) ? uniform(-0.5f, 0.5f) : 0;
            s.contrast = chance(0.5) ? uniform(-1, 1) : 0;
            s.dermaB = chance(0.5) ? uniform(-3, 3) : 0;
            // Mostly slider values; now and then offsets of many pixels.
            s.sharpening = chance(0.5) ? (chance(0.2) ? uniform(-12, 12) : uniform(-2, 2)) : 0;
            s.stretchRate2 = chance(0.4) ? static_cast<int>(uniform(0, 100)) : 0;
            s.mat = chance(0.5);
            s.backgroundPresent = chance(0.7);
            s.blendPresent = chance(0.3);
            s.similarity = uniform(0, 400);
            s.blend = uniform(0, 1000);
            s.reduceFlow = uniform(0, 400);
            s.broderSmooth = uniform(0, 0.3f);
            const EffectParams params = fillEffectParams(s);
            const EffectKeys keys = EffectKeys::fromColour(static_cast<int>(uniform(0, 255)),
                static_cast<int>(uniform(0, 255)), static_cast<int>(uniform(0, 255)), 255);
            const std::vector<uint32_t> input = camera(w, h, static_cast<uint32_t>(100 + set));
            const std::vector<uint32_t> actual = runPadded(runner, input, w, h, params, keys);
            const std::vector<uint32_t> expected
                = reference(input, {w, h, background.data(), filter.data(), params, keys});
            EXPECT_TRUE(actual == expected)
                << "set " << set << " at " << w << "x" << h << ", " << firstDifference(actual, expected, w);
        }
    }
}

// Weak and strong stretches, up to far beyond the slider, where the source
// columns of neighbouring pixels lie far apart: every way the runner fetches
// them gives the reference's bytes.
TEST_P(FastRunnerOnTarget, StretchOfEveryStrengthEqualsReference)
{
    for (const auto& [w, h] : kSizes) {
        FastEffectRunner runner = makeRunner();
        ASSERT_TRUE(runner.setup(w, h));
        const std::vector<uint32_t> input = camera(w, h, 7);
        for (int strength : {1, 20, 100, 250, 400}) {
            EffectSettings s;
            s.stretchRate2 = strength;
            const EffectParams params = fillEffectParams(s);
            const std::vector<uint32_t> actual = runPadded(runner, input, w, h, params, EffectKeys {});
            const std::vector<uint32_t> expected = reference(input, {w, h, nullptr, nullptr, params, EffectKeys {}});
            EXPECT_TRUE(actual == expected)
                << "strength " << strength << " at " << w << "x" << h << ", " << firstDifference(actual, expected, w);
        }
    }
}

// The hue step finds its degrees without a search: every colour there is,
// through hue, lightness and saturation, against the reference.
TEST_P(FastRunnerOnTarget, EqualsReferenceOnEveryColour)
{
#ifdef VANTIRO_THREAD_SANITIZER
    // Sixteen million pixels per instruction set take the race detector far
    // too long; its build checks the bands' threads on the other cases.
    GTEST_SKIP() << "every colour is checked in the uninstrumented build";
#endif
    const int w = 4096;
    const int h = 4096;
    std::vector<uint32_t> input(static_cast<size_t>(w) * h);
    for (uint32_t i = 0; i < input.size(); ++i) {
        input[i] = i | 0xFF000000u;
    }
    EffectSettings s;
    s.hueDegrees = 137;
    s.lightness = 0.3f;
    s.saturation = -0.4f;
    const EffectParams params = fillEffectParams(s);
    FastEffectRunner runner = makeRunner();
    ASSERT_TRUE(runner.setup(w, h));
    std::vector<uint32_t> actual = input;
    ASSERT_EQ(runner.run({reinterpret_cast<uint8_t*>(actual.data()), w, h, w * 4}, params, EffectKeys {}),
        EffectRunner::Result::Processed);
    const std::vector<uint32_t> expected = reference(input, {w, h, nullptr, nullptr, params, EffectKeys {}});
    EXPECT_TRUE(actual == expected) << firstDifference(actual, expected, w);
}

// The smoothing weighs every colour distance there is as the reference does:
// black pixels next to every colour with channels up to 127 (in one order:
// the distance is the same in any), then next to colours over the whole
// range, where the distance is beyond the last weight. Strengths from weak
// to far beyond the slider, where the spatial weights round to one.
TEST_P(FastRunnerOnTarget, SmoothingEqualsReferenceAtEveryColourDistance)
{
    std::vector<uint32_t> colours;
    const auto add = [&colours](int limit, int step) {
        for (int r = 0; r <= limit; r += step) {
            for (int g = 0; g <= r; g += step) {
                for (int b = 0; b <= g; b += step) {
                    colours.push_back(static_cast<uint32_t>(r << 16 | g << 8 | b) | 0xFF000000u);
                }
            }
        }
    };
    add(127, 1);
    add(255, 5);
    const int w = 1024;
    const int h = static_cast<int>((2 * colours.size() + w - 1) / w);
    std::vector<uint32_t> input(static_cast<size_t>(w) * h, 0xFF000000u);
    for (size_t i = 0; i < colours.size(); ++i) {
        input[2 * i + 1] = colours[i];
    }
    FastEffectRunner runner = makeRunner();
    ASSERT_TRUE(runner.setup(w, h));
    for (const float strength : {0.4f, 80.0f / 75 * 2, 100.0f / 75 * 2, -3.0f, 500.0f}) {
        EffectSettings s;
        s.dermaB = strength;
        const EffectParams params = fillEffectParams(s);
        std::vector<uint32_t> actual = input;
        ASSERT_EQ(runner.run({reinterpret_cast<uint8_t*>(actual.data()), w, h, w * 4}, params, EffectKeys {}),
            EffectRunner::Result::Processed);
        const std::vector<uint32_t> expected = reference(input, {w, h, nullptr, nullptr, params, EffectKeys {}});
        EXPECT_TRUE(actual == expected) << "strength " << strength << ", " << firstDifference(actual, expected, w);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FastRunnerOnTarget, testing::ValuesIn(FastEffectKernels::targets()),
    [](const testing::TestParamInfo<int64_t>& info) { return std::string(hwy::TargetName(info.param)); });

// The generic build carries the wide instruction sets and takes them where the
// processor has them; the baseline is always there.
TEST(FastEffectKernels, OffersEveryInstructionSetTheProcessorHas)
{
    const std::vector<int64_t> targets = FastEffectKernels::targets();
    const auto has = [&targets](int64_t t) { return std::find(targets.begin(), targets.end(), t) != targets.end(); };
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        EXPECT_TRUE(has(HWY_AVX2));
    }
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq")
        && __builtin_cpu_supports("avx512vl")) {
        EXPECT_TRUE(has(HWY_AVX3));
    }
    ASSERT_FALSE(targets.empty());
    EXPECT_TRUE(targets.back() == HWY_SCALAR || targets.back() == HWY_EMU128) << hwy::TargetName(targets.back());
    EXPECT_STREQ(FastEffectKernels::best().target, hwy::TargetName(targets.front()));
}

// With nothing to do the frame keeps its bytes and becomes opaque; a frame of
// another size is left alone.
TEST(FastEffectRunner, NothingToDoAndWrongSize)
{
    const int w = 37;
    const int h = 23;
    std::vector<uint32_t> input = camera(w, h, 5);
    for (size_t i = 0; i < input.size(); i += 3) {
        input[i] &= 0x00FFFFFFu;
    }
    FastEffectRunner runner;
    ASSERT_TRUE(runner.setup(w, h));
    std::vector<uint32_t> frame = input;
    EXPECT_EQ(runner.run({reinterpret_cast<uint8_t*>(frame.data()), w, h, w * 4}, EffectParams {}, EffectKeys {}),
        EffectRunner::Result::Processed);
    for (size_t i = 0; i < input.size(); ++i) {
        ASSERT_EQ(frame[i], input[i] | 0xFF000000u) << i;
    }
    std::vector<uint32_t> other = camera(w + 1, h, 5);
    const std::vector<uint32_t> before = other;
    EXPECT_EQ(
        runner.run({reinterpret_cast<uint8_t*>(other.data()), w + 1, h, (w + 1) * 4}, EffectParams {}, EffectKeys {}),
        EffectRunner::Result::Unchanged);
    EXPECT_EQ(other, before);
    EXPECT_FALSE(runner.setup(0, 10));
}

} // namespace

namespace {

// The passes every runner skips give, in the reference, the frame back as it
// came (only opaque); the passes it keeps do change it.
TEST(EffectRunnerPlan, SkippedPassesChangeNothing)
{
    const int w = 256;
    const int h = 40;
    std::vector<uint32_t> input = camera(w, h, 9);
    for (int x = 0; x < w; ++x) {
        input[static_cast<size_t>(x)] = rgb(x, 255 - x, (x * 7) % 256); // every level in every channel
    }
    const struct {
        const char* name;
        EffectStep step;
        std::function<void(EffectParams&)> set;
        bool changesNothing;
    } cases[] = {
        {"colour with nothing to do", EffectStep::Colour, [](EffectParams&) {}, true},
        {"colour key without background", EffectStep::Colour,
            [](EffectParams& p) {
                p.flags[EffectParams::IsMat] = 1;
                p.values[EffectParams::Similarity] = 0.1f;
            },
            true},
        {"contrast", EffectStep::Colour, [](EffectParams& p) { p.values[EffectParams::Contrast] = 0.2f; }, false},
        {"stretch at rate 0", EffectStep::Stretch, [](EffectParams&) {}, true},
        {"stretch", EffectStep::Stretch, [](EffectParams& p) { p.values[EffectParams::StretchRate] = 0.3f; }, false},
        {"sharpening below half a 1/1024 pixel", EffectStep::Sharpen,
            [](EffectParams& p) { p.values[EffectParams::Sharpening] = 0.0004f; }, true},
        {"sharpening of 1/1024 pixel", EffectStep::Sharpen,
            [](EffectParams& p) { p.values[EffectParams::Sharpening] = 0.001f; }, false},
        {"smoothing of sigma 0", EffectStep::Bilateral, [](EffectParams&) {}, true},
    };
    for (const auto& c : cases) {
        EffectParams params;
        c.set(params);
        EXPECT_EQ(EffectRunner::passChangesNothing(c.step, params), c.changesNothing) << c.name;
        std::vector<uint32_t> output = input;
        EffectReference::run(output, {w, h, nullptr, nullptr, params, EffectKeys {}}, {c.step});
        if (c.changesNothing) {
            EXPECT_EQ(output, input) << c.name;
        } else {
            EXPECT_GT(maxChannelDifference(output, input), 0) << c.name;
        }
    }
}

} // namespace
