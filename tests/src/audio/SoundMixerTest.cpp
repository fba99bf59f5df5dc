#include "src/audio/CSoundMixer.h"
#include "src/audio/DebugOutput.h"
#include "src/audio/PcmRoutines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr SoundFormat kMix {2, 16, 32000};
constexpr int kBlock = 8192;

class Collector : public CSoundMixer::IMixCallback {
public:
    void onMixed(const char* data, int length, int user, std::int64_t) override
    {
        std::lock_guard lock(mutex_);
        blocks_.emplace_back(data, data + length);
        users_.push_back(user);
        changed_.notify_all();
    }
    // Waits (bounded, so a fault fails instead of hanging) for n blocks.
    bool waitFor(std::size_t n)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return blocks_.size() >= n; });
    }
    std::vector<std::vector<char>> blocks()
    {
        std::lock_guard lock(mutex_);
        return blocks_;
    }
    std::vector<int> users()
    {
        std::lock_guard lock(mutex_);
        return users_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::vector<char>> blocks_;
    std::vector<int> users_;
};

std::vector<char> level(int bytes, int value)
{
    std::vector<char> data(static_cast<std::size_t>(bytes));
    for (int i = 0; i + 1 < bytes; i += 2)
        pcm::writeSample16(data.data() + i, value);
    return data;
}

TEST(SoundMixer, PeriodFollowsBlockSizeAndFormat)
{
    struct Case {
        SoundFormat format;
        int block, period;
    };
    for (const Case& c : {Case {kMix, 8192, 64}, Case {{1, 16, 8000}, 1600, 100}, Case {{1, 8, 8000}, 800, 100},
             Case {{2, 16, 44100}, 4096, 23}}) {
        EXPECT_EQ(CSoundMixer::periodFor(c.format, c.block), c.period) << c.block;
    }
}

TEST(SoundMixer, OpenAndCloseAreRefusedTheSecondTime)
{
    std::vector<std::string> texts;
    std::mutex textMutex;
    debug_output::setSink([&](const std::string& text) {
        std::lock_guard lock(textMutex);
        texts.push_back(text);
    });
    CSoundMixer mixer;
    EXPECT_EQ(mixer.IO_Open(kMix, kBlock), 1);
    EXPECT_EQ(mixer.IO_Open(kMix, kBlock), 0);
    EXPECT_TRUE(mixer.isOpen());
    mixer.IO_Close();
    mixer.IO_Close();
    debug_output::setSink({});
    const std::vector<std::string> expected {"CSoundMixer::IO_Open -> (32000 16 2)\n",
        "CSoundMixer::IO_Open, succeed\n", "CSoundMixer::IO_Open -> (32000 16 2)\n",
        "-------------------------- mix open, but opened\n", "CSoundMixer::IO_Close ...\n",
        "CSoundMixer::IO_Close, succeed\n", "CSoundMixer::IO_Close ...\n", "CSoundMixer::IO_Close not open\n"};
    EXPECT_EQ(texts, expected);
}

TEST(SoundMixer, DestroyingAnOpenMixerEndsItsThreads)
{
    Collector collector;
    {
        CSoundMixer mixer;
        mixer.setCallback(&collector);
        ASSERT_EQ(mixer.IO_Open(kMix, kBlock), 1);
        std::vector<char> block = level(2 * kBlock, 3);
        mixer.IO_Write(0, block.data(), int(block.size()), &kMix);
    }
    SUCCEED();
}

TEST(SoundMixer, SourceZeroBlocksReachTheCallbackInOrder)
{
    Collector collector;
    CSoundMixer mixer;
    mixer.setCallback(&collector);
    mixer.setUserValue(42);
    ASSERT_EQ(mixer.IO_Open(kMix, kBlock), 1);
    for (int value : {100, 200, 300}) {
        std::vector<char> block = level(kBlock, value);
        mixer.IO_Write(0, block.data(), kBlock / 2, &kMix);
        mixer.IO_Write(0, block.data() + kBlock / 2, kBlock / 2, &kMix);
    }
    ASSERT_TRUE(collector.waitFor(3));
    mixer.IO_Close();
    const auto blocks = collector.blocks();
    ASSERT_EQ(blocks.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(blocks[std::size_t(i)].size(), std::size_t(kBlock));
        EXPECT_EQ(pcm::readSample16(blocks[std::size_t(i)].data() + kBlock - 2), 100 * (i + 1));
    }
    EXPECT_EQ(collector.users().front(), 42);
}

