/*
 * Feeds hand-made 16-bit sound through the path a captured block takes, and checks what comes out
 * at each stage. Small tables pin the level-to-volume lookup and the peak measure. A grabber
 * callback then gets raw buffers through BufferCB, and a recording sink shows how blocks were
 * scaled, labelled, marked or turned into time messages. Last, a scripted run of blocks and
 * closings goes through the handover between two captures, and the pieces delivered are compared
 * in order. The tests look at results right after each call, so delivery has to happen before the
 * call returns.
 */
#include "src/base/AudioData.h"
#include "src/audio/CAudioSampleGrabberCB.h"
#include "src/audio/CaptureHandover.h"
#include "src/audio/SoundLevels.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Keeps the shared pointers themselves, without a lock: the tests call BufferCB on their own
// thread and read the lists once it has returned.
class Sink : public SourceDataCallBack {
public:
    void onVideoSource(boost::shared_ptr<VideoData>& data) override { videos.push_back(data); }
    void onAudioSource(boost::shared_ptr<AudioData>& data) override { blocks.push_back(data); }
    std::vector<boost::shared_ptr<AudioData>> blocks;
    std::vector<boost::shared_ptr<VideoData>> videos;
};

// Packs each value as 16-bit little-endian PCM, low byte first: -16384 is 0xC000 and becomes 00
// C0.
std::vector<BYTE> samples(std::initializer_list<int> values)
{
    std::vector<BYTE> bytes;
    for (int v : values) {
        bytes.push_back(BYTE(v & 0xFF));
        bytes.push_back(BYTE((v >> 8) & 0xFF));
    }
    return bytes;
}

// Counts samples, not frames, so in stereo index 1 is the second channel of the first frame. The
// bytes are widened as unsigned, since a low byte of 0x80 or more would otherwise spread its sign
// over the high one; the last cast brings the sign back.
int sampleAt(const QByteArray& bytes, int index)
{
    return std::int16_t(
        std::uint16_t(std::uint8_t(bytes[2 * index])) | std::uint16_t(std::uint8_t(bytes[2 * index + 1]) << 8));
}

TEST(SoundLevels, VolumeTableIsIndexedByTheHeldLevel)
{
    struct Case {
        int level;
        long volume;
    };
    // Levels out of range read as the nearest end: -5 gives what 0 gives, and 150 what 100 gives.
    // The volume for 17 lies below that for 16, so a steadily rising formula cannot stand in for
    // the table.
    for (const Case& c : {Case {-5, -10000}, Case {0, -10000}, Case {16, -3100}, Case {17, -3153}, Case {50, -1420},
             Case {67, -784}, Case {99, 0}, Case {100, 0}, Case {150, 0}}) {
        EXPECT_EQ(sound_levels::volumeOfLevel(c.level), c.volume) << c.level;
    }
}

