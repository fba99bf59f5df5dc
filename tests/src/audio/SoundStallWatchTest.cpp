#include "src/audio/SoundStallWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

// 8192 bytes of 48-kHz stereo: an ordinary microphone's block.
constexpr double kBlockMs = 8192.0 / 4 / 48;

// A capture as its owner sees it: blocks as they come, and a look every
// kCheckEveryMs, from `now` on.
struct Capture {
    SoundStallWatch watch;
    double now = 0;
    double lastLook = 0;
    std::optional<double> toldAt, toldQuiet, backAt, backQuiet;
    int told = 0, back = 0;

    // Looks at every due moment up to `t`.
    void lookUntil(double t)
    {
        while (lastLook + SoundStallWatch::kCheckEveryMs <= t) {
            lastLook += SoundStallWatch::kCheckEveryMs;
            if (const auto quiet = watch.check(lastLook)) {
                ++told;
                toldAt = lastLook;
                toldQuiet = quiet;
            }
        }
        now = std::max(now, t);
    }
    void block(double t, double soundMs = kBlockMs)
    {
        lookUntil(t);
        if (const auto quiet = watch.delivered(t, soundMs)) {
            ++back;
            backAt = t;
            backQuiet = quiet;
        }
    }
    // Sound of small blocks, each as its sound is taken, until `to`.
    void smallBlocksUntil(double to)
    {
        for (double t = now + kBlockMs; t <= to; t += kBlockMs)
            block(t);
    }
    // Pieces of `pieceMs`, each handed at once as blocks read one after
    // another, until `to`.
    void piecesUntil(double to, double pieceMs)
    {
        for (double t = now + pieceMs; t <= to; t += pieceMs)
            for (double inPiece = 0; inPiece < pieceMs; inPiece += kBlockMs)
                block(t + inPiece / kBlockMs * 0.05);
    }
};

} // namespace

// The microphone hangs: told once, within two seconds of its last sound
// (and not before its least allowance), and that it is back with its next
// block, with how long nothing came.
TEST(SoundStallWatch, AMicrophoneThatStopsIsToldWithinTwoSecondsAndBackWithItsNextBlock)
{
    Capture mic;
    mic.watch.opened(0);
    mic.smallBlocksUntil(10000);
    const double last = mic.now;
    mic.lookUntil(last + 6000);
    ASSERT_EQ(mic.told, 1);
    EXPECT_GT(*mic.toldAt - last, SoundStallWatch::kLeastMs);
    EXPECT_LE(*mic.toldAt - last, 2000);
    EXPECT_NEAR(*mic.toldQuiet, *mic.toldAt - last, 0.001);
    EXPECT_TRUE(mic.watch.stallTold());
    EXPECT_EQ(mic.back, 0);

    mic.block(last + 7000);
    ASSERT_EQ(mic.back, 1);
    EXPECT_NEAR(*mic.backQuiet, 7000, 0.001);
    EXPECT_FALSE(mic.watch.stallTold());
    // Going on as before, it is not told again.
    mic.smallBlocksUntil(last + 20000);
    EXPECT_EQ(mic.told, 1);
    EXPECT_EQ(mic.back, 1);
}

// What a capture's own rhythm explains is no stall: pieces handed every
// two seconds (PulseAudio's sine source), or a machine that holds the
// microphone back for a second now and then. A stall longer than twice the
// rhythm is told all the same.
TEST(SoundStallWatch, NoStallIsToldBetweenThePiecesOfASourceOfLargePieces)
{
    struct Case {
        std::string name;
        double pieceMs;
    };
    for (const Case& c :
        {Case {"two-second pieces", 2000}, Case {"half-second pieces", 500}, Case {"one-second hiccups", 1000}}) {
        SCOPED_TRACE(c.name);
        Capture source;
        source.watch.opened(0);
        source.piecesUntil(30000, c.pieceMs);
        EXPECT_EQ(source.told, 0);
        const double last = source.now;
        source.lookUntil(last + 10000);
        ASSERT_EQ(source.told, 1);
        EXPECT_GT(*source.toldAt - last, std::max(SoundStallWatch::kLeastMs, 2 * c.pieceMs) - 100);
        EXPECT_LE(*source.toldAt - last, std::max(SoundStallWatch::kLeastMs, 2 * c.pieceMs) + 300);
    }
}

