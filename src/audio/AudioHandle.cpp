#include "src/audio/AudioHandle.h"

#include "src/base/AudioData.h"
#include "src/audio/AudioStagingArea.h"
#include "src/audio/CSoundMixer.h"
#include "src/audio/ClockFollower.h"
#include "src/audio/DriftResampler.h"
#include "src/audio/SoundClock.h"
#include "src/recorder/Record.h"
#include "platform/threads/ThreadName.h"
#include "platform/tracewell/Logger.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/make_shared.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {

constexpr SoundFormat kMixFormat {2, 16, 32000};
constexpr std::uint16_t kMixBlockBytes = 8192;
constexpr int kLongestMix = 20480;
// The stage waits this long before opening the mixer; blocks posted
// meanwhile wait in the queue.
constexpr auto kOpenDelay = std::chrono::milliseconds(500);
// A source's word on when its sound was taken is believed when it lies
// before the sound arrived, and not longer before than this.
constexpr double kLongestToldAgeMs = 10000;
constexpr double kTimelineLeadMs = 60000;
// Sound the mixer had to leave out is told as it happens, and then at most
// this often, with all that was left out since the line before.
constexpr double kDropReportMs = 1000;
// What is staged of a source that hands nothing for this long goes on to
// the mixer: longer than the time between an ordinary source's blocks, well
// within the mixer's wait for a source that still delivers.
constexpr auto kIdleFlush = std::chrono::milliseconds(200);
constexpr const char* kMixLogSource = "src\\AudioHandle";

const char* sourceName(int type)
{
    switch (type) {
    case 0:
        return "microphone";
    case 3:
        return "computer's own sound";
    default:
        return "played media";
    }
}

double steadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A source's clock is told once it was measured over this long.
constexpr double kDriftToldAfterMs = 30000;
// A source whose clock runs closer to ours than this is not told of.
constexpr double kLeastToldDriftPpm = 20;

// Where one source type's sound goes on the mix's timeline: resampled to
// keep pace with our clock (its own runs a little off), and counted from
// when its blocks were taken at the latest, as the source tells or as they
// arrive (blocks whose place is not known yet wait).
struct SourceTiming {
    SoundFormat format {};
    bool told = false;
    std::unique_ptr<ClockFollower> follower;
    std::unique_ptr<DriftResampler> resampler;
    std::unique_ptr<SoundClock> clock;
    double lastMs = 0; // when the last block's last frame was taken at the latest
    bool opens = false; // a capture opened anew, none of its sound counted yet
    bool driftTold = false;
    std::int64_t written = 0; // samples handed to the mixer
    std::int64_t staged = 0; // samples handed to the staging area
    std::deque<QByteArray> waiting; // blocks after those, not yet placed
};

// Whether sample n of a stream lies right after sample n - 1, within what
// the mixer takes as going on.
bool goesOn(const SoundClock& clock, std::int64_t n, int rate)
{
    if (n <= 0)
        return true;
    const double step = clock.timeOf(n) - clock.timeOf(n - 1) - 1000.0 / rate;
    return std::abs(step) <= CSoundMixer::kToleranceMs;
}

} // namespace

// The last copy of the facade ends the stage: the blocks still queued are
// staged, the mixer is closed and the thread joined before this goes, so no
// task or mix outlives the object and the thread never outlives its owner
// (at the quit, nothing of the stage runs after the program's own end).
class AudioHandle::Impl : public CSoundMixer::IMixCallback {
public:
    Impl();
    ~Impl();

    void setRecorder(const boost::weak_ptr<Record>& recorder);
    void post(boost::shared_ptr<AudioData> block);
    void onMixed(const char* data, int length, int user, std::int64_t frame) override;

private:
    void run();
    void stageBlock(const AudioData& block, double arrivalMs);
    // Hands the resampled sound of a source to its clock (the frames the
    // resampler holds back are the latest taken; `lastMs` is when the last
    // frame given to it was), and stages what has its place.
    void countIn(int type, const QByteArray& resampled, double lastMs, bool opens);
    void placeWaiting(int type);
    // Tells the log once how far a source's clock runs from ours.
    void tellDrift(int type);
    // Hands one piece of a source's staged sound to the mixer at its place.
    void writePiece(int type, const char* data, int length, const SoundFormat& format);
    // Hands on what is staged of a source that hands nothing more for a
    // while (a sound server gone, a pause), while the mixer still waits for
    // it: held until the next block, it would come after its moment was
    // mixed.
    void flushWhenIdle(int type);
    // Tells the log of sound the mixer left out and of holes it made (the
    // stage's thread after a write, the mixer's after a mix).
    void reportDropped();
    // Takes what the mixer counted since into what is to be told; under
    // reportMutex_.
    void collectCounts();

