/*
 * Hands the cutout sink pictures and sound directly and checks what leaves it. Pictures are read
 * back from the sink, which holds the last one given. Sound goes on through an AudioHandle to a
 * recording that counts bytes under a lock, and the test waits on that count instead of reading it
 * at once.
 */
#include "src/base/AudioData.h"
#include "src/audio/AudioHandle.h"
#include "src/recorder/Record.h"
#include "src/base/VideoData.h"
#include "src/overlays/cutoutDataCallBack.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

boost::shared_ptr<VideoData> frameOf(QRgb colour)
{
    auto data = boost::make_shared<VideoData>();
    data->image = QImage(8, 8, QImage::Format_ARGB32);
    data->image.fill(colour);
    return data;
}

boost::shared_ptr<AudioData> soundBlock(int bytes)
{
    // One stereo pair takes 4 bytes, so 8192 bytes are 2048 pairs, or 64 ms at 32000 Hz. The fill
    // byte is not 0, so the block is not silence.
    auto data = boost::make_shared<AudioData>();
    data->channels = 2;
    data->bitsPerSample = 16;
    data->sampleRate = 32000;
    data->sourceType = 1;
    data->pcm.setData(QByteArray(bytes, char(0x10)));
    return data;
}

// A recording that counts the mixed sound it is given.
class CountingRecord : public Record {
public:
    bool is_recording() override { return true; }
    bool is_record_pause() override { return false; }
    bool is_rtmp_pusing() override { return false; }
    void add_audio_data(void*, int length, std::int64_t) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        bytes_ += length;
        changed_.notify_all();
    }
    // Waits for at least `n` bytes; a bound only so a broken path cannot hang the run.
    long waitFor(long n)
    {
        // The total is returned after a timeout too, so the caller has to check it.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return bytes_ >= n; });
        return bytes_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    long bytes_ = 0;
};

} // namespace

TEST(CutoutSink, KeepsOnlyTheNewestPicture)
{
    cutoutDataCallBack sink;
    EXPECT_TRUE(sink.latestPicture().isNull()) << "before any frame";
    auto first = frameOf(qRgb(255, 0, 0));
    auto second = frameOf(qRgb(0, 0, 255));
    sink.onVideoSource(first);
    // This copy shares its pixels through QImage's reference count, which keeps them alive once
    // the sink has moved on.
    const QImage held = sink.latestPicture();
    sink.onVideoSource(second);
    EXPECT_EQ(sink.latestPicture().pixel(0, 0), qRgb(0, 0, 255)) << "two frames between pipeline frames: the second";
    EXPECT_EQ(held.pixel(0, 0), qRgb(255, 0, 0)) << "a taken picture stays valid";
    EXPECT_EQ(sink.latestPicture().constBits(), second->image.constBits()) << "no pixel copy";
}

TEST(CutoutSink, SoundReachesTheMixerOnlyWhileOneIsSet)
{
    cutoutDataCallBack sink;
    auto dropped = soundBlock(8192);
    sink.onAudioSource(dropped); // no mixer: dropped

    // The mixer gets a weak pointer, so this variable must keep the recording alive until the wait
    // is over.
    auto recording = boost::make_shared<CountingRecord>();
    boost::weak_ptr<Record> weak = recording;
    auto mixer = boost::make_shared<AudioHandle>();
    mixer->setRecorder(weak);
    sink.setMixer(mixer);
    for (int i = 0; i < 8; ++i) {
        auto block = soundBlock(8192);
        sink.onAudioSource(block);
    }
    EXPECT_GT(recording->waitFor(8192), 0);
    // Detaches while mixer and recording still exist: the sink, declared first, is destroyed after
    // both.
    sink.setMixer(nullptr);
}
