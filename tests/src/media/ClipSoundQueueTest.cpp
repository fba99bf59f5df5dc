#include "src/media/ClipSoundQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kRate = ClipSoundQueue::kRate;
constexpr std::int64_t kDue = 1'000'000'000; // microseconds on the steady clock

// A block of `frames` frames whose frame i carries the value first + i.
std::vector<std::int16_t> ramp(int first, int frames)
{
    std::vector<std::int16_t> samples;
    for (int i = 0; i < frames; ++i)
        samples.insert(samples.end(), {std::int16_t(first + i), std::int16_t(first + i)});
    return samples;
}

std::int64_t usOf(int frames)
{
    return std::int64_t(frames) * 1000000 / kRate;
}

// The left channel of what the output gets for `frames` frames heard
// from `heardAt` on.
std::vector<int> heard(ClipSoundQueue& queue, int frames, std::int64_t heardAt)
{
    std::vector<std::int16_t> out(std::size_t(frames) * 2, -1);
    EXPECT_EQ(queue.fill(out.data(), std::size_t(frames), heardAt), std::size_t(frames));
    std::vector<int> left;
    for (int i = 0; i < frames; ++i)
        left.push_back(out[std::size_t(i) * 2]);
    return left;
}

} // namespace

// Each sample goes to the moment it is due: silence before, overdue ones
// skipped, and once in step the output's estimated moment may wander
// within the slack without the sound being cut or padded.
TEST(ClipSoundQueue, EachSampleIsHeardWhenItIsDue)
{
    struct Case {
        const char* name;
        int outputAheadFrames; // how far the output's moment lies before the block's (negative: after)
        int firstHeard; // the value heard at the output's moment, -1 for silence
        int silentFrames;
    };
    const Case cases[] = {
        {"due later: silence first", 480, 0, 480},
        {"due now", 0, 1, 0},
        {"overdue: the late part is skipped", -960, 961, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipSoundQueue queue;
        const std::vector<std::int16_t> block = ramp(1, 4800);
        EXPECT_TRUE(queue.push(block.data(), 4800, kDue));
        const std::vector<int> out = heard(queue, 1440, kDue - usOf(c.outputAheadFrames));
        for (int i = 0; i < c.silentFrames; ++i)
            ASSERT_EQ(out[std::size_t(i)], 0) << i;
        const int first = c.silentFrames ? 1 : c.firstHeard;
        for (int i = c.silentFrames; i < 1440; ++i)
            ASSERT_EQ(out[std::size_t(i)], first + i - c.silentFrames) << i;
        // What was skipped is counted, for the log.
        EXPECT_EQ(queue.skippedFrames(), first - 1);
    }

    // In step, the output's moment told 5 ms off either way: the sound
    // follows on unbroken.
    ClipSoundQueue queue;
    const std::vector<std::int16_t> block = ramp(1, 9600);
    queue.push(block.data(), 4800, kDue);
    queue.push(block.data() + 4800 * 2, 4800, kDue + usOf(4800));
    int next = 1;
    for (int piece = 0; piece < 8; ++piece) {
        const std::int64_t wander = piece == 0 ? 0 : piece % 2 ? 5000 : -5000;
        for (int value : heard(queue, 960, kDue + usOf(piece * 960) + wander))
            ASSERT_EQ(value, next++);
    }
    EXPECT_EQ(queue.skippedFrames(), 0);
}

TEST(ClipSoundQueue, IdleUntilSoundComesAndAfterAFlush)
{
    ClipSoundQueue queue;
    std::vector<std::int16_t> out(960 * 2);
    EXPECT_EQ(queue.fill(out.data(), 960, kDue), 0u);
    const std::vector<std::int16_t> block = ramp(1, 960);
    EXPECT_TRUE(queue.push(block.data(), 960, kDue));
    EXPECT_FALSE(queue.push(block.data(), 960, kDue + usOf(960)));
    // Beyond what came, silence: the stream plays on.
    EXPECT_EQ(queue.fill(out.data(), 960, kDue), 960u);
    EXPECT_EQ(queue.fill(out.data(), 960, kDue + usOf(960)), 960u);
    EXPECT_EQ(heard(queue, 480, kDue + usOf(1920)), std::vector<int>(480, 0));
    queue.flush();
    EXPECT_EQ(queue.fill(out.data(), 960, kDue), 0u);
    EXPECT_TRUE(queue.push(block.data(), 960, kDue));

    // Sound without a moment follows on as it comes, never skipped.
    ClipSoundQueue untimed;
    untimed.push(block.data(), 960, 0);
    EXPECT_EQ(heard(untimed, 960, kDue).back(), 960);
}

// A pause holds the sound where it was: silence meanwhile, then the next
// sample, due as much later as the pause lasted.
TEST(ClipSoundQueue, APauseHoldsTheSoundWhereItWas)
{
    ClipSoundQueue queue;
    const std::vector<std::int16_t> block = ramp(1, 4800);
    queue.push(block.data(), 4800, kDue);
    heard(queue, 960, kDue);
    const std::int64_t pausedAt = kDue + usOf(960);
    queue.pause(pausedAt);
    EXPECT_EQ(heard(queue, 960, pausedAt), std::vector<int>(960, 0));
    const std::int64_t resumedAt = pausedAt + 2'000'000;
    queue.resume(resumedAt);
    const std::vector<int> out = heard(queue, 960, resumedAt);
    EXPECT_EQ(out.front(), 961);
    EXPECT_EQ(out.back(), 1920);
}

TEST(ClipSoundQueue, ThePlayersVolumeAndMuteApply)
{
    const struct {
        float volume;
        bool mute;
        int expected;
    } cases[] = {{1.0f, false, 1000}, {0.5f, false, 500}, {0.0f, false, 0}, {1.0f, true, 0}, {3.0f, false, 1000}};
    for (const auto& c : cases) {
        ClipSoundQueue queue;
        queue.setVolume(c.volume, c.mute);
        const std::vector<std::int16_t> block(960 * 2, 1000);
        queue.push(block.data(), 960, kDue);
        EXPECT_EQ(heard(queue, 960, kDue).back(), c.expected) << c.volume << (c.mute ? " muted" : "");
    }
}