    boost::asio::io_context queue_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_ {queue_.get_executor()};
    const boost::shared_ptr<CSoundMixer> mixer_ = boost::make_shared<CSoundMixer>();
    std::mutex recorderMutex_;
    boost::weak_ptr<Record> recorder_;
    // One area per source type, indexed by the type.
    std::array<AudioStagingArea, 4> areas_;
    std::array<SourceTiming, 4> timing_;
    std::array<std::unique_ptr<boost::asio::steady_timer>, 4> idleFlush_; // the stage's thread only
    // A source back from a stall, until its sound reaches the moments not
    // yet mixed: what of it comes after its moment was mixed, it held back
    // while it handed nothing (the stage's thread only).
    std::array<bool, 4> catchingUp_ {};
    const AudioStagingArea::Writer writePiece_ {
        [this](int type, const char* data, int length, const SoundFormat& format) {
            writePiece(type, data, length, format);
        }};
    // Frame 0 of the mix's timeline, on the steady clock in milliseconds: a
    // while before the stage began, so that no sound handed to it lies
    // before (a block's first sample was taken well before it came).
    const double originMs_ = steadyMs() - kTimelineLeadMs;
    std::mutex reportMutex_;
    double lastDropReportMs_ = -kDropReportMs; // under reportMutex_
    std::map<int, std::int64_t> droppedToTell_, holesToTell_, overlapToTell_, skippedToTell_; // likewise
    std::map<int, std::int64_t> heldBackToTell_; // likewise
    // Last, so that it starts once everything above is made.
    std::thread thread_;
};

AudioHandle::Impl::Impl()
    : thread_(&Impl::run, this)
{
}

void AudioHandle::Impl::run()
{
    setThreadName("mixer-stage");
    mixer_->IO_Close();
    std::this_thread::sleep_for(kOpenDelay);
    mixer_->setCallback(this);
    mixer_->setUserValue(0);
    mixer_->setTimelineOrigin(originMs_);
    mixer_->IO_Open(kMixFormat, kMixBlockBytes);
    queue_.run();
    mixer_->IO_Close();
}

AudioHandle::Impl::~Impl()
{
    // The queue runs dry and the thread closes the mixer and ends; a wait
    // for an idle source would hold it.
    boost::asio::post(queue_, [this] {
        for (auto& timer : idleFlush_)
            if (timer)
                timer->cancel();
    });
    work_.reset();
    thread_.join();
}

void AudioHandle::Impl::setRecorder(const boost::weak_ptr<Record>& recorder)
{
    std::lock_guard lock(recorderMutex_);
    recorder_ = recorder;
}

void AudioHandle::Impl::post(boost::shared_ptr<AudioData> block)
{
    // Stamped on the source's own thread, as it hands the block.
    const double arrivalMs = steadyMs();
    boost::asio::post(queue_, [this, block, arrivalMs] {
        if (block)
            stageBlock(*block, arrivalMs);
    });
}

// Each source's sound goes into the mixer with its place on the mix's
// timeline, so that the mixer mixes the sound of one moment from every
// source, whatever the pace at which each hands it on, and the recorder
// learns when the mixed sound was taken.
void AudioHandle::Impl::stageBlock(const AudioData& block, double arrivalMs)
{
    const int type = block.sourceType;
    if (type < 0 || type >= int(areas_.size()))
        return;
    const QByteArray& bytes = block.pcm.data();
    const SoundFormat format {block.channels, block.bitsPerSample, block.sampleRate};
    const int frameBytes = format.channels * format.bits / 8;
    if (frameBytes <= 0 || format.rate <= 0)
        return;
    if (block.afterStall)
        catchingUp_[std::size_t(type)] = true;
    SourceTiming& timing = timing_[std::size_t(type)];
    const double takenMs = double(block.captureTime) / 1e4;
    const bool told = block.captureTime >= 0 && takenMs <= arrivalMs && arrivalMs - takenMs < kLongestToldAgeMs;
    if (!timing.clock || !(timing.format == format) || timing.told != told) {
        // Another format, or another way of timing (another microphone
        // took over): the sound before goes at its place in its format, to
        // its last frame, and the count starts again.
        if (timing.clock) {
            countIn(type, timing.resampler->drain(), timing.lastMs, false);
            areas_[std::size_t(type)].flush(writePiece_);
        }
        timing.follower = std::make_unique<ClockFollower>(format.rate);
        timing.resampler = std::make_unique<DriftResampler>(format.channels, format.rate);
        timing.clock = std::make_unique<SoundClock>(format.rate);
        timing.format = format;
        timing.told = told;
        timing.opens = timing.driftTold = false;
        timing.written = timing.staged = 0;
        timing.waiting.clear();
    }
    const std::int64_t samples = bytes.size() / frameBytes;
    // A capture source tells the latest moment its block can have been
    // taken: when it read the block, less the sound read with and after it.
    // Like an arrival, that is never early and now and then late (a busy
    // machine), so it is counted from the same way, only closer to the
    // sound.
    // A capture opened anew (the microphone's test, another microphone of
    // the same format) starts where it was taken: counted on from the one
    // before, its sound would lie early by the time no capture ran, for as
    // long as it runs.
    if (block.opensCapture) {
        // The sound before ends here, to its last frame: none of it goes
        // with the new capture's.
        countIn(type, timing.resampler->drain(), timing.lastMs, false);
    }
    const double lastMs = told ? takenMs + double(samples) * 1000.0 / format.rate : arrivalMs;
    const double ratio = timing.follower->blockCame(lastMs, samples, block.opensCapture);
    countIn(type, timing.resampler->process(bytes, ratio), lastMs, block.opensCapture);
    tellDrift(type);
    if (areas_[std::size_t(type)].staged() > 0)
        flushWhenIdle(type);
    reportDropped();
}

