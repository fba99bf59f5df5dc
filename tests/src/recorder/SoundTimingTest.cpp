#include "src/recorder/SoundClock.h"
#include "src/recorder/SoundTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 32000;
constexpr double kStart = 10000; // when the stream's first sample was taken

// How blocks of a stream reach the recorder: each block's samples, and how
// late its last sample arrives after it was taken.
struct Delivery {
    std::string name;
    std::vector<int> blockSamples; // repeated until the stream has `seconds`
    std::vector<double> lateMs; // repeated likewise
    double seconds;
    double rateFactor = 1.0; // the source's clock against ours (1.01: 1 % slow)
    double expectedLateMs; // where the clock should put the start at the end
};

void deliver(SoundClock& clock, const Delivery& d, std::int64_t* lastBlockEnd = nullptr)
{
    std::int64_t samples = 0;
    for (std::size_t i = 0; samples < std::int64_t(d.seconds * kRate); ++i) {
        const int n = d.blockSamples[i % d.blockSamples.size()];
        samples += n;
        const double taken = kStart + double(samples) * 1000.0 / kRate * d.rateFactor;
        clock.blockArrived(taken + d.lateMs[i % d.lateMs.size()], n);
    }
    if (lastBlockEnd)
        *lastBlockEnd = samples;
}

// The lateness of 32 blocks of 2000 samples that come together at the end
// of each two seconds, as PulseAudio's sine source hands its sound.
std::vector<double> twoSecondPieces()
{
    std::vector<double> late;
    for (int i = 0; i < 32; ++i)
        late.push_back((31 - i) * 62.5);
    return late;
}

} // namespace

// Blocks are late by varying amounts and never early: the clock keeps the
// start that the least late block allows, and counts samples from it.
TEST(SoundClock, StartIsWhatTheLeastLateBlockAllows)
{
    const Delivery cases[] = {
        {"on time", {2048}, {0}, 3, 1.0, 0},
        {"first block late", {2048}, {120, 0}, 3, 1.0, 0},
        {"jitter", {2048}, {7, 23, 4, 31, 12}, 3, 1.0, 4},
        // A microphone handing 200 ms at once, its blocks through the mixer
        // one after another: all but the last of a burst come late.
        {"bursts", {2048, 2048, 2048, 256}, {136, 72, 8, 0}, 3, 1.0, 0},
        {"two-second pieces", {2000}, twoSecondPieces(), 10, 1.0, 0},
    };
    for (const Delivery& d : cases) {
        SCOPED_TRACE(d.name);
        SoundClock clock(kRate);
        std::int64_t end = 0;
        deliver(clock, d, &end);
        EXPECT_NEAR(clock.timeOf(0), kStart + d.expectedLateMs, 0.01);
        EXPECT_NEAR(clock.timeOf(end), kStart + d.expectedLateMs + double(end) * 1000.0 / kRate, 0.01);
        EXPECT_EQ(clock.settled(), end);
    }
}

TEST(SoundClock, SoundAfterAGapIsPlacedWhereItWasTakenAndASlowSourceIsFollowed)
{
    SoundClock clock(kRate);
    for (int i = 1; i <= 20; ++i)
        clock.blockArrived(kStart + i * 64.0, 2048);
    // Two seconds without sound (a pause), then sound again.
    const std::int64_t afterGap = clock.samples();
    for (int i = 1; i <= 20; ++i)
        clock.blockArrived(kStart + 1280 + 2000 + i * 64.0, 2048);
    EXPECT_NEAR(clock.timeOf(afterGap), kStart + 3280, 0.01);
    EXPECT_NEAR(clock.timeOf(afterGap - 2048), kStart + 1280 - 64, 0.01) << "sound before the gap stays put";

    // The same with sound in two-second pieces, one second missing between.
    SoundClock pieces(kRate);
    const std::vector<double> late = twoSecondPieces();
    for (int piece = 0; piece < 4; ++piece) {
        const double pause = piece >= 2 ? 1000 : 0;
        for (int i = 0; i < 32; ++i) {
            const std::int64_t end = std::int64_t(piece) * 64000 + (i + 1) * 2000;
            pieces.blockArrived(kStart + pause + double(end) * 1000.0 / kRate + late[std::size_t(i)], 2000);
        }
    }
    EXPECT_NEAR(pieces.timeOf(64000), kStart + 2000, 0.01);
    EXPECT_NEAR(pieces.timeOf(128000), kStart + 5000, 0.01) << "after the missing second";
    EXPECT_NEAR(pieces.timeOf(256000), kStart + 9000, 0.01);

    // A source whose clock runs 1 % slow: its samples stay within the 40 ms
    // of sync of where they were taken, however long it runs.
    SoundClock slow(kRate);
    Delivery d {"slow", {2048}, {0}, 60, 1.01, 0};
    std::int64_t end = 0;
    deliver(slow, d, &end);
    const double taken = kStart + double(end) * 1000.0 / kRate * 1.01;
    EXPECT_NEAR(slow.timeOf(end), taken, 40);
}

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
