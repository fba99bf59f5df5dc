#include "src/audio/SoundClock.h"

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

// A source that hands its sound on later and later for six seconds (up to
// 35 ms), then catches up at once, over and over, none of it missing; and a
// machine busy for five seconds that holds every block back 20 to 60 ms.
std::vector<double> lateThenCatchingUp()
{
    std::vector<double> late;
    for (int i = 0; i < 94; ++i)
        late.push_back(i * 35.0 / 94);
    return late;
}
std::vector<double> busyStretch()
{
    std::vector<double> late(32, 0);
    for (int i = 0; i < 78; ++i)
        late.push_back(20 + (i * 37) % 41);
    late.resize(late.size() + 47, 0);
    return late;
}

// A microphone read in blocks that are not a whole number of the server's
// pieces (at 44.1 kHz mono an 8192-byte read against pieces the server
// rounds to 8190 bytes): every read waits for part of the next piece, and
// after a while the blocks come a piece's length (45 ms) later than they
// did, and stay so for a minute; none of the sound is missing.
std::vector<double> heldBackByAStep()
{
    std::vector<double> late(160, 0);
    late.resize(1100, 45);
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
        {"late for seconds, then catching up", {2048}, lateThenCatchingUp(), 30, 1.0, 0},
        {"a busy stretch", {2048}, busyStretch(), 10, 1.0, 0},
        {"held back by a step for a minute", {2048}, heldBackByAStep(), 70, 1.0, 0},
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

    // A source whose clock runs a tenth of a percent slow (a poor sound
    // card's): its samples stay within 20 ms of where they were taken,
    // however long it runs.
    SoundClock slow(kRate);
    Delivery d {"slow", {2048}, {0}, 120, 1.001, 0};
    std::int64_t end = 0;
    deliver(slow, d, &end);
    const double taken = kStart + double(end) * 1000.0 / kRate * 1.001;
    EXPECT_NEAR(slow.timeOf(end), taken, 20);
}

// A source that tells when its blocks were taken is placed as told: blocks
// within a millisecond of the count continue it, others start a stretch
// there (a time without sound, or sound the source places earlier).
TEST(SoundClock, ToldTimesArePlacedAsTold)
{
    SoundClock clock(kRate);
    clock.blockTaken(kStart, 2048);
    clock.blockTaken(kStart + 64.4, 2048); // within the tolerance: continues
    clock.blockTaken(kStart + 500, 2048); // after a time without sound
    clock.blockTaken(kStart + 520, 2048); // placed earlier than the count
    EXPECT_EQ(clock.settled(), 4 * 2048);
    EXPECT_EQ(clock.placed(), 4 * 2048);
    EXPECT_NEAR(clock.timeOf(2048), kStart + 64, 0.01);
    EXPECT_NEAR(clock.timeOf(2 * 2048), kStart + 500, 0.01);
    EXPECT_NEAR(clock.timeOf(3 * 2048), kStart + 520, 0.01);
    EXPECT_NEAR(clock.timeOf(4 * 2048 - 1), kStart + 520 + 2047 * 1000.0 / kRate, 0.01);
}

// A block that comes far later than the count allows waits to be placed
// until it is known whether a time without sound came before it.
TEST(SoundClock, ABlockFarLaterThanTheCountWaitsToBePlaced)
{
    SoundClock clock(kRate);
    for (int i = 1; i <= 20; ++i)
        clock.blockArrived(kStart + i * 64.0, 2048);
    EXPECT_EQ(clock.placed(), 20 * 2048);
    // A piece of a second, handed on at its end: its first block is 960 ms
    // later than the count.
    const double pieceEnd = kStart + 36 * 64.0;
    clock.blockArrived(pieceEnd, 2048);
    EXPECT_EQ(clock.placed(), 20 * 2048);
    // The rest of the piece follows at once: the count was right.
    for (int i = 0; i < 15; ++i)
        clock.blockArrived(pieceEnd, 2048);
    EXPECT_EQ(clock.placed(), 36 * 2048);
    EXPECT_NEAR(clock.timeOf(20 * 2048), kStart + 20 * 64.0, 0.01);
}

// A microphone's capture closed and opened anew (its test in the sound
// settings, and back): the new capture's sound does not go on from the
// sound before, though it comes within kGapMs of the count. It lies where
// it was taken, and the sound before stays put; counted on, every word
// after it would lie early by the time no capture ran, and where another
// microphone later takes over at the time its sound was taken, that much
// would be missing.
TEST(SoundClock, ACaptureOpenedAnewLiesWhereItWasTaken)
{
    struct Case {
        const char* name;
        double closedMs; // from the sound before to the new capture's first
    };
    const Case cases[] = {
        {"closed for a block of 44.1-kHz mono", 93},
        {"closed briefly", 10},
        {"opened with sound the one before also had", -30},
        {"opened with the sound before still waiting to be placed", 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundClock clock(kRate);
        for (int i = 1; i <= 20; ++i)
            clock.blockArrived(kStart + i * 64.0, 2048);
        if (c.closedMs > SoundClock::kGapMs)
            clock.blockArrived(kStart + 21 * 64.0 + c.closedMs, 2048); // later than the count
        const std::int64_t opened = clock.samples();
        const double takenFrom = kStart + double(opened) * 1000.0 / kRate + c.closedMs;
        clock.blockArrived(takenFrom + 64.0, 2048, true);
        for (int i = 2; i <= 10; ++i)
            clock.blockArrived(takenFrom + i * 64.0, 2048);
        EXPECT_NEAR(clock.timeOf(opened), takenFrom, 0.01);
        EXPECT_NEAR(clock.timeOf(opened + 9 * 2048), takenFrom + 9 * 64.0, 0.01);
        EXPECT_NEAR(clock.timeOf(19 * 2048), kStart + 19 * 64.0, 0.01) << "the sound before stays put";
        EXPECT_EQ(clock.placed(), clock.samples());
    }
}
