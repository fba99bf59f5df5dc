#include "src/audio/ClockFollower.h"
#include "src/audio/SoundClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>

namespace {

constexpr int kRate = 32000;
constexpr int kBlock = 2048; // 64 ms
constexpr double kStart = 10000;

// A source whose clock runs `ppm` off ours, handing blocks of kBlock frames
// that reach the stage `late(i)` ms after block i's last frame was taken.
// From block `stopAt` on, the source went without sound for `stopMs` first
// (it stopped, and went on later).
struct Source {
    std::string name;
    double ppm;
    std::function<double(int)> late;
    int stopAt = -1;
    double stopMs = 0;
};

double onTime(int)
{
    return 0;
}
double jitter(int i)
{
    return double((i * 7919 + 13) % 31);
}
// Every 38 s a busy machine holds each block back 20 to 60 ms for 5 s.
double busyStretches(int i)
{
    return i % 600 >= 100 && i % 600 < 178 ? 20 + (i * 37) % 41 : 0;
}
// Handed on later and later for six seconds, then caught up at once.
double lateThenCatchingUp(int i)
{
    return (i % 94) * 35.0 / 94;
}
// Two-second pieces, handed on at their ends.
double twoSecondPieces(int i)
{
    return (31 - i % 32) * 64.0;
}
// After ten seconds, 45 ms later for good, none of the sound missing.
double heldBackByAStep(int i)
{
    return i < 160 ? 0 : 45;
}

// The ratios the follower gave, and how the sound clock placed the
// resampled stream, fed as the mixing stage feeds it.
struct Followed {
    double farthestRatioOff = 0; // from the clocks' own, once the slope is known
    double farthestPlacedOff = 0; // from when the sound was taken, in ms
    // Where a block went, as it came, against where the sound before it
    // ended (as a mixer that continues what lies within its tolerance keeps
    // it), outside times without sound.
    double farthestMoved = 0;
    std::optional<double> drift;
};

Followed follow(const Source& s, double seconds)
{
    ClockFollower follower(kRate);
    SoundClock clock(kRate);
    Followed result;
    const double factor = 1 + s.ppm / 1e6;
    double resampled = 0;
    double stopped = 0;
    std::optional<double> writtenEnd;
    const int blocks = int(seconds * kRate / kBlock);
    for (int i = 0; i < blocks; ++i) {
        if (i == s.stopAt)
            stopped = s.stopMs;
        const std::int64_t frames = std::int64_t(i + 1) * kBlock;
        const double taken = kStart + stopped + double(frames) * 1000.0 / (kRate * factor);
        const double came = taken + s.late(i);
        const double ratio = follower.blockCame(came, kBlock);
        const auto before = std::int64_t(std::llround(resampled));
        resampled += kBlock / ratio;
        const auto after = std::int64_t(std::llround(resampled));
        clock.blockArrived(came, after - before);
        if (follower.driftPpm())
            result.farthestRatioOff = std::max(result.farthestRatioOff, std::abs(ratio - factor));
        if (clock.settled() < after)
            continue;
        result.farthestPlacedOff = std::max(result.farthestPlacedOff, std::abs(clock.timeOf(after) - taken));
        const double at = clock.timeOf(before);
        if (writtenEnd && std::abs(at - *writtenEnd) < SoundClock::kGapMs)
            result.farthestMoved = std::max(result.farthestMoved, std::abs(at - *writtenEnd));
        else
            writtenEnd = at;
        *writtenEnd += double(after - before) * 1000.0 / kRate;
    }
    result.drift = follower.driftPpm();
    return result;
}

} // namespace

// Sound of a source on its own clock, resampled by the ratio the follower
// gives, keeps its place on ours for two minutes: the sound clock counting
// it places every block within a few milliseconds of when it was taken and
// of where the sound before it ended (nothing cut out or padded), and the
// pitch moves by little more than the clocks differ. Late
// blocks (jitter, a busy machine, a source that hands its sound on in
// pieces or late for seconds) do not fool the measure, and a step (a
// source held back for good, sound after a time without any) is a new
// stretch, not a drift.
TEST(ClockFollower, ASourceOnItsOwnClockKeepsItsPlaceOnOurs)
{
    const Source sources[] = {
        {"our own clock", 0, onTime},
        {"0.1 % slow", -1000, onTime},
        {"0.1 % fast", 1000, onTime},
        {"slow, with jitter", -1000, jitter},
        {"fast, with jitter", 1000, jitter},
        {"slow, held back by a busy machine", -1000, busyStretches},
        {"fast, held back by a busy machine", 1000, busyStretches},
        {"slow, late for seconds and then caught up", -300, lateThenCatchingUp},
        {"fast, in two-second pieces", 1000, twoSecondPieces},
        {"slow, held back by a step for good", -1000, heldBackByAStep},
        {"fast, held back by a step for good", 1000, heldBackByAStep},
        {"slow, stopped for three seconds", -1000, jitter, 900, 3000},
        {"fast, stopped for twenty seconds", 1000, onTime, 900, 20000},
    };
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        const Followed f = follow(s, 120);
        ASSERT_TRUE(f.drift);
        EXPECT_NEAR(*f.drift, s.ppm, 30);
        EXPECT_LE(f.farthestRatioOff, ClockFollower::kMostNudge);
        EXPECT_LE(f.farthestPlacedOff, 5.0);
        EXPECT_LE(f.farthestMoved, 5.0);
    }
}

// Until the floor's slope is known the sound passes as it is; a capture
// opened anew (another device, with a clock of its own) starts over.
TEST(ClockFollower, TheRatioIsOneUntilTheSlopeIsKnown)
{
    ClockFollower follower(kRate);
    double taken = kStart;
    for (int i = 0; i < 40; ++i) {
        taken += kBlock * 1000.0 / (kRate * 0.999);
        EXPECT_EQ(follower.blockCame(taken, kBlock), 1.0);
    }
    for (int i = 0; i < 100; ++i) {
        taken += kBlock * 1000.0 / (kRate * 0.999);
        follower.blockCame(taken, kBlock);
    }
    EXPECT_LT(follower.ratio(), 1.0);
    ASSERT_TRUE(follower.driftPpm());
    EXPECT_EQ(follower.blockCame(taken + 500, kBlock, true), 1.0);
    EXPECT_FALSE(follower.driftPpm());
}