void AudioHandle::Impl::countIn(int type, const QByteArray& resampled, double lastMs, bool opens)
{
    SourceTiming& timing = timing_[std::size_t(type)];
    const int frameBytes = timing.format.channels * timing.format.bits / 8;
    const std::int64_t frames = resampled.size() / frameBytes;
    timing.opens = timing.opens || opens;
    timing.lastMs = lastMs;
    if (frames > 0) {
        const double heldMs = timing.resampler->latency() * 1000.0 / timing.format.rate;
        timing.clock->blockArrived(lastMs - heldMs, frames, timing.opens);
        timing.opens = false;
        timing.waiting.push_back(resampled);
    }
    placeWaiting(type);
}

void AudioHandle::Impl::placeWaiting(int type)
{
    SourceTiming& timing = timing_[std::size_t(type)];
    AudioStagingArea& area = areas_[std::size_t(type)];
    const int frameBytes = timing.format.channels * timing.format.bits / 8;
    // What has its place goes on; a block that came so late that it may
    // follow a time without sound waits until that is known.
    while (!timing.waiting.empty()) {
        const QByteArray& next = timing.waiting.front();
        const std::int64_t n = next.size() / frameBytes;
        if (timing.staged + n > timing.clock->placed())
            break;
        // A piece goes at the place of its first sound: sound that does not
        // go on from what is staged (a microphone back after a time without
        // sound) starts a piece of its own; with the sound before it, it
        // would go seconds early, and be left out or heard out of place.
        if (!goesOn(*timing.clock, timing.staged, timing.format.rate))
            area.flush(writePiece_);
        area.stage(type, timing.format, next.constData(), int(next.size()), writePiece_);
        timing.staged += n;
        timing.waiting.pop_front();
    }
}

void AudioHandle::Impl::tellDrift(int type)
{
    SourceTiming& timing = timing_[std::size_t(type)];
    const std::optional<double> ppm = timing.follower->driftPpm();
    if (timing.driftTold || !ppm || timing.follower->measuredOverMs() < kDriftToldAfterMs)
        return;
    timing.driftTold = true;
    if (std::abs(*ppm) >= kLeastToldDriftPpm)
        OV_LOG(ov::logger::kNotice, kMixLogSource, __LINE__,
            "the " << sourceName(type) << " runs " << std::llround(std::abs(*ppm)) << " ppm "
                   << (*ppm < 0 ? "slow" : "fast") << " against the computer's clock; its sound is resampled to keep pace");
}

void AudioHandle::Impl::writePiece(int type, const char* data, int length, const SoundFormat& format)
{
    SourceTiming& timing = timing_[std::size_t(type)];
    const int frameBytes = std::max(format.channels * format.bits / 8, 1);
    const double pieceMs = timing.clock->timeOf(timing.written);
    const auto frame = std::int64_t(std::llround((pieceMs - originMs_) * kMixFormat.rate / 1000.0));
    timing.written += length / frameBytes;
    if (!catchingUp_[std::size_t(type)]) {
        mixer_->IO_Write(type, data, length, &format, frame);
        return;
    }
    {
        std::lock_guard lock(reportMutex_);
        collectCounts();
    }
    mixer_->IO_Write(type, data, length, &format, frame);
    std::lock_guard lock(reportMutex_);
    std::map<int, std::int64_t> dropped = mixer_->queue().takeDropped();
    const auto own = dropped.find(type);
    if (own == dropped.end() || own->second <= 0) {
        catchingUp_[std::size_t(type)] = false;
    } else {
        heldBackToTell_[type] += own->second;
        dropped.erase(own);
    }
    for (const auto& [other, bytes] : dropped)
        droppedToTell_[other] += bytes;
}