// A stream that opens hands its first sound late (a sound server takes a
// second or two): no stall until kFirstSoundMs. One that hands nothing at
// all is told then.
TEST(SoundStallWatch, AStreamThatOpensIsWaitedForItsFirstSound)
{
    Capture late;
    late.watch.opened(0);
    late.lookUntil(3000);
    late.block(3000);
    late.smallBlocksUntil(8000);
    EXPECT_EQ(late.told, 0);

    Capture never;
    never.watch.opened(0);
    never.lookUntil(SoundStallWatch::kFirstSoundMs - 100);
    EXPECT_EQ(never.told, 0);
    never.lookUntil(SoundStallWatch::kFirstSoundMs + 300);
    EXPECT_EQ(never.told, 1);

    // Opened again (the server came back), it is waited for as long.
    Capture reopened;
    reopened.watch.opened(0);
    reopened.smallBlocksUntil(5000);
    reopened.lookUntil(5400);
    reopened.watch.opened(5400);
    reopened.lookUntil(5400 + 3000);
    reopened.block(5400 + 3000);
    EXPECT_EQ(reopened.told, 0);
}

// Nothing is awaited from a capture that was closed (the microphone muted
// by its button), nor for the time the whole program was held back with
// the capture (the looks came late by as much).
TEST(SoundStallWatch, AClosedCaptureOrAProgramHeldBackIsNoStall)
{
    Capture muted;
    muted.watch.opened(0);
    muted.smallBlocksUntil(3000);
    muted.watch.closed();
    muted.lookUntil(20000);
    EXPECT_EQ(muted.told, 0);

    Capture held;
    held.watch.opened(0);
    held.smallBlocksUntil(5000);
    // No look and no block for 1.8 s; then a look, and what came meanwhile
    // at once.
    const double stopped = held.now;
    held.lastLook = stopped + 1800 - SoundStallWatch::kCheckEveryMs;
    held.lookUntil(stopped + 1800);
    for (double t = stopped + kBlockMs; t <= stopped + 1800; t += kBlockMs)
        held.block(stopped + 1800 + 1);
    held.smallBlocksUntil(10000);
    EXPECT_EQ(held.told, 0);
}

// A microphone that hands what it held back once it comes back (seven
// seconds at once): that backlog is no rhythm of its own. Hanging again at
// once, or after going on as before, it is told within two seconds again.
TEST(SoundStallWatch, ABacklogAfterAStallDoesNotDelayTheNextStall)
{
    Capture mic;
    mic.watch.opened(0);
    mic.smallBlocksUntil(5000);
    const auto stallAndBacklog = [&mic](double from) {
        mic.lookUntil(from + 7000);
        for (int i = 0; i < 7000 / kBlockMs; ++i)
            mic.block(from + 7000 + i * 0.05);
    };
    stallAndBacklog(mic.now);
    ASSERT_EQ(mic.told, 1);
    EXPECT_EQ(mic.back, 1);
    double last = mic.now;
    mic.lookUntil(last + 4000);
    ASSERT_EQ(mic.told, 2) << "hanging again at once";
    EXPECT_LE(*mic.toldAt - last, 2000);

    stallAndBacklog(mic.now);
    EXPECT_EQ(mic.back, 2);
    mic.smallBlocksUntil(mic.now + 5000);
    last = mic.now;
    mic.lookUntil(last + 4000);
    ASSERT_EQ(mic.told, 3) << "hanging again after going on";
    EXPECT_LE(*mic.toldAt - last, 2000);
}

// A stall told goes on while the user chooses another microphone (or the
// capture opens again on one plugged back in): the new capture's first
// sound tells the sound back, after as long as nothing came since the last.
TEST(SoundStallWatch, AStallToldEndsWithTheFirstSoundOfTheCaptureThatFollows)
{
    Capture mic;
    mic.watch.opened(0);
    mic.smallBlocksUntil(2000);
    mic.lookUntil(5000);
    ASSERT_EQ(mic.told, 1);
    mic.watch.closed();
    mic.lookUntil(6000);
    mic.watch.opened(6000);
    mic.lookUntil(6600);
    EXPECT_EQ(mic.told, 1) << "told once";
    mic.block(6600);
    EXPECT_EQ(mic.back, 1);
    ASSERT_TRUE(mic.backQuiet);
    EXPECT_GT(*mic.backQuiet, 6600 - 2000) << "nothing came since the last sound, before the opening too";
    EXPECT_FALSE(mic.watch.stallTold());
}
