#include "src/base/AudioData.h"
#include "src/audio/AudioHandle.h"
#include "src/audio/PcmRoutines.h"
#include "src/recorder/Record.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

namespace {

// A recorder whose states the test sets and which keeps what it is given.
class FakeRecord : public Record {
public:
    FakeRecord(bool recording, bool paused, bool pushing)
        : recording_(recording)
        , paused_(paused)
        , pushing_(pushing)
    {
    }
    // The stage asks only for these states; no encoding happens here.
    bool is_recording() override { return recording_; }
    bool is_record_pause() override { return paused_; }
    bool is_rtmp_pusing() override { return pushing_; }
    void add_audio_data(void* pcm, int length, std::int64_t) override
    {
        std::lock_guard lock(blockMutex_);
        lengths_.push_back(length);
        for (int i = 0; i + 1 < length; i += 2)
            values_.insert(pcm::readSample16(static_cast<const char*>(pcm) + i));
        changed_.notify_all();
    }
    bool waitFor(std::size_t n)
    {
        std::unique_lock lock(blockMutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return lengths_.size() >= n; });
    }
    std::vector<int> lengths()
    {
        std::lock_guard lock(blockMutex_);
        return lengths_;
    }
    // Every sample value the mixed blocks held.
    std::set<int> values()
    {
        std::lock_guard lock(blockMutex_);
        return values_;
    }

private:
    const bool recording_;
    const bool paused_;
    const bool pushing_;
    std::mutex blockMutex_;
    std::condition_variable changed_;
    std::vector<int> lengths_;
    std::set<int> values_;
};

boost::shared_ptr<AudioData> block(int type, int bytes, int value)
{
    auto data = boost::make_shared<AudioData>();
    data->channels = 2;
    data->bitsPerSample = 16;
    data->sampleRate = 32000;
    data->sourceType = type;
    QByteArray pcm(bytes, 0);
    for (int i = 0; i + 1 < bytes; i += 2)
        pcm::writeSample16(pcm.data() + i, value);
    data->pcm.open(QIODevice::WriteOnly);
    data->pcm.write(pcm);
    data->pcm.close();
    return data;
}

TEST(AudioHandle, MixReachesTheRecorderOnlyWhileRecordingUnpausedOrPushing)
{
    struct Case {
        bool recording, paused, pushing, passes;
    };
    const Case cases[] = {
        {true, false, false, true},
        {false, false, true, true},
        {true, true, true, true},
        {true, true, false, false},
        {false, false, false, false},
    };
    for (const Case& c : cases) {
        auto recorder = boost::make_shared<FakeRecord>(c.recording, c.paused, c.pushing);
        AudioHandle stage;
        boost::weak_ptr<Record> weak = recorder;
        stage.setRecorder(weak);
        // A block of an unknown type is ignored; types 0 and 3 mix.
        stage.onAudioSource(block(7, 16384, 9000));
        stage.onAudioSource(block(0, 10000, 100));
        stage.onAudioSource(block(0, 10000, 100));
        stage.onAudioSource(block(3, 16384, 20));
        if (c.passes) {
            ASSERT_TRUE(recorder->waitFor(2));
            for (int length : recorder->lengths())
                EXPECT_EQ(length, 8192);
            // Each source's sound alone, both together where they took
            // place at the same time, silence where neither did; never the
            // unknown type's.
            const std::set<int> values = recorder->values();
            for (int sample : values)
                EXPECT_TRUE(sample == 0 || sample == 100 || sample == 120 || sample == 20) << sample;
            EXPECT_TRUE(values.count(100) || values.count(120));
        } else {
            // Nothing to wait for: the stage is torn down below, after which
            // no mix can arrive, and none may have arrived before.
            stage.onAudioSource(block(0, 16384, 1));
        }
        stage = AudioHandle(); // drops this stage; the test's next case gets its own
        if (!c.passes) {
            EXPECT_TRUE(recorder->lengths().empty());
        }
    }
}

TEST(AudioHandle, ReleasedRecorderAndLateReleaseAreHarmless)
{
    auto recorder = boost::make_shared<FakeRecord>(true, false, false);
    const auto sound = block(0, 16384, 1);
    {
        AudioHandle stage;
        boost::weak_ptr<Record> weak = recorder;
        stage.setRecorder(weak);
        recorder.reset();
        for (int i = 0; i < 4; ++i)
            stage.onAudioSource(sound);
        // The facade goes while the blocks are still queued, before the
        // mixer has even opened.
    }
    // By the time it has gone, the stage has staged them and ended: nothing
    // of it holds the sound any more, and none of its threads runs on past
    // its owner (at the quit, that would be past the program's end, where a
    // late log line aborts).
    EXPECT_EQ(sound.use_count(), 1);
}

} // namespace
