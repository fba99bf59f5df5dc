#include "src/audio/CMixQueue.h"
#include "src/audio/PcmRoutines.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

constexpr int kBlock = 16;

std::vector<char> filled16(int bytes, int value)
{
    std::vector<char> data(static_cast<std::size_t>(bytes));
    for (int i = 0; i + 1 < bytes; i += 2)
        pcm::writeSample16(data.data() + i, value);
    return data;
}

TEST(MixQueue, SixteenBitSumsAreHeldToTheSampleRange)
{
    struct Case {
        int a, b, mixed;
    };
    for (const Case& c : {Case {32767, 32767, 32767}, Case {-32768, -32768, -32768}, Case {1000, -300, 700},
             Case {20000, 20000, 32767}, Case {-20000, -13000, -32768}}) {
        std::vector<char> a = filled16(kBlock, c.a), b = filled16(kBlock, c.b), out(kBlock);
        ASSERT_EQ(CMixQueue::mixBlocks({a.data(), b.data()}, kBlock, 2, out.data(), kBlock), kBlock);
        for (int i = 0; i < kBlock; i += 2)
            EXPECT_EQ(pcm::readSample16(out.data() + i), c.mixed) << c.a << " + " << c.b;
    }
}

TEST(MixQueue, OtherWidthsMixAroundTheirBias)
{
    struct Case {
        int width;
        std::vector<std::uint8_t> a, b, mixed;
    };
    const Case cases[] = {
        {1, {200, 10, 128, 130}, {200, 10, 128, 120}, {255, 0, 128, 122}},
        // 24-bit unsigned samples: bias 0x800000.
        {3, {0x00, 0x00, 0xC0}, {0x00, 0x00, 0xC0}, {0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        std::vector<char> out(c.a.size());
        const int n = int(c.a.size());
        CMixQueue::mixBlocks({reinterpret_cast<const char*>(c.a.data()), reinterpret_cast<const char*>(c.b.data())}, n,
            c.width, out.data(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(std::uint8_t(out[std::size_t(i)]), c.mixed[std::size_t(i)])
                << "width " << c.width << " byte " << i;
    }
}

TEST(MixQueue, PassTakesOneWholeBlockPerSourceAndKeepsPartials)
{
    CMixQueue queue;
    queue.reset(kBlock, 2);
    std::vector<char> out(kBlock);
    std::vector<char> half = filled16(kBlock / 2, 100);
    queue.put(3, half.data(), int(half.size()), 0);
    EXPECT_EQ(queue.mixPass(out.data(), kBlock).bytes, 0); // nothing whole yet
    queue.put(3, half.data(), int(half.size()), 0);
    std::vector<char> two = filled16(2 * kBlock, 50);
    queue.put(0, two.data(), int(two.size()), 0);

    CMixQueue::PassResult pass = queue.mixPass(out.data(), kBlock);
    EXPECT_EQ(pass.bytes, kBlock);
    EXPECT_FALSE(pass.backlog);
    EXPECT_EQ(pcm::readSample16(out.data()), 150); // one block of each source
    pass = queue.mixPass(out.data(), kBlock);
    EXPECT_EQ(pass.bytes, kBlock);
    EXPECT_EQ(pcm::readSample16(out.data()), 50); // a single block passes as a copy
    EXPECT_EQ(queue.mixPass(out.data(), kBlock).bytes, 0);
}

TEST(MixQueue, SourceZeroReportsBacklogAboveThreeBlocks)
{
    CMixQueue queue;
    queue.reset(kBlock, 2);
    std::vector<char> five = filled16(5 * kBlock, 1);
    queue.put(0, five.data(), int(five.size()), 0);
    queue.put(3, five.data(), int(five.size()), 0);
    std::vector<char> out(kBlock);
    const bool expected[] = {true, false, false, false, false};
    for (bool backlog : expected)
        EXPECT_EQ(queue.mixPass(out.data(), kBlock).backlog, backlog);
}

TEST(MixQueue, IdleSourceIsDroppedAfterTenWholeSecondsWithItsPartialBlock)
{
    CMixQueue queue;
    std::int64_t now = 1000;
    queue.setClock([&now] { return now; });
    queue.reset(kBlock, 2);
    std::vector<char> data = filled16(kBlock + 4, 7);
    queue.put(3, data.data(), int(data.size()), 0);
    std::vector<char> out(kBlock);
    EXPECT_EQ(queue.mixPass(out.data(), kBlock).bytes, kBlock);
    now += 10;
    queue.mixPass(out.data(), kBlock);
    EXPECT_TRUE(queue.hasSource(3)); // exactly 10 seconds is not more than 10
    now += 1;
    queue.mixPass(out.data(), kBlock);
    EXPECT_FALSE(queue.hasSource(3));
    // Writing again starts a fresh entry: the lost partial bytes do not return.
    queue.put(3, data.data(), kBlock - 4, 0);
    EXPECT_EQ(queue.mixPass(out.data(), kBlock).bytes, 0);
}

TEST(MixQueue, ResetDropsEveryQueuedBlock)
{
    CMixQueue queue;
    queue.reset(kBlock, 2);
    std::vector<char> data = filled16(3 * kBlock, 9);
    queue.put(0, data.data(), int(data.size()), 0);
    queue.reset(kBlock, 2);
    std::vector<char> out(kBlock);
    EXPECT_EQ(queue.mixPass(out.data(), kBlock).bytes, 0);
    queue.close();
    queue.put(0, data.data(), int(data.size()), 0);
    EXPECT_EQ(queue.mixPass(out.data(), kBlock).bytes, 0);
}

// Sound placed on the timeline is mixed with the other sources' sound of
// the same moment, whatever the order and pace of the writes: a source half
// a block later than another is heard half a block later; sound for a place
// already mixed is dropped; a time without sound is skipped; sound told to
// go within the tolerance of where its source's sound ends continues it.
TEST(MixQueue, SoundIsMixedWithTheOthersOfTheSameMoment)
{
    CMixQueue queue;
    queue.reset(kBlock, 2, 4);
    std::vector<char> out(kBlock);
    const std::vector<char> a = filled16(2 * kBlock, 100), b = filled16(2 * kBlock, 10);
    queue.put(0, a.data(), int(a.size()), 0, 0);
    queue.put(3, b.data(), int(b.size()), 0, kBlock / 2);

    CMixQueue::PassResult pass = queue.mixPass(out.data(), kBlock);
    ASSERT_EQ(pass.bytes, kBlock);
    EXPECT_EQ(pass.at, 0);
    EXPECT_EQ(pcm::readSample16(out.data()), 100);
    EXPECT_EQ(pcm::readSample16(out.data() + kBlock - 2), 110);
    pass = queue.mixPass(out.data(), kBlock);
    EXPECT_EQ(pass.at, kBlock);
    EXPECT_EQ(pcm::readSample16(out.data()), 110);

    // Sound for the places already mixed comes too late and is dropped.
    const std::vector<char> late = filled16(kBlock, 7000);
    queue.put(5, late.data(), int(late.size()), 0, 0);
    EXPECT_FALSE(queue.hasSource(5) && queue.queuedBlocks(5) > 0);

    // The second source goes on three places later, its sound continuing
    // within the tolerance: the places between are skipped.
    queue.put(3, b.data(), kBlock, 0, 5 * kBlock);
    queue.put(3, b.data(), kBlock, 0, 6 * kBlock + 4);
    pass = queue.mixPass(out.data(), kBlock);
    EXPECT_EQ(pass.at, 2 * kBlock) << "the rest of the first sound";
    pass = queue.mixPass(out.data(), kBlock);
    EXPECT_EQ(pass.at, 5 * kBlock);
    EXPECT_EQ(pcm::readSample16(out.data()), 10);
    pass = queue.mixPass(out.data(), kBlock);
    EXPECT_EQ(pass.at, 6 * kBlock);
    EXPECT_EQ(pcm::readSample16(out.data()), 10) << "continued: no silence before it";

    // Left out, told apart: sound after its moment was mixed, and sound
    // over the source's own of the same moment (another microphone that
    // took over hands a moment the one before handed already).
    EXPECT_EQ(queue.takeDropped(), (std::map<int, std::int64_t> {{5, kBlock}}));
    queue.put(3, b.data(), kBlock, 0, 7 * kBlock);
    queue.put(3, b.data(), kBlock, 0, 7 * kBlock + kBlock / 2);
    EXPECT_EQ(queue.takeOverlapped(), (std::map<int, std::int64_t> {{3, kBlock / 2}}));
    EXPECT_TRUE(queue.takeDropped().empty());
}

// A write tells the silence it leaves after its source's earlier sound, in
// the part of the timeline not yet mixed: that is the hole its owner tells.
TEST(MixQueue, AWriteTellsTheSilenceItLeavesAfterItsSourcesSound)
{
    struct Case {
        const char* what;
        bool soundBefore; // half a block at place 0
        bool placeMixed; // then place 0 mixed
        std::int64_t at;
        std::int64_t silence;
    };
    const Case cases[] = {
        {"goes on", true, false, kBlock / 2, 0},
        {"within the tolerance", true, false, kBlock / 2 + 4, 0},
        {"ahead of its end", true, false, kBlock / 2 + 12, 12},
        {"ahead, the gap mixed in part", true, true, 2 * kBlock, kBlock},
        {"a first write", false, false, 2 * kBlock, 0},
        {"after its moment was mixed", true, true, kBlock / 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMixQueue queue;
        queue.reset(kBlock, 2, 4);
        std::vector<char> out(kBlock);
        const std::vector<char> half = filled16(kBlock / 2, 100), whole = filled16(kBlock, 10);
        if (c.soundBefore) {
            EXPECT_EQ(queue.put(0, half.data(), int(half.size()), 0, 0), 0);
        }
        if (c.placeMixed) {
            queue.put(3, whole.data(), kBlock, 0, 0);
            ASSERT_EQ(queue.mixPass(out.data(), kBlock).at, 0);
        }
        EXPECT_EQ(queue.put(0, half.data(), int(half.size()), 0, c.at), c.silence);
    }
}

// A pass holds at a place a source that still delivers has no sound for
// yet; when the others hold as many blocks as they may, it goes on without
// it and tells the hole as it makes it. A source no longer awaited (it
// stopped) is not waited for, and its absence is no hole to tell.
TEST(MixQueue, APassWaitsForAnAwaitedSourceAndTellsTheHoleWhenItGivesUp)
{
    CMixQueue queue;
    queue.reset(kBlock, 2);
    std::vector<char> out(kBlock);
    const std::vector<char> mic = filled16(kBlock, 100), other = filled16(kBlock, 10);
    queue.put(0, mic.data(), kBlock, 0, 0);
    for (std::size_t place = 0; place < 3; ++place)
        queue.put(3, other.data(), kBlock, 0, std::int64_t(place) * kBlock);
    bool micAwaited = true;
    const CMixQueue::Awaited awaited = [&](int id, std::int64_t) { return id != 0 || micAwaited; };
    EXPECT_EQ(queue.mixPass(out.data(), kBlock, awaited).at, 0);
    EXPECT_EQ(queue.mixPass(out.data(), kBlock, awaited).bytes, 0) << "waits for the microphone's next block";
    EXPECT_TRUE(queue.takeWentOnWithout().empty());

    for (std::size_t place = 3; place < CMixQueue::kMostWaiting + 1; ++place)
        queue.put(3, other.data(), kBlock, 0, std::int64_t(place) * kBlock);
    const CMixQueue::PassResult pass = queue.mixPass(out.data(), kBlock, awaited);
    EXPECT_EQ(pass.at, kBlock) << "gave up waiting";
    const std::map<int, std::int64_t> holes = queue.takeWentOnWithout();
    ASSERT_EQ(holes.count(0), 1u);
    EXPECT_EQ(holes.at(0), kBlock);

    micAwaited = false;
    EXPECT_EQ(queue.mixPass(out.data(), kBlock, awaited).at, 2 * kBlock);
    EXPECT_TRUE(queue.takeWentOnWithout().empty()) << "a source that stopped leaves no hole to tell";
}

} // namespace
