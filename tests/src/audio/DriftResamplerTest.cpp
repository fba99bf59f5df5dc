#include "src/audio/DriftResampler.h"
#include "src/audio/ClockFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kHz = 440;
constexpr double kAmplitude = 10000;

// Ten milliseconds of the tone in stereo, from frame `first` on.
QByteArray toneBlock(std::int64_t first)
{
    QByteArray pcm(480 * 4, 0);
    auto* s = reinterpret_cast<std::int16_t*>(pcm.data());
    for (int i = 0; i < 480; ++i)
        s[2 * i] = s[2 * i + 1]
            = std::int16_t(std::lround(kAmplitude * std::sin(2 * M_PI * kHz * double(first + i) / kRate)));
    return pcm;
}

} // namespace

// The tone passes as it is, then is resampled by a ratio a tenth of a
// percent off 1, and drained at its end: every frame out lies on the tone
// where the frames before it and the ratio put it, across the change (no
// frame left out or heard twice), and as many frames come out as the ratio
// makes of those given.
TEST(DriftResampler, StartsResamplingWithoutAFrameLeftOutOrHeardTwice)
{
    // About a tenth of a percent either way, in the steps ratios come in.
    for (const double ratio : {1 + 66.0 / ClockFollower::kRatioSteps, 1 - 66.0 / ClockFollower::kRatioSteps}) {
        SCOPED_TRACE(ratio);
        DriftResampler resampler(2, kRate);
        std::vector<std::int16_t> out;
        const auto take = [&](const QByteArray& pcm) {
            const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
            for (qsizetype i = 0; i + 1 < pcm.size() / 2; i += 2)
                out.push_back(s[i]);
        };
        std::int64_t given = 0;
        for (int block = 0; block < 100; ++block, given += 480)
            take(resampler.process(toneBlock(given), 1.0));
        EXPECT_EQ(out.size(), std::size_t(given));
        EXPECT_EQ(resampler.latency(), 0);
        const std::int64_t passed = given;
        for (int block = 0; block < 200; ++block, given += 480) {
            take(resampler.process(toneBlock(given), ratio));
            if (block == 0) {
                EXPECT_GT(resampler.latency(), 0);
            }
        }
        take(resampler.drain());
        EXPECT_NEAR(double(out.size()), double(passed) + double(given - passed) / ratio, 2);
        double farthest = 0;
        for (std::size_t j = 0; j + 2 < out.size(); ++j) {
            const double at = j < std::size_t(passed) ? double(j) : double(passed) + double(j - passed) * ratio;
            farthest = std::max(farthest, std::abs(out[j] - kAmplitude * std::sin(2 * M_PI * kHz * at / kRate)));
        }
        EXPECT_LT(farthest, kAmplitude * 0.01);
    }
}

// The follower's measure moves the ratio at nearly every block: the
// resampler takes each one as it comes (ratios of finer steps overran its
// arithmetic and crashed it), and as many frames come out as the ratios
// make of those given (each change may round the resampler's phase by a
// hundredth of a frame; the follower changes it at most twice a second).
TEST(DriftResampler, TakesARatioChangedAtEveryBlock)
{
    for (const int channels : {1, 2}) {
        DriftResampler resampler(channels, kRate);
        double expected = 0;
        qsizetype out = 0;
        for (int block = 0; block < 3000; ++block) {
            const double ratio = block < 10 ? 1.0 : 1 + double((block * 37) % 171 - 85) / ClockFollower::kRatioSteps;
            out += resampler.process(QByteArray(8192, char(block)), ratio).size();
            expected += 8192.0 / (2 * channels) / ratio;
        }
        out += resampler.drain().size();
        EXPECT_NEAR(double(out) / (2 * channels), expected, 3000 * 0.01) << channels << " channel(s)";
    }
}