TEST(SoundMixer, OtherFormatsAreConvertedToTheMix)
{
    Collector collector;
    CSoundMixer mixer;
    mixer.setCallback(&collector);
    ASSERT_EQ(mixer.IO_Open(kMix, kBlock), 1);
    // 16-bit mono at the mix rate: each sample becomes a frame of two.
    const SoundFormat mono {1, 16, 32000};
    std::vector<char> block = level(kBlock, 1234);
    for (int i = 0; i < 4; ++i)
        mixer.IO_Write(0, block.data(), kBlock, &mono);
    ASSERT_TRUE(collector.waitFor(3));
    mixer.IO_Close();
    const std::vector<char> last = collector.blocks()[2];
    EXPECT_NEAR(pcm::readSample16(last.data() + 4000), 1234, 2);
    EXPECT_EQ(pcm::readSample16(last.data() + 4000), pcm::readSample16(last.data() + 4002));
}

// A microphone that hands a second of sound at a time (PulseAudio's sine
// source hands two), in the mixing stage's pieces, beside a loop-back that
// hands 10 ms: every mixed block holds the microphone's sound, none is the
// loop-back's silence alone, and the mix is as long as the sound handed.
TEST(SoundMixer, SoundInLargePiecesIsMixedWithTheOthersOfTheSameMoment)
{
    Collector collector;
    CSoundMixer mixer;
    mixer.setCallback(&collector);
    ASSERT_EQ(mixer.IO_Open(kMix, kBlock), 1);
    const SoundFormat microphone {2, 16, 48000};
    const std::vector<char> second = level(48000 * 4, 1000);
    const std::vector<char> quiet = level(32000 / 100 * 4, 0); // 10 ms
    constexpr int kSeconds = 3;
    const auto start = std::chrono::steady_clock::now();
    for (int tick = 0; tick < kSeconds * 100; ++tick) {
        // The devices' pace: one thread writes both, as the mixing stage does.
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * tick));
        if (tick % 100 == 0)
            for (std::size_t at = 0; at < second.size(); at += 16384)
                mixer.IO_Write(
                    0, second.data() + at, int(std::min<std::size_t>(16384, second.size() - at)), &microphone);
        mixer.IO_Write(3, quiet.data(), int(quiet.size()), &kMix);
    }
    // Three seconds from each source: 46 whole blocks; the resampler's own
    // delay may hold back one more.
    const std::size_t expected = kSeconds * 32000 * 4 / kBlock;
    ASSERT_TRUE(collector.waitFor(expected - 1));
    mixer.IO_Close();
    const auto blocks = collector.blocks();
    EXPECT_LE(blocks.size(), expected + 1);
    int silent = 0;
    for (std::size_t b = 1; b < blocks.size(); ++b) {
        int loudest = 0;
        for (std::size_t i = 0; i + 1 < blocks[b].size(); i += 2)
            loudest = std::max(loudest, std::abs(pcm::readSample16(blocks[b].data() + i)));
        silent += loudest < 500;
    }
    EXPECT_EQ(silent, 0) << "of " << blocks.size() << " blocks";
}

