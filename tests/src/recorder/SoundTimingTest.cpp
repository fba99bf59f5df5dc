#include "src/audio/SoundClock.h"
#include "src/recorder/SoundTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 32000;
constexpr double kStart = 10000; // when the stream's first sample was taken

} // namespace

// The track's frames: 1024 samples each, the first one reaching back over
// the encoder's leading silence, none overlapping, the last ones there
// after the end.
TEST(SoundTrack, FramesAreTimedFromTheFirstSampleAndTheEndIsDrained)
{
    SoundTrack track;
    ASSERT_TRUE(track.start());
    std::vector<std::int16_t> block(2 * 2048);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = std::int16_t(4000 * std::sin(double(i / 2) * 0.1));
    std::vector<SoundTrack::Frame> frames;
    const int blocks = 31; // 1.984 s, not a whole number of frames
    for (int i = 1; i <= blocks; ++i) {
        track.add(block.data(), int(block.size() * 2), kStart + i * 64.0, frames);
        if (i * 64.0 < SoundClock::kSettleMs - 64) {
            EXPECT_TRUE(frames.empty()) << "frames wait while the clock settles";
        }
    }
    ASSERT_FALSE(frames.empty());
    track.finish(frames);
    EXPECT_FALSE(track.running());
    ASSERT_GE(frames.size(), std::size_t(blocks * 2));
    EXPECT_LE(frames.front().timeMs, kStart);
    EXPECT_GT(frames.front().timeMs, kStart - 2 * SoundTrack::kFrameMs);
    for (std::size_t i = 1; i < frames.size(); ++i)
        EXPECT_NEAR(frames[i].timeMs - frames[i - 1].timeMs, SoundTrack::kFrameMs, 1e-6) << i;
    // The frames reach past the last sample handed.
    EXPECT_GE(frames.back().timeMs + SoundTrack::kFrameMs, kStart + blocks * 64.0);
}

// Blocks that come early only after the first frames have their times show
// the start earlier than it was settled; frames cannot go back over the
// ones already given, so the track reports how far its sound now lies
// behind the clock, for the pictures to follow. A start that never moves
// leaves no lag, and a track started again forgets it.
TEST(SoundTrack, SoundKeptLaterThanTheClockNowSaysIsReportedAsItsLag)
{
    struct Case {
        std::string name;
        double lateBefore; // how late every block comes in the first 2 s
        double lateAfter; // and after
        double expectedLag;
    };
    const Case cases[] = {
        {"on time", 0, 0, 0},
        {"late all along", 25, 25, 0},
        {"earlier blocks after the start", 38, 0, 38},
        {"later blocks after the start", 0, 30, 0},
    };
    std::vector<std::int16_t> block(2 * 2048, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundTrack track;
        ASSERT_TRUE(track.start());
        std::vector<SoundTrack::Frame> frames;
        for (int i = 1; i <= 100; ++i) { // 6.4 s
            const double late = i * 64.0 <= 2000 ? c.lateBefore : c.lateAfter;
            track.add(block.data(), int(block.size() * 2), kStart + i * 64.0 + late, frames);
        }
        ASSERT_GT(frames.size(), std::size_t(100));
        EXPECT_NEAR(track.lagMs(), c.expectedLag, 0.5);
        for (std::size_t i = 1; i < frames.size(); ++i)
            ASSERT_GE(frames[i].timeMs - frames[i - 1].timeMs, SoundTrack::kFrameMs - 1e-6) << i;
        track.stop();
        EXPECT_EQ(track.lagMs(), 0);
    }
}

// Sound whose moments the mixer tells: its frames lie where told, and a
// time the mixer had no sound for (every source away) becomes silence, so
// that the track runs on without a hole.
TEST(SoundTrack, ToldSoundLiesWhereToldAndATimeWithoutSoundIsSilence)
{
    SoundTrack track;
    ASSERT_TRUE(track.start());
    std::vector<std::int16_t> loud(2 * 2048);
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = std::int16_t(8000 * std::sin(double(i / 2) * 0.2));
    std::vector<SoundTrack::Frame> frames;
    for (int i = 0; i < 20; ++i) // 1.28 s
        track.addTaken(loud.data(), int(loud.size() * 2), kStart + i * 64.0, frames);
    // Two seconds without sound, then sound again.
    for (int i = 0; i < 20; ++i)
        track.addTaken(loud.data(), int(loud.size() * 2), kStart + 1280 + 2000 + i * 64.0, frames);
    track.finish(frames);
    ASSERT_FALSE(frames.empty());
    EXPECT_LE(frames.front().timeMs, kStart);
    for (std::size_t i = 1; i < frames.size(); ++i)
        ASSERT_NEAR(frames[i].timeMs - frames[i - 1].timeMs, SoundTrack::kFrameMs, 1e-6) << "no hole at frame " << i;
    EXPECT_GE(frames.back().timeMs + SoundTrack::kFrameMs, kStart + 1280 + 2000 + 20 * 64.0);
    EXPECT_NEAR(track.lagMs(), 0, 1e-6);
}
