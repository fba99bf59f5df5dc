#include "src/effects/ComputeEffectRunner.h"
#include "tests/src/effects/EffectCases.h"
#include "tests/src/effects/EffectFrames.h"
#include "src/effects/EffectReference.h"
#include "src/effects/FragmentEffectRunner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace effect_frames;
using namespace effect_cases;

namespace {

std::unique_ptr<EffectRunner> makeRunner(EffectRunnerKind kind)
{
    if (kind == EffectRunnerKind::Compute) {
        return std::make_unique<ComputeEffectRunner>();
    }
    return std::make_unique<FragmentEffectRunner>();
}

struct FrameSize {
    int width;
    int height;
};

class EffectRunnerMatchesReference : public testing::TestWithParam<EffectRunnerKind> {
protected:
    // Runs the runner on a copy of `input` held with padded rows, checks the
    // padding and alpha, and returns the packed result.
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
        for (int y = 0; y < h; ++y) {
            std::memcpy(actual.data() + static_cast<size_t>(y) * w, padded.data() + static_cast<size_t>(y) * stride,
                static_cast<size_t>(w) * 4);
            EXPECT_EQ(padded[static_cast<size_t>(y) * stride + w * 4], 0xAB) << "row padding written";
        }
        for (uint32_t pixel : actual) {
            EXPECT_EQ(pixel >> 24, 0xFFu) << "alpha";
        }
        return actual;
    }
};

// Each graphics runner computes what the processor computes, on frames whose
// sizes are no multiple of the work-group size and whose rows are padded:
// every pass of its chain, fed the frame the runner's previous pass gave, and
// the whole chain, for every effect alone and all together, are at most one
// level away in any channel of any pixel.
TEST_P(EffectRunnerMatchesReference, OnEveryEffect)
{
    const EffectRunnerKind kind = GetParam();
    for (const FrameSize size : {FrameSize {97, 61}, FrameSize {320, 180}}) {
        const int w = size.width;
        const int h = size.height;
        std::unique_ptr<EffectRunner> runner = makeRunner(kind);
        ASSERT_TRUE(runner->setup(w, h));
        const std::vector<uint32_t> background = backdrop(w, h, 3);
        const std::vector<uint32_t> filter = backdrop(w, h, 40);
        runner->uploadBackground(background.data());
        runner->uploadFilter(filter.data());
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
                const std::vector<EffectStep> steps = EffectRunner::plan(params, kind);

                std::vector<uint32_t> previous = input;
                for (size_t n = 1; n <= steps.size(); ++n) {
                    const std::vector<uint32_t> actual
                        = runPadded(*runner, input, w, h, prefixOf(params, steps, n), keys);
                    std::vector<uint32_t> expected = previous;
                    EffectReference::run(expected, inputs, {steps[n - 1]});
                    EXPECT_LE(maxChannelDifference(actual, expected), 1) << "pass " << n;
                    previous = actual;
                }

                std::vector<uint32_t> expected = input;
                EffectReference::run(expected, inputs, steps);
                EXPECT_LE(maxChannelDifference(previous, expected), 1) << "whole chain";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Runners, EffectRunnerMatchesReference,
    testing::Values(EffectRunnerKind::Compute, EffectRunnerKind::Fragment),
    [](const testing::TestParamInfo<EffectRunnerKind>& info) {
        return info.param == EffectRunnerKind::Compute ? "Compute" : "Fragment";
    });

// Negative smoothing and sharpening values run their passes on the compute
// runner only, so the two runners' frames differ exactly there.
TEST(EffectRunners, NegativeSmoothingRunsOnComputeOnly)
{
    const int w = 64;
    const int h = 48;
    const std::vector<uint32_t> input = camera(w, h, 7);
    EffectParams params;
    params.values[EffectParams::Derma] = -1.5f;
    std::vector<uint32_t> results[2];
    int i = 0;
    for (EffectRunnerKind kind : {EffectRunnerKind::Compute, EffectRunnerKind::Fragment}) {
        std::unique_ptr<EffectRunner> runner = makeRunner(kind);
        ASSERT_TRUE(runner->setup(w, h));
        results[i] = input;
        runner->run({reinterpret_cast<uint8_t*>(results[i].data()), w, h, w * 4}, params, EffectKeys {});
        ++i;
    }
    EXPECT_EQ(results[1], input) << "fragment runner: colour pass with nothing to do, no smoothing";
    EXPECT_GT(maxChannelDifference(results[0], input), 10) << "compute runner smooths";
}

} // namespace