// A microphone stops delivering (the sound server went away) for longer
// than it is waited for, while the loop-back goes on; its stream opens
// again and hands its first sound 400 ms after it was taken: that sound is
// mixed at its moment, none of it is left out.
TEST(SoundMixer, TheLateFirstSoundOfAStreamThatOpensIsMixedAtItsMoment)
{
    Collector collector;
    CSoundMixer mixer;
    mixer.setCallback(&collector);
    const auto start = std::chrono::steady_clock::now();
    mixer.setTimelineOrigin(std::chrono::duration<double, std::milli>(start.time_since_epoch()).count());
    ASSERT_EQ(mixer.IO_Open(kMix, kBlock), 1);
    constexpr int kFramesPerMs = 32;
    const std::vector<char> quiet = level(10 * kFramesPerMs * 4, 0); // 10 ms
    const std::vector<char> mic = level(10 * kFramesPerMs * 4, 1000);
    for (int tick = 0; tick < 300; ++tick) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(10 * tick));
        mixer.IO_Write(3, quiet.data(), int(quiet.size()), &kMix, std::int64_t(tick) * 10 * kFramesPerMs);
        // The microphone's first half second, then nothing until, at 2.4 s,
        // the sound it took from 2 s on.
        if (tick < 50)
            mixer.IO_Write(0, mic.data(), int(mic.size()), &kMix, std::int64_t(tick) * 10 * kFramesPerMs);
        if (tick >= 240)
            mixer.IO_Write(0, mic.data(), int(mic.size()), &kMix, std::int64_t(tick - 40) * 10 * kFramesPerMs);
    }
    // Up to 2.4 s: the microphone's sound from 2 s on is in the mix.
    ASSERT_TRUE(collector.waitFor(2400 * kFramesPerMs * 4 / kBlock));
    mixer.IO_Close();
    const auto blocks = collector.blocks();
    const auto dropped = mixer.queue().takeDropped();
    EXPECT_EQ(dropped.count(0), 0u) << dropped.begin()->second << " bytes left out";
    const std::size_t from = 2100 * kFramesPerMs * 4 / kBlock, to = 2300 * kFramesPerMs * 4 / kBlock;
    ASSERT_GT(blocks.size(), to);
    for (std::size_t b = from; b < to; ++b)
        EXPECT_EQ(pcm::readSample16(blocks[b].data()), 1000) << "block " << b;
}

// A source that still delivers and whose sound jumps ahead (its timing
// moved on) leaves a hole of silence: the mixer tells it, once.
TEST(SoundMixer, AJumpAheadOfASourceThatDeliversIsToldAsAHole)
{
    CSoundMixer mixer;
    ASSERT_EQ(mixer.IO_Open(kMix, kBlock), 1);
    constexpr int kFramesPerMs = 32;
    const std::vector<char> tenMs = level(10 * kFramesPerMs * 4, 1000);
    mixer.IO_Write(0, tenMs.data(), int(tenMs.size()), &kMix, 0);
    mixer.IO_Write(0, tenMs.data(), int(tenMs.size()), &kMix, 10 * kFramesPerMs);
    EXPECT_TRUE(mixer.takeSkipped().empty()) << "sound that goes on";
    mixer.IO_Write(0, tenMs.data(), int(tenMs.size()), &kMix, 50 * kFramesPerMs);
    EXPECT_EQ(mixer.takeSkipped(), (std::map<int, std::int64_t> {{0, 30 * kFramesPerMs * 4}}));
    EXPECT_TRUE(mixer.takeSkipped().empty());
    mixer.IO_Close();
}

TEST(SoundMixer, WritesWhileClosedAndBlocksFromBeforeACloseAreNotMixed)
{
    Collector collector;
    CSoundMixer mixer;
    std::vector<char> block = level(8 * kBlock, 5);
    mixer.IO_Write(3, block.data(), int(block.size()), &kMix);
    EXPECT_FALSE(mixer.queue().hasSource(3));
    ASSERT_EQ(mixer.IO_Open(kMix, kBlock), 1);
    mixer.IO_Write(3, block.data(), int(block.size()), &kMix);
    mixer.IO_Close();
    mixer.setCallback(&collector);
    ASSERT_EQ(mixer.IO_Open(kMix, kBlock), 1);
    EXPECT_EQ(mixer.queue().queuedBlocks(3), 0);
    mixer.IO_Close();
}

} // namespace