TEST(SoundLevels, PeakReadsEverySecondSampleAndStopsAboveNinetyFive)
{
    struct Case {
        std::vector<BYTE> bytes;
        int peak;
    };
    // Peaks are percent of full scale, whatever the sign: -16384 gives 50 and outweighs the later
    // 8192, which is 25. 31457 is the smallest sample to reach 96 percent of 32767 (31456.3). An
    // empty buffer, whose pointer may be null, gives 0.
    const Case cases[] = {
        {samples({0, 32767}), 0}, // only the first channel counts
        {samples({-16384, 0, 8192, 0}), 50},
        {samples({32767, 0, -32768, 0}), 100}, // stops at the first value above 95
        {samples({31457, 0}), 96},
        {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sound_levels::measurePeak(c.bytes.data(), long(c.bytes.size())), c.peak);
}

TEST(GrabberCallback, CopyIsScaledByTheGainAndLabelled)
{
    struct Case {
        float gain;
        std::vector<int> in, out;
    };
    // Scaled samples are cut towards zero: 500.5 becomes 500, where rounding to nearest could give
    // 501, and -500.5 becomes -500, where rounding down would give -501.
    const Case cases[] = {
        {1.0f, {1001, -1001, 32767}, {1001, -1001, 32767}},
        {0.5f, {1001, -1001, 32767}, {500, -500, 16383}},
        {0.0f, {1001, -1001, 32767}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto sink = boost::make_shared<Sink>();
        CAudioSampleGrabberCB callback;
        callback.setDataCallback(sink);
        // The fields follow the wave format's order: PCM, channels, rate, bytes per second, bytes
        // per frame, bits, extra size. They have to agree with each other: 2 channels of 16 bits
        // make 4 bytes, times 48000 is 192000.
        callback.setFormat({1, 2, 48000, 192000, 4, 16, 0});
        callback.setGain(c.gain);
        std::vector<BYTE> bytes;
        // Packed by hand because samples() takes an initializer list, and c.in is a vector.
        for (int v : c.in) {
            bytes.push_back(BYTE(v & 0xFF));
            bytes.push_back(BYTE((v >> 8) & 0xFF));
        }
        ASSERT_EQ(callback.BufferCB(0.5, bytes.data(), long(bytes.size())), S_OK);
        ASSERT_EQ(sink->blocks.size(), 1u);
        const AudioData& block = *sink->blocks[0];
        EXPECT_EQ(block.channels, 2);
        EXPECT_EQ(block.bitsPerSample, 16);
        EXPECT_EQ(block.sampleRate, 48000);
        EXPECT_EQ(block.sourceType, 0);
        for (std::size_t i = 0; i < c.out.size(); ++i)
            EXPECT_EQ(sampleAt(block.pcm.data(), int(i)), c.out[i]) << "gain " << c.gain;
        EXPECT_EQ(sampleAt(QByteArray(reinterpret_cast<const char*>(bytes.data()), 2), 0), c.in[0])
            << "the graph's own buffer stays unscaled";
        EXPECT_TRUE(sink->videos.empty());
    }
}

TEST(GrabberCallback, PeakIsMeasuredOnlyInTestModeAndNullBuffersAreRefused)
{
    CAudioSampleGrabberCB callback;
    callback.setMeterEnabled(true);
    std::vector<BYTE> loud = samples({-16384, 0});
    EXPECT_EQ(callback.BufferCB(0, loud.data(), 4), S_OK); // no receiver: the block is dropped
    // The meter is enabled here, yet the peak stays 0: test mode is what lets a block be measured.
    EXPECT_EQ(callback.peak(), 0);
    callback.setTestMode(true);
    callback.BufferCB(0, loud.data(), 4);
    EXPECT_EQ(callback.peak(), 50);
    callback.setTestMode(false);
    std::vector<BYTE> quiet = samples({100, 0});
    callback.BufferCB(0, quiet.data(), 4);
    // The quiet block would measure 0, so 50 shows that leaving test mode keeps the last peak
    // rather than clearing it.
    EXPECT_EQ(callback.peak(), 50);
    EXPECT_EQ(callback.BufferCB(0, nullptr, 4), E_POINTER);
}

// The first block after a capture opens (the callback's first, and the
// first after its graph was built again) is marked as sound that does not
// go on from the block before; the blocks after it are not.
TEST(GrabberCallback, TheFirstBlockOfEachCaptureIsMarked)
{
    auto sink = boost::make_shared<Sink>();
    CAudioSampleGrabberCB callback;
    callback.setDataCallback(sink);
    callback.setFormat({1, 1, 44100, 88200, 2, 16, 0});
    std::vector<BYTE> bytes = samples({1, 2});
    // A failed ASSERT leaves just this lambda, not the test; the list of marks compared at the end
    // then comes out short.
    const auto hand = [&] { ASSERT_EQ(callback.BufferCB(0.5, bytes.data(), long(bytes.size())), S_OK); };
    hand();
    hand();
    // Arms the mark again for one block, with no new callback or format needed.
    callback.captureOpens();
    hand();
    hand();
    std::vector<bool> marked;
    for (const auto& block : sink->blocks)
        marked.push_back(block->opensCapture);
    EXPECT_EQ(marked, (std::vector<bool> {true, false, true, false}));
}

TEST(GrabberCallback, TimeCarrierSendsTheSampleTimeInMilliseconds)
{
    auto sink = boost::make_shared<Sink>();
    CAudioSampleGrabberCB callback;
    callback.setDataCallback(sink);
    callback.setTimeCarrier(true);
    std::vector<BYTE> bytes = samples({1, 2});
    callback.BufferCB(1.2345, bytes.data(), 4);
    ASSERT_EQ(sink->videos.size(), 1u);
    // 1.2345 s is 1234.5 ms, and the fraction is dropped.
    EXPECT_EQ(sink->videos[0]->lyricTime, 1234);
    EXPECT_TRUE(sink->videos[0]->image.isNull());
}

} // namespace

// Captures of the microphone handing over: each step is a block a capture
// hands (its generation, when its sound was taken and how long it lasts,
// in ms) or a capture closed; the recording gets the listed pieces in order.
TEST(CaptureHandover, TheOneBeforeGoesOnUntilItsSoundReachesTheNewOnesFirst)
{
    // For a closed step only the generation counts; its times are left at 0.
    struct Step {
        int generation;
        int fromMs = 0, lengthMs = 0;
        bool closed = false;
    };
    struct Piece {
        int generation, fromMs, lengthMs;
        bool operator==(const Piece&) const = default;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Piece> recorded;
        int tookOverAt; // the step at which the new one took over
    };
    // Generation 0 is the capture already running, 1 the new one. In the first case the new sound
    // starts at 150 and waits; the old block from 100 to 200 is cut to 50 ms, the two waiting
    // blocks follow in the same step, 3, and the old block from 200 is dropped. In the long wait,
    // 3000 ms of held sound do not yet end it, but the further 100 ms at step 4 do. A takeover
    // step of -1 means none took place.
    const Case cases[] = {
        {"a source of large pieces is heard up to the new one's first sound",
            {{0, 0, 100}, {1, 150, 10}, {1, 160, 10}, {0, 100, 100}, {0, 200, 100}, {1, 170, 10}},
            {{0, 0, 100}, {0, 100, 50}, {1, 150, 10}, {1, 160, 10}, {1, 170, 10}}, 3},
        {"the one before reaches the new one's first sound exactly",
            {{0, 0, 100}, {1, 150, 10}, {0, 100, 50}, {1, 160, 10}},
            {{0, 0, 100}, {0, 100, 50}, {1, 150, 10}, {1, 160, 10}}, 2},
        {"a new one whose first sound was taken before the one before ends takes over at once",
            {{0, 0, 100}, {1, 80, 10}, {0, 100, 100}, {1, 90, 10}},
            {{0, 0, 100}, {1, 80, 10}, {1, 90, 10}}, 1},
        {"the one before closed early: what waits goes on",
            {{0, 0, 100}, {1, 150, 10}, {1, 160, 10}, {0, 0, 0, true}, {1, 170, 10}},
            {{0, 0, 100}, {1, 150, 10}, {1, 160, 10}, {1, 170, 10}}, 3},
        {"the one before hands nothing for longer than the wait",
            {{0, 0, 100}, {1, 150, 1000}, {1, 1150, 1000}, {1, 2150, 1000}, {1, 3150, 100}, {0, 100, 100}},
            {{0, 0, 100}, {1, 150, 1000}, {1, 1150, 1000}, {1, 2150, 1000}, {1, 3150, 100}}, 4},
        {"the one before ended with nothing waiting: the next takes over at its first sound",
            {{0, 0, 100}, {0, 0, 0, true}, {1, 5000, 10}},
            {{0, 0, 100}, {1, 5000, 10}}, 2},
        {"a closed capture that waited hands nothing",
            {{0, 0, 100}, {1, 150, 10}, {1, 0, 0, true}, {0, 100, 100}},
            {{0, 0, 100}, {0, 100, 100}}, -1},
    };
    // A block carries no generation, so its sample rate stands for it: deliver reads 48000 back as
    // 0 and 44100 as 1.
    const int rates[] = {48000, 44100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureHandover handover;
        std::vector<Piece> recorded;
        const CaptureHandover::Deliver deliver = [&](CaptureHandover::Block& block) {
            const int generation = block->sampleRate == rates[0] ? 0 : 1;
            // Capture times and lengths count in units of 100 ns, 10,000 to the millisecond.
            recorded.push_back({generation, int(block->captureTime / 10'000),
                int(CaptureHandover::lengthOf(*block) / 10'000)});
        };
        int tookOverAt = -1;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.closed) {
                handover.ended(step.generation, deliver);
                // What ended() does is seen here from the recording: if the newest piece is the
                // new capture's, closing the old one let the waiting blocks out. With nothing
                // waiting, the takeover is left to a later offer().
                if (tookOverAt < 0 && !recorded.empty() && recorded.back().generation == 1)
                    tookOverAt = int(i);
                continue;
            }
            auto block = boost::make_shared<AudioData>();
            block->sampleRate = rates[step.generation];
            block->channels = 1;
            block->bitsPerSample = 16;
            block->captureTime = std::int64_t(step.fromMs) * 10'000;
            // Mono 16-bit, so 2 bytes a frame: 10 ms at 44100 is 882 bytes. Lengths in whole tens
            // of milliseconds give whole frames at both rates.
            block->pcm.setData(QByteArray(qsizetype(std::int64_t(block->sampleRate) * 2 * step.lengthMs / 1000), 1));
            // True marks a takeover from an earlier capture; the very first block, which has none
            // before it, must give false, or step 0 would be noted. Only the first takeover is
            // kept.
            if (handover.offer(step.generation, block, deliver) && tookOverAt < 0)
                tookOverAt = int(i);
        }
        EXPECT_EQ(recorded, c.recorded);
        EXPECT_EQ(tookOverAt, c.tookOverAt);
    }
}