void AudioHandle::Impl::flushWhenIdle(int type)
{
    std::unique_ptr<boost::asio::steady_timer>& timer = idleFlush_[std::size_t(type)];
    if (!timer)
        timer = std::make_unique<boost::asio::steady_timer>(queue_);
    // A new time cancels the wait before it.
    timer->expires_after(kIdleFlush);
    timer->async_wait([this, type](const boost::system::error_code& error) {
        if (error)
            return;
        areas_[std::size_t(type)].flush(writePiece_);
        reportDropped();
    });
}

void AudioHandle::Impl::collectCounts()
{
    for (const auto& [type, bytes] : mixer_->queue().takeDropped())
        droppedToTell_[type] += bytes;
    for (const auto& [type, bytes] : mixer_->queue().takeWentOnWithout())
        holesToTell_[type] += bytes;
    for (const auto& [type, bytes] : mixer_->queue().takeOverlapped())
        overlapToTell_[type] += bytes;
    for (const auto& [type, bytes] : mixer_->takeSkipped())
        skippedToTell_[type] += bytes;
}

void AudioHandle::Impl::reportDropped()
{
    std::lock_guard lock(reportMutex_);
    collectCounts();
    const double now = steadyMs();
    if (now - lastDropReportMs_ < kDropReportMs
        || (droppedToTell_.empty() && holesToTell_.empty() && overlapToTell_.empty() && skippedToTell_.empty()
            && heldBackToTell_.empty()))
        return;
    lastDropReportMs_ = now;
    constexpr double kBytesPerMs = kMixFormat.rate / 1000.0 * kMixFormat.channels * kMixFormat.bits / 8;
    for (const auto& [type, bytes] : holesToTell_)
        if (bytes >= kBytesPerMs)
            OV_LOG(ov::logger::kWarning, kMixLogSource, __LINE__,
                "the mixer went on without the " << sourceName(type) << " for "
                                                 << std::llround(double(bytes) / kBytesPerMs)
                                                 << " ms: its sound did not come in time");
    for (const auto& [type, bytes] : droppedToTell_)
        if (bytes >= kBytesPerMs)
            OV_LOG(ov::logger::kWarning, kMixLogSource, __LINE__,
                "the mixer left out " << std::llround(double(bytes) / kBytesPerMs) << " ms of the "
                                      << sourceName(type) << ": it came after its moment was mixed");
    // Sound a source handed only once it came back from a stall is its
    // own delay, not the mixer's.
    for (const auto& [type, bytes] : heldBackToTell_)
        if (bytes >= kBytesPerMs)
            OV_LOG(ov::logger::kNotice, kMixLogSource, __LINE__,
                "the " << sourceName(type) << " handed " << std::llround(double(bytes) / kBytesPerMs)
                       << " ms it had held back after its moment was mixed");
    for (const auto& [type, bytes] : overlapToTell_)
        if (bytes >= kBytesPerMs)
            OV_LOG(ov::logger::kNotice, kMixLogSource, __LINE__,
                "the mixer left out " << std::llround(double(bytes) / kBytesPerMs) << " ms of the "
                                      << sourceName(type) << " over its own sound of the same moment");
    for (const auto& [type, bytes] : skippedToTell_)
        if (bytes >= kBytesPerMs)
            OV_LOG(ov::logger::kWarning, kMixLogSource, __LINE__,
                "silence stands in for " << std::llround(double(bytes) / kBytesPerMs) << " ms of the "
                                         << sourceName(type) << ": its sound went on later than it left off");
    holesToTell_.clear();
    droppedToTell_.clear();
    heldBackToTell_.clear();
    overlapToTell_.clear();
    skippedToTell_.clear();
}

void AudioHandle::Impl::onMixed(const char* data, int length, int, std::int64_t frame)
{
    reportDropped();
    length = std::min(length, kLongestMix);
    boost::shared_ptr<Record> recorder;
    {
        std::lock_guard lock(recorderMutex_);
        recorder = recorder_.lock();
    }
    if (!recorder)
        return;
    // A recording that stopped still takes the sound taken before its stop.
    if ((recorder->is_recording() && !recorder->is_record_pause()) || recorder->is_record_finishing()
        || recorder->is_rtmp_pusing()) {
        const double takenMs = originMs_ + double(frame) * 1000.0 / kMixFormat.rate;
        recorder->add_audio_data(const_cast<char*>(data), length, std::llround(takenMs * 1e4));
    }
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
