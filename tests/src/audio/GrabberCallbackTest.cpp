#include "src/base/AudioData.h"
#include "src/audio/CAudioSampleGrabberCB.h"
#include "src/audio/SoundLevels.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <vector>

namespace {

class Sink : public SourceDataCallBack {
public:
    void onVideoSource(boost::shared_ptr<VideoData>& data) override { videos.push_back(data); }
    void onAudioSource(boost::shared_ptr<AudioData>& data) override { blocks.push_back(data); }
    std::vector<boost::shared_ptr<AudioData>> blocks;
    std::vector<boost::shared_ptr<VideoData>> videos;
};

std::vector<BYTE> samples(std::initializer_list<int> values)
{
    std::vector<BYTE> bytes;
    for (int v : values) {
        bytes.push_back(BYTE(v & 0xFF));
        bytes.push_back(BYTE((v >> 8) & 0xFF));
    }
    return bytes;
}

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
    const Case cases[] = {
        {1.0f, {1001, -1001, 32767}, {1001, -1001, 32767}},
        {0.5f, {1001, -1001, 32767}, {500, -500, 16383}},
        {0.0f, {1001, -1001, 32767}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        auto sink = boost::make_shared<Sink>();
        CAudioSampleGrabberCB callback;
        callback.setDataCallback(sink);
        callback.setFormat({1, 2, 48000, 192000, 4, 16, 0});
        callback.setGain(c.gain);
        std::vector<BYTE> bytes;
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
    EXPECT_EQ(callback.peak(), 0);
    callback.setTestMode(true);
    callback.BufferCB(0, loud.data(), 4);
    EXPECT_EQ(callback.peak(), 50);
    callback.setTestMode(false);
    std::vector<BYTE> quiet = samples({100, 0});
    callback.BufferCB(0, quiet.data(), 4);
    EXPECT_EQ(callback.peak(), 50);
    EXPECT_EQ(callback.BufferCB(0, nullptr, 4), E_POINTER);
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
    EXPECT_EQ(sink->videos[0]->lyricTime, 1234);
    EXPECT_TRUE(sink->videos[0]->image.isNull());
}

} // namespace
