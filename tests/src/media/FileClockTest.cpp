#include "src/media/FileClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double kPeriod = 333333.33; // 30 pictures a second, in 100-ns units
constexpr std::int64_t kStart = 50000000;

struct Showing {
    std::string name;
    std::vector<int> pictures; // the file's pictures the player shows, in order
    std::vector<std::int64_t> late; // how late each is shown (repeated; the last stays)
    bool repeat = true;
    double rate = 1.0; // the player's clock against ours
    std::int64_t expectedLate; // how late the placed pictures lie
    // Pictures left out while the clock cannot tell yet (the first one,
    // shown late, set the lattice): not counted as left out.
    std::int64_t uncounted = 0;
};

} // namespace

// Shown late by varying amounts (up to most of a period, and some never),
// pictures are placed on the file's own clock, at the least lateness any of
// them showed.
TEST(FileClock, ShownPicturesArePlacedOnTheFilesOwnClock)
{
    std::vector<int> every, someDropped, lateStart {0};
    for (int n = 0; n < 300; ++n) {
        every.push_back(n);
        if (n % 7 != 3)
            someDropped.push_back(n);
        if (n >= 4)
            lateStart.push_back(n); // the player catches up by dropping
    }
    const Showing cases[] = {
        {"on time", every, {0}, true, 1.0, 0},
        {"jitter", every, {120000, 40000, 90000, 10000, 150000}, true, 1.0, 10000},
        {"first shown late", lateStart, {900000, 20000}, false, 1.0, 20000, 3},
        {"some dropped", someDropped, {60000, 5000, 30000}, true, 1.0, 5000},
        // A busy machine shows some pictures most of a period late: each is
        // still its own, not the next one shown early.
        {"most of a period late", every, {30000, 240000, 60000, 200000, 120000}, true, 1.0, 30000},
        {"late and dropped", someDropped, {240000, 30000, 180000}, true, 1.0, 30000},
    };
    for (const Showing& c : cases) {
        SCOPED_TRACE(c.name);
        FileClock clock;
        clock.restart(kPeriod);
        std::int64_t previous = 0;
        std::vector<std::int64_t> placed;
        for (std::size_t i = 0; i < c.pictures.size(); ++i) {
            const std::int64_t due = kStart + std::int64_t(double(c.pictures[i]) * kPeriod * c.rate);
            const std::int64_t shown
                = due + c.late[c.repeat ? i % c.late.size() : std::min(i, c.late.size() - 1)];
            const std::int64_t at = clock.place(shown);
            EXPECT_LE(at, shown);
            EXPECT_GT(at, previous);
            previous = at;
            placed.push_back(at);
        }
        // The pictures the player left out are counted.
        EXPECT_EQ(clock.leftOut(),
            c.pictures.back() - c.pictures.front() + 1 - std::int64_t(c.pictures.size()) - c.uncounted);
        // Once a picture showed the least lateness, every later one lies on
        // the lattice at that lateness.
        for (std::size_t i = c.pictures.size() / 2; i < c.pictures.size(); ++i)
            EXPECT_NEAR(double(placed[i]), kStart + double(c.pictures[i]) * kPeriod + double(c.expectedLate), 2)
                << "picture " << c.pictures[i];
    }
}

TEST(FileClock, APauseStartsAgainAndASlowPlayerIsFollowed)
{
    FileClock clock;
    clock.restart(kPeriod);
    for (int n = 0; n < 30; ++n)
        clock.place(kStart + std::int64_t(n * kPeriod));
    // A busy machine: the player shows nothing for a second and a half, the
    // file's clock runs on, and the next picture, shown 12 ms late, lies
    // where the file's clock puts it.
    const std::int64_t due = kStart + std::int64_t(75 * kPeriod);
    EXPECT_NEAR(double(clock.place(due + 120000)), double(due), 2);
    // Three seconds of pause, as the player is told: the next picture is
    // placed where it is shown.
    clock.restart(kPeriod);
    const std::int64_t resumed = due + 30000000;
    EXPECT_EQ(clock.place(resumed), resumed);
    EXPECT_EQ(clock.place(resumed + std::int64_t(kPeriod)), resumed + std::int64_t(kPeriod));

    // Unknown picture rate: times pass through.
    FileClock unknown;
    unknown.restart(0);
    EXPECT_EQ(unknown.place(kStart + 123), kStart + 123);

    // A player 1 % slower than our clock: its pictures stay within a
    // quarter period and a picture's own lateness of where they are shown.
    FileClock slow;
    slow.restart(kPeriod);
    for (int n = 0; n < 1800; ++n) {
        const std::int64_t shown = kStart + std::int64_t(double(n) * kPeriod * 1.01);
        const std::int64_t at = slow.place(shown);
        if (n > 900) {
            EXPECT_LT(double(shown - at), kPeriod / 4 + kPeriod * 0.01 * 60 + 1) << n;
        }
    }
}

// A paused player shows its still picture again every 80 ms or so (later on
// a busy machine): none of the file's pictures was due, so none is counted
// as left out, and each repeat lies where it is shown. Resumed, the file's
// pictures are counted again.
TEST(FileClock, APausedPlayersStillPictureLeavesNothingOut)
{
    FileClock clock;
    clock.restart(kPeriod);
    for (int n = 0; n < 30; ++n)
        clock.place(kStart + std::int64_t(n * kPeriod));
    ASSERT_EQ(clock.leftOut(), 0);
    clock.pause();
    std::int64_t shown = kStart + std::int64_t(30 * kPeriod);
    const std::int64_t gaps[] = {800000, 900000, 1300000, 800000, 2500000};
    for (int i = 0; i < 100; ++i) {
        shown += gaps[i % 5];
        EXPECT_EQ(clock.place(shown), shown) << "repeat " << i;
    }
    EXPECT_EQ(clock.leftOut(), 0);
    // Resumed: the lattice starts at the first picture shown, and one the
    // player leaves out after it is counted.
    clock.restart(kPeriod);
    const std::int64_t resumed = shown + 2000000;
    EXPECT_EQ(clock.place(resumed), resumed);
    clock.place(resumed + std::int64_t(kPeriod));
    clock.place(resumed + std::int64_t(3 * kPeriod));
    EXPECT_EQ(clock.leftOut(), 1);
}

// A player that tells a file's rate a little high (30.05 for a file of 30
// a second, as LibVLC does for some MP4 files) shows its pictures further
// apart than that: the lattice takes their spacing, so that the pictures
// stop creeping a quarter period away from where they are shown.
TEST(FileClock, ASpacingToldALittleShortIsLearntFromThePictures)
{
    FileClock clock;
    clock.restart(10000000.0 / 30.05);
    std::int64_t mostLate = 0;
    for (int n = 0; n < 600; ++n) {
        const std::int64_t shown = kStart + std::int64_t(double(n) * kPeriod);
        const std::int64_t at = clock.place(shown);
        ASSERT_LE(at, shown);
        if (n >= 300)
            mostLate = std::max(mostLate, shown - at);
    }
    EXPECT_LT(mostLate, 20000) << "2 ms";
}
