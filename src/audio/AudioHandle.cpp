#include "src/audio/AudioHandle.h"

#include "src/base/AudioData.h"
#include "src/audio/AudioStagingArea.h"
#include "src/audio/CSoundMixer.h"
#include "src/recorder/Record.h"
#include "platform/threads/ThreadName.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>


#include <array>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

constexpr SoundFormat kMixFormat {2, 16, 32000};
constexpr std::uint16_t kMixBlockBytes = 8192;
constexpr int kLongestMix = 20480;
// The stage waits this long before opening the mixer; blocks posted
// meanwhile wait in the queue.
constexpr auto kOpenDelay = std::chrono::milliseconds(500);

// What the stage's thread needs; it outlives the implementation when the
// last reference to that is dropped on the thread itself.
struct StageThread {
    boost::asio::io_context queue;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::atomic<bool> stopped {false};
    boost::shared_ptr<CSoundMixer> mixer;
};

} // namespace

class AudioHandle::Impl : public CSoundMixer::IMixCallback, public boost::enable_shared_from_this<AudioHandle::Impl> {
public:
    Impl();
    ~Impl();

    void setRecorder(const boost::weak_ptr<Record>& recorder);
    void post(boost::shared_ptr<AudioData> block);
    void onMixed(const char* data, int length, int user) override;

private:
    static void run(std::shared_ptr<StageThread> stage, CSoundMixer::IMixCallback* callback);
    void stageBlock(const AudioData& block);

    std::shared_ptr<StageThread> stage_;
    std::thread thread_;
    std::mutex recorderMutex_;
    boost::weak_ptr<Record> recorder_;
    // One area per source type, indexed by the type.
    std::array<AudioStagingArea, 4> areas_;
};

AudioHandle::Impl::Impl()
    : stage_(std::make_shared<StageThread>())
{
    stage_->mixer = boost::make_shared<CSoundMixer>();
    stage_->work = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
        stage_->queue.get_executor());
    thread_ = std::thread(&Impl::run, stage_, static_cast<CSoundMixer::IMixCallback*>(this));
}

void AudioHandle::Impl::run(std::shared_ptr<StageThread> stage, CSoundMixer::IMixCallback* callback)
{
    setThreadName("mixer-stage");
    if (stage->stopped)
        return;
    stage->mixer->IO_Close();
    std::this_thread::sleep_for(kOpenDelay);
    stage->mixer->setCallback(callback);
    stage->mixer->setUserValue(0);
    stage->mixer->IO_Open(kMixFormat, kMixBlockBytes);
    stage->queue.run();
    stage->mixer->IO_Close();
}

AudioHandle::Impl::~Impl()
{
    if (stage_->stopped)
        return;
    stage_->work.reset();
    stage_->stopped = true;
    stage_->queue.stop();
    if (thread_.get_id() == std::this_thread::get_id()) {
        // The last reference went with a task on the stage's own thread: it
        // cannot wait for itself. The mixer is closed here, on its owner's
        // thread, so that no mix reaches this object any more; the thread
        // ends on its own once the task returns.
        stage_->mixer->IO_Close();
        thread_.detach();
    } else if (thread_.joinable()) {
        thread_.join();
    }
}

void AudioHandle::Impl::setRecorder(const boost::weak_ptr<Record>& recorder)
{
    std::lock_guard lock(recorderMutex_);
    recorder_ = recorder;
}

void AudioHandle::Impl::post(boost::shared_ptr<AudioData> block)
{
    boost::asio::post(stage_->queue, [self = shared_from_this(), block] {
        if (block)
            self->stageBlock(*block);
    });
}

void AudioHandle::Impl::stageBlock(const AudioData& block)
{
    const int type = block.sourceType;
    if (type < 0 || type >= int(areas_.size()))
        return;
    const QByteArray& bytes = block.pcm.data();
    const SoundFormat format {block.channels, block.bitsPerSample, block.sampleRate};
    CSoundMixer& mixer = *stage_->mixer;
    areas_[std::size_t(type)].stage(type, format, bytes.constData(), int(bytes.size()),
        [&mixer](int id, const char* data, int length, const SoundFormat& pieceFormat) {
            mixer.IO_Write(id, data, length, &pieceFormat);
        });
}

void AudioHandle::Impl::onMixed(const char* data, int length, int)
{
    length = std::min(length, kLongestMix);
    boost::shared_ptr<Record> recorder;
    {
        std::lock_guard lock(recorderMutex_);
        recorder = recorder_.lock();
    }
    if (!recorder)
        return;
    if ((recorder->is_recording() && !recorder->is_record_pause()) || recorder->is_rtmp_pusing())
        recorder->add_audio_data(const_cast<char*>(data), length);
}

AudioHandle::AudioHandle()
    : impl_(boost::make_shared<Impl>())
{
}

AudioHandle::AudioHandle(const AudioHandle& other) = default;
AudioHandle& AudioHandle::operator=(const AudioHandle& other) = default;
AudioHandle::~AudioHandle() = default;

void AudioHandle::setRecorder(boost::weak_ptr<Record>& recorder)
{
    impl_->setRecorder(recorder);
}

void AudioHandle::onAudioSource(boost::shared_ptr<AudioData> block)
{
    impl_->post(std::move(block));
}
