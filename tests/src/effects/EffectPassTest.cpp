#include "tests/src/effects/EffectFrames.h"
#include "src/effects/EffectPass.h"
#include "src/effects/FastEffectRunner.h"
#include "src/effects/FragmentEffectRunner.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MappedModules.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace effect_frames;

namespace {

struct ChoiceCase {
    const char* name;
    ov::gpu::GlVersion ceiling;
    EffectRunnerKind expected;
    bool reported;
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.name;
}

class EffectRunnerChoiceTest : public testing::TestWithParam<ChoiceCase> { };

// Compute when OpenGL 4.3 can be had, fragment when only 3.3 can, the fast
// processor runner when there is no OpenGL (a software renderer accepted, so
// the graphics runners run here); the state callback says "fragment runner"
// once, at the first frame.
TEST_P(EffectRunnerChoiceTest, PicksRunnerAndReportsStateOnce)
{
    const ChoiceCase& c = GetParam();
    EffectPass pass(EffectRunnerOptions {c.ceiling, true});
    EXPECT_EQ(pass.runnerKind(), c.expected);

    std::vector<bool> reports;
    pass.setStateCallback([&reports](std::shared_ptr<bool> state) { reports.push_back(*state); });
    pass.reportFirstFrame();
    pass.reportFirstFrame();
    EXPECT_EQ(reports, std::vector<bool> {c.reported});

    // Whatever the runner, the effects apply.
    std::vector<uint32_t> frame = camera(40, 30, 1);
    const std::vector<uint32_t> before = frame;
    EffectParams params;
    params.values[EffectParams::Contrast] = 0.5f;
    EXPECT_TRUE(pass.process(reinterpret_cast<uint8_t*>(frame.data()), 40, 30, 160, params));
    EXPECT_NE(frame, before);
}

INSTANTIATE_TEST_SUITE_P(Ceilings, EffectRunnerChoiceTest,
    testing::Values(ChoiceCase {"Gl45", {4, 5}, EffectRunnerKind::Compute, false},
        ChoiceCase {"Gl33", {3, 3}, EffectRunnerKind::Fragment, true},
        ChoiceCase {"NoGl", {0, 0}, EffectRunnerKind::FastCpu, false}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

TEST(EffectRunnerChoice, SoftwareRenderersCountAsNoGraphicsProcessor)
{
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1080/PCIe/SSE2", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << c.renderer;
    }
}

// By default the renderer decides: a software one (or none) gives the fast
// processor runner, a graphics processor one of the graphics runners.
TEST(EffectRunnerChoice, DefaultFollowsTheRenderer)
{
    EffectPass pass;
    const std::string& renderer = openGlRenderer();
    if (renderer.empty() || isSoftwareRenderer(renderer)) {
        EXPECT_EQ(pass.runnerKind(), EffectRunnerKind::FastCpu) << renderer;
    } else {
        EXPECT_NE(pass.runnerKind(), EffectRunnerKind::FastCpu) << renderer;
    }
}

// A pass loads no graphics driver before it is first used, and none at all
// when it runs on the processor.
TEST(EffectRunnerChoice, NoGraphicsDriverStaysLoadedForTheProcessorRunner)
{
    if (modulesStayMapped() && moduleMapped("_dri.so"))
        GTEST_SKIP() << "the driver an earlier test loaded stays mapped in this run";
    EffectPass pass;
    EXPECT_FALSE(moduleMapped("_dri.so"));
    std::vector<uint32_t> frame = camera(64, 48, 2);
    EffectParams params;
    params.values[EffectParams::Contrast] = 0.5f;
    ASSERT_TRUE(pass.process(reinterpret_cast<uint8_t*>(frame.data()), 64, 48, 256, params));
    if (pass.runnerKind() == EffectRunnerKind::FastCpu) {
        EXPECT_FALSE(moduleMapped("_dri.so"));
    }
}

// The log names the runner in use and, for the fast processor runner, its
// instruction set and why the graphics runners were passed over.
TEST(EffectRunnerChoice, LogsTheRunnerInUse)
{
    LogCapture log;
    EffectPass graphics(EffectRunnerOptions {{4, 5}, true});
    if (graphics.runnerKind() != EffectRunnerKind::Compute) {
        GTEST_SKIP() << "no OpenGL 4.3 here";
    }
    EXPECT_TRUE(log.contains("effect pass runs on the compute runner, OpenGL renderer \"" + openGlRenderer()));
    EffectPass processor(EffectRunnerOptions {{0, 0}});
    const std::string target = static_cast<const FastEffectRunner&>(processor.runner()).target();
    EXPECT_TRUE(log.contains("effect pass runs on the fast processor runner (" + target + ")")) << target;
}

TEST(EffectPass, LostContextGivesBlackFrameThenRecovers)
{
    EffectPass pass(EffectRunnerOptions {{3, 3}, true});
    ASSERT_EQ(pass.runnerKind(), EffectRunnerKind::Fragment);
    pass.setKeyColour(0, 255, 0, 255);
    const int w = 48;
    const int h = 32;
    const std::vector<uint32_t> input = camera(w, h, 3);
    const std::vector<uint32_t> back = backdrop(w, h, 5);
    const EffectPicture background {reinterpret_cast<const uint8_t*>(back.data()), w, h, w * 4};
    EffectSettings settings;
    settings.mat = true;
    settings.backgroundPresent = true;
    settings.similarity = 100;
    settings.hueDegrees = 90;
    const EffectParams params = fillEffectParams(settings);

    std::vector<uint32_t> normal = input;
    ASSERT_TRUE(pass.process(reinterpret_cast<uint8_t*>(normal.data()), w, h, w * 4, params, &background));
    ASSERT_NE(normal, input);

    auto& runner = static_cast<FragmentEffectRunner&>(pass.runner());
    runner.context()->simulateLoss();
    std::vector<uint32_t> lost = input;
    EXPECT_TRUE(pass.process(reinterpret_cast<uint8_t*>(lost.data()), w, h, w * 4, params, &background));
    EXPECT_EQ(lost, std::vector<uint32_t>(input.size(), 0u));

    // The next frame makes the context anew, with the key colour kept.
    std::vector<uint32_t> again = input;
    EXPECT_TRUE(pass.process(reinterpret_cast<uint8_t*>(again.data()), w, h, w * 4, params, &background));
    EXPECT_EQ(again, normal);
}

// A set-up that fails for a new frame size leaves the frame as it came (no
// runner output that nothing wrote); the next size that works is processed.
TEST(EffectPass, FailedSetupPassesFrameThrough)
{
    EffectPass pass(EffectRunnerOptions {{3, 3}, true});
    ASSERT_EQ(pass.runnerKind(), EffectRunnerKind::Fragment);
    EffectParams params;
    params.values[EffectParams::Contrast] = 0.5f;

    const int tooWide = 1 << 17; // beyond any texture size
    std::vector<uint32_t> wide = camera(tooWide, 2, 4);
    const std::vector<uint32_t> wideBefore = wide;
    EXPECT_FALSE(pass.process(reinterpret_cast<uint8_t*>(wide.data()), tooWide, 2, tooWide * 4, params));
    EXPECT_EQ(wide, wideBefore);

    std::vector<uint32_t> frame = camera(64, 48, 4);
    const std::vector<uint32_t> before = frame;
    EXPECT_TRUE(pass.process(reinterpret_cast<uint8_t*>(frame.data()), 64, 48, 256, params));
    EXPECT_NE(frame, before);
}

// A background of another size and aspect covers the whole frame.
TEST(EffectPass, BackgroundOfOtherSizeCoversFrame)
{
    EffectPass pass;
    const int w = 64;
    const int h = 36;
    std::vector<uint32_t> back(20 * 50, rgb(200, 10, 10));
    const EffectPicture background {reinterpret_cast<const uint8_t*>(back.data()), 20, 50, 80};
    EffectSettings settings;
    settings.mat = true;
    settings.backgroundPresent = true;
    settings.blend = 1000; // nothing of the frame shows
    std::vector<uint32_t> frame = camera(w, h, 5);
    ASSERT_TRUE(
        pass.process(reinterpret_cast<uint8_t*>(frame.data()), w, h, w * 4, fillEffectParams(settings), &background));
    EXPECT_EQ(frame, std::vector<uint32_t>(frame.size(), rgb(200, 10, 10)));
}

} // namespace
