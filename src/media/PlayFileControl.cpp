#include "src/media/PlayFileControl.h"

#include "src/base/AudioData.h"
#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"
#include "platform/basekit/AppPaths.h"
#include "src/capture/CSampleGrabberCB.h"
#include "src/base/CaptureClock.h"
#include "platform/dshow/ComInit.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/IBaseFilter.h"
#include "platform/dshow/ICreateDevEnum.h"
#include "platform/tracewell/Logger.h"
#include "platform/dshow/MediaTypes.h"
#include "src/media/ClipSoundQueue.h"
#include "src/media/FileClock.h"
#include "src/media/PlayFileRules.h"
#include "src/media/PulseRendererDevices.h"
#include "src/media/SceneSoundPlayer.h"
#include "src/media/VlcLog.h"
#include "platform/pulse/PulseDeviceProvider.h"
#include "platform/pulse/PulseSoundStream.h"
#include "platform/basekit/TextCodec.h"
#include "src/base/WideText.h"
#include "platform/threads/AutoResetEvent.h"
#include "platform/threads/ThreadName.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <vlc/vlc.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

constexpr auto kWait = std::chrono::milliseconds(1000);
// A thumbnail's player may take long to start and show a picture on a busy
// machine; the wait ends as soon as the picture comes, and it runs on the
// control thread, never the caller's.
constexpr auto kThumbnailWait = std::chrono::milliseconds(20000);
// The sound handed to the data callback: the mixer's own format.
constexpr int kCallbackSoundRate = 32000;
constexpr int kCallbackSoundChannels = 2;

// The outside audio tone filter and its private control interface.
constexpr GUID CLSID_AudioToneFilter {0x08AF6540, 0x4F21, 0x11CF, {0xAA, 0xCB, 0x00, 0x20, 0xAF, 0x0B, 0x99, 0xA4}};
constexpr IID IID_IAudioToneControl {0x0D9218FC, 0xFA62, 0x4243, {0xA5, 0xB3, 0xE9, 0x96, 0x7E, 0x39, 0x2E, 0x91}};

class IAudioToneControl : public IUnknown {
public:
    virtual HRESULT GetTone(int* tone) = 0;
    virtual HRESULT SetTone(int tone) = 0;

protected:
    ~IAudioToneControl() = default;
};

// LibVLC's synchronous parse: the replacement calls only start a parse
// that reports later.
void parseMedia(libvlc_media_t* media)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    libvlc_media_parse(media);
#pragma GCC diagnostic pop
}

// The first video track's size and picture rate (0 when unknown) as the
// parsed media describes it.
bool mediaVideoSize(libvlc_media_t* media, unsigned& width, unsigned& height, double& rate)
{
    libvlc_media_track_t** tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(media, &tracks);
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (tracks[i]->i_type == libvlc_track_video && tracks[i]->video) {
            width = tracks[i]->video->i_width;
            height = tracks[i]->video->i_height;
            const libvlc_video_track_t& video = *tracks[i]->video;
            rate = video.i_frame_rate_den ? double(video.i_frame_rate_num) / video.i_frame_rate_den : 0;
            found = true;
        }
    }
    if (tracks)
        libvlc_media_tracks_release(tracks, count);
    return found;
}

libvlc_media_t* newMedia(libvlc_instance_t* instance, const std::string& path)
{
    return libvlc_media_new_path(instance, path.c_str());
}

// A path that names no readable file cannot be played; LibVLC itself makes a
// media for any path and only fails later, silently.
bool readableFile(const std::string& path)
{
    struct stat st { };
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void showMissingFileBox()
{
    static const char kText[] = "文件不存在或已经被修改，请检查原文件目录，或者删除重新添加";
    OV_LOG(ov::logger::kFailure, "src\\playfilecontrol", 38, kText);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8("错误提示"), QString::fromUtf8(kText), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    box.setWindowModality(Qt::ApplicationModal);
    box.raise();
    box.activateWindow();
    box.exec();
}

} // namespace

// Stays inside the library; only the facade is exported.
class __attribute__((visibility("hidden"))) PlayFileControl::Impl : public QWidget {
public:
    Impl();
    ~Impl() override;

    bool playVideoFile(const std::wstring& path, const std::wstring& device);
    void playAudioFile(const std::wstring& path);
    void startPlay();
    void pausePlay();
    void stopPlay();
    int getDuration();
    int getCurrentPosition();
    bool setCurrentPosition(int seconds);
    int getMediaFileTime(const std::wstring& path);
    bool setCurrentTrackIndex(int index);
    bool setSoundLevel(int level);
    bool setSceneSoundLevel(int level);
    void prepareSceneAudio(const std::vector<std::wstring>& paths);
    void playSceneAudio(const std::wstring& path, const std::wstring& device);
    void stopPlaySceneAudio();
    long enumAudioRendererDevice(std::vector<DeviceMsg>& devices);
    void getVideoFileImage(const std::wstring& path, eThumbnailSource target);
    static void setAudioTone(int tone);

    void setEventCallback(const Callback& callback)
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        eventCallback_ = callback;
    }
    void setImageCallback(const Callback& callback)
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        imageCallback_ = callback;
    }
    void setDataCallback(const boost::weak_ptr<SourceDataCallBack>& callback)
    {
        dataCallback_ = callback;
        sink_.setDataCallback(callback);
    }
    void setSoundToDataCallback(bool on) { soundToCallback_ = on; }
    // The rate the user chose; each file is thinned to it as far as needed.
    void setFrameRate(int fps)
    {
        chosenRate_ = fps;
        sink_.setFrameRate(fps);
    }
    void setDataType(int type)
    {
        sourceType_ = type;
        sink_.setSourceType(type);
    }

    boost::weak_ptr<SourceDataCallBack> dataCallback_;
    std::vector<QString> tracks_;
    std::wstring lastPath_;
    CSampleGrabberCB sink_;
    PlayState state_ = eStopped;
    QSize outSize_ {0, 0};
    int outValue_ = 0;
    int volume_ = 100;
    int sceneVolume_ = 100;

private:
    // The pixels LibVLC decodes into, kept for the object's life.
    struct FrameBlock {
        std::unique_ptr<std::uint8_t[]> pixels;
        std::mutex mutex;
        CSampleGrabberCB* sink = nullptr;
        std::size_t size = 0;
    };

    static void* lockFrame(void* opaque, void** planes);
    static void unlockFrame(void* opaque, void* picture, void* const* planes);
    static void displayFrame(void* opaque, void* picture);
    static void onEndReached(const libvlc_event_t* event, void* opaque);
    static void onPlaying(const libvlc_event_t* event, void* opaque);
    static void playSound(void* opaque, const void* samples, unsigned count, std::int64_t pts);
    static void queueSound(void* opaque, const void* samples, unsigned count, std::int64_t pts);
    static void pauseSound(void* opaque, std::int64_t at);
    static void resumeSound(void* opaque, std::int64_t at);
    static void flushSound(void* opaque, std::int64_t at);
    static void soundVolume(void* opaque, float volume, bool mute);
    ov::pulse::PulseSoundStream& clipOutput();

    void chooseOutputDevice(libvlc_media_player_t* player, const std::wstring& device);
    void releasePlayer();
    void makeThumbnail(const std::wstring& path, eThumbnailSource target);
    void notify(bool imageTarget, playfile_event event, const boost::any& payload);

    std::mutex callbackMutex_;
    Callback eventCallback_;
    Callback imageCallback_;
    AutoResetEvent playStatusEvent_;

    boost::asio::io_context control_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::thread controlThread_;

    std::atomic<int> sourceType_ {kSourceMediaFile};
    bool soundToCallback_ = false;
    int chosenRate_ = -1; // none chosen: the sink keeps its own
    int frameWidth_ = 0;
    int frameHeight_ = 0;

    libvlc_instance_t* instance_ = nullptr;
    libvlc_media_t* media_ = nullptr;
    libvlc_media_player_t* player_ = nullptr;
    std::unique_ptr<FrameBlock> frames_;
    libvlc_event_manager_t* events_ = nullptr;

    // The file's sound, heard when the player means it to be: the player
    // stamps each block with its moment and our own stream on the sound
    // server plays it then. (Left to itself the player starts its sound
    // up to tens of milliseconds off its pictures and corrects that only
    // slowly.) Open while a file plays; the player calls no sound callback
    // once it is stopped, so the stream closes then.
    ClipSoundQueue clipSound_;
    std::mutex clipOutputMutex_;
    std::unique_ptr<ov::pulse::PulseSoundStream> clipOutput_;

    // Made with the first scene sound: it opens a stream on the sound server.
    std::unique_ptr<SceneSoundPlayer> scene_;
    SceneSoundPlayer& scene();

    CaptureClock clock_;
    // Where each shown picture belongs on the file's own clock; the video
    // thread places pictures, the control calls start it again.
    std::mutex fileClockMutex_;
    FileClock fileClock_;
    double picturePeriod_ = 0;
    // What the log was last told of pictures the player left out, and when
    // (video thread).
    std::int64_t leftOutReported_ = 0;
    std::int64_t leftOutReportedAt_ = 0;
    void reportLeftOut(std::int64_t leftOut, std::int64_t now);
    // What the log was last told of the clip's sound left out, and when
    // (the player's sound thread).
    std::int64_t skippedReported_ = 0;
    std::optional<std::chrono::steady_clock::time_point> skippedReportedAt_;
    // `atOnce`: the player stopped, nothing more comes to report it later.
    void reportSkippedSound(bool atOnce = false);
    // `paused`: the player stays paused (a seek while paused), and what it
    // shows meanwhile is its still picture.
    void restartFileClock(bool paused = false)
    {
        std::lock_guard<std::mutex> lock(fileClockMutex_);
        fileClock_.restart(picturePeriod_);
        if (paused)
            fileClock_.pause();
    }
};

PlayFileControl::Impl::Impl()
    : QWidget(nullptr)
    , work_(boost::asio::make_work_guard(control_))
{
    sink_.setSourceType(sourceType_);
    controlThread_ = std::thread([this] {
        setThreadName("media-control");
        control_.run();
    });
}

PlayFileControl::Impl::~Impl()
{
    work_.reset();
    control_.stop();
    if (controlThread_.joinable())
        controlThread_.join();
    releasePlayer();
    state_ = eStopped;
    if (instance_)
        libvlc_release(instance_);
    frames_.reset();
    scene_.reset();
}

void* PlayFileControl::Impl::lockFrame(void* opaque, void** planes)
{
    auto* self = static_cast<Impl*>(opaque);
    self->frames_->mutex.lock();
    planes[0] = self->frames_->pixels.get();
    return nullptr;
}

void PlayFileControl::Impl::unlockFrame(void* opaque, void*, void* const*)
{
    static_cast<Impl*>(opaque)->frames_->mutex.unlock();
}

// The picture is handed on when the player shows it, not when it readied
// it: the player readies each picture some milliseconds ahead (as long as
// readying took it lately), and the sound it plays is heard with the
// picture shown.
void PlayFileControl::Impl::displayFrame(void* opaque, void*)
{
    auto* self = static_cast<Impl*>(opaque);
    std::lock_guard<std::mutex> pixels(self->frames_->mutex);
    // The picture's time on the file's clock, not the moment the player got
    // round to it: the frame sink thins by it and the recorder places it so.
    std::int64_t at = 0;
    std::int64_t leftOut = 0;
    const std::int64_t now = self->clock_.now100ns();
    {
        std::lock_guard<std::mutex> lock(self->fileClockMutex_);
        at = self->fileClock_.place(now);
        leftOut = self->fileClock_.leftOut();
    }
    self->reportLeftOut(leftOut, now);
    self->frames_->sink->BufferCB(double(at), self->frames_->pixels.get(),
        static_cast<long>(self->frameWidth_) * self->frameHeight_ * 4);
}

// A player on a busy machine leaves out pictures it could not show in
// time; the log says so (at most every few seconds), so that a recording
// with fewer of the clip's pictures is explained.
void PlayFileControl::Impl::reportLeftOut(std::int64_t leftOut, std::int64_t now)
{
    constexpr std::int64_t kEvery = 50000000; // 5 s in 100-ns units
    if (leftOut <= leftOutReported_ || (leftOutReportedAt_ != 0 && now - leftOutReportedAt_ < kEvery))
        return;
    const std::int64_t since = leftOutReportedAt_ != 0 ? now - leftOutReportedAt_ : 0;
    OV_LOG(ov::logger::kWarning, "src\\playfilecontrol", __LINE__,
        "the clip's player fell behind (a busy machine): " << (leftOut - leftOutReported_) << " of its pictures left out"
            << (since > 0 ? " in the last " + std::to_string(since / 10000000) + " s" : std::string()));
    leftOutReported_ = leftOut;
    leftOutReportedAt_ = now;
}

void PlayFileControl::Impl::playSound(void* opaque, const void* samples, unsigned count, std::int64_t)
{
    auto* self = static_cast<Impl*>(opaque);
    const boost::shared_ptr<SourceDataCallBack> sink = self->dataCallback_.lock();
    if (!sink || !samples || count == 0)
        return;
    auto block = boost::make_shared<AudioData>();
    block->channels = kCallbackSoundChannels;
    block->bitsPerSample = 16;
    block->sampleRate = kCallbackSoundRate;
    block->sourceType = self->sourceType_;
    block->pcm.setData(static_cast<const char*>(samples), int(count) * kCallbackSoundChannels * 2);
    sink->onAudioSource(block);
}

void PlayFileControl::Impl::queueSound(void* opaque, const void* samples, unsigned count, std::int64_t pts)
{
    auto* self = static_cast<Impl*>(opaque);
    // The player's moments are microseconds on the monotonic clock, as is
    // the steady clock here.
    if (self->clipSound_.push(static_cast<const std::int16_t*>(samples), count, pts))
        self->clipOutput().restart();
    self->reportSkippedSound();
}

// Sound the loudspeaker could not take in time (a busy machine) is left
// out to stay with the pictures; the log says how much, at most every few
// seconds.
void PlayFileControl::Impl::reportSkippedSound(bool atOnce)
{
    constexpr auto kEvery = std::chrono::seconds(5);
    const std::int64_t skipped = clipSound_.skippedFrames();
    const auto now = std::chrono::steady_clock::now();
    if (skipped <= skippedReported_ || (!atOnce && skippedReportedAt_ && now - *skippedReportedAt_ < kEvery))
        return;
    OV_LOG(ov::logger::kWarning, "src\\playfilecontrol", __LINE__,
        "the clip's sound reached the loudspeaker late (a busy machine): "
            << (skipped - skippedReported_) * 1000 / ClipSoundQueue::kRate << " ms of it left out to stay with its pictures");
    skippedReported_ = skipped;
    skippedReportedAt_ = now;
}

void PlayFileControl::Impl::pauseSound(void* opaque, std::int64_t at)
{
    static_cast<Impl*>(opaque)->clipSound_.pause(at);
}

void PlayFileControl::Impl::resumeSound(void* opaque, std::int64_t at)
{
    static_cast<Impl*>(opaque)->clipSound_.resume(at);
}

void PlayFileControl::Impl::flushSound(void* opaque, std::int64_t)
{
    static_cast<Impl*>(opaque)->clipSound_.flush();
}

// The player's own idea of the volume is not used: it starts each file's
// sound at full volume whatever it was told before. The stored level is
// applied to the sound directly instead (playVideoFile, setSoundLevel).
void PlayFileControl::Impl::soundVolume(void*, float, bool) { }

ov::pulse::PulseSoundStream& PlayFileControl::Impl::clipOutput()
{
    std::lock_guard<std::mutex> lock(clipOutputMutex_);
    if (!clipOutput_) {
        ov::pulse::PulseSoundStream::Options options;
        options.name = "Played file";
        // Well ahead of the loudspeaker: a busy machine holds this thread
        // back for tens of milliseconds at a time, and each time the
        // server ran dry the sound that came too late was left out (seconds
        // of a 20-s clip with 40 ms held, beside four busy workers on two
        // processors). Each sample is still heard at its moment; the
        // player hands its sound some hundreds of milliseconds ahead.
        options.aheadMs = 200;
        clipOutput_ = std::make_unique<ov::pulse::PulseSoundStream>(
            [this](std::int16_t* out, std::size_t frames, std::int64_t heardAtUs) {
                return clipSound_.fill(out, frames, heardAtUs);
            },
            options);
    }
    return *clipOutput_;
}

void PlayFileControl::Impl::onEndReached(const libvlc_event_t*, void* opaque)
{
    static_cast<Impl*>(opaque)->notify(false, playfile_end_reached, boost::any(0));
}

void PlayFileControl::Impl::onPlaying(const libvlc_event_t*, void* opaque)
{
    static_cast<Impl*>(opaque)->playStatusEvent_.set();
}

void PlayFileControl::Impl::notify(bool imageTarget, playfile_event event, const boost::any& payload)
{
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(callbackMutex_);
        callback = imageTarget ? imageCallback_ : eventCallback_;
    }
    if (callback)
        callback(event, payload);
}

void PlayFileControl::Impl::releasePlayer()
{
    if (player_) {
        libvlc_media_player_stop(player_);
        libvlc_media_player_release(player_);
        player_ = nullptr;
        events_ = nullptr;
        // The player's threads are over: what they left unsaid is said now.
        reportSkippedSound(true);
    }
    clipSound_.flush();
    std::unique_ptr<ov::pulse::PulseSoundStream> closing;
    {
        std::lock_guard<std::mutex> lock(clipOutputMutex_);
        closing = std::move(clipOutput_);
    }
    if (media_) {
        libvlc_media_release(media_);
        media_ = nullptr;
    }
}

void PlayFileControl::Impl::stopPlay()
{
    releasePlayer();
    state_ = eStopped;
}

void PlayFileControl::Impl::playAudioFile(const std::wstring& path)
{
    tracks_.clear();
    lastPath_ = path;
}

bool PlayFileControl::Impl::playVideoFile(const std::wstring& path, const std::wstring& device)
{
    tracks_.clear();
    lastPath_ = path;
    if (!instance_) {
        instance_ = VlcLog::newInstance({"--video-filter=transform", "--transform-type=vflip"});
    }
    if (!frames_) {
        frames_ = std::make_unique<FrameBlock>();
        frames_->sink = &sink_;
    }
    if (!instance_)
        return false;
    stopPlay();

    const std::string file = PlayFileRules::mediaPath(path);
    media_ = readableFile(file) ? newMedia(instance_, file) : nullptr;
    if (!media_) {
        showMissingFileBox();
        return false;
    }
    player_ = libvlc_media_player_new_from_media(media_);
    if (!player_)
        return false;
    parseMedia(media_);
    libvlc_media_player_set_media(player_, media_);
    events_ = libvlc_media_player_event_manager(player_);
    libvlc_event_attach(events_, libvlc_MediaPlayerEndReached, &Impl::onEndReached, this);

    // The player knows no size before its video output exists; the parsed
    // media's video track gives it.
    unsigned width = 0;
    unsigned height = 0;
    double rate = 0;
    if (!mediaVideoSize(media_, width, height, rate) || width == 0 || height == 0 || width > 16384
        || height > 16384)
        return false;
    if (chosenRate_ >= 0)
        sink_.setFrameRate(PlayFileRules::sinkRate(chosenRate_, rate));
    picturePeriod_ = rate > 0 ? 10000000.0 / rate : 0;
    restartFileClock();

    libvlc_video_set_callbacks(player_, &Impl::lockFrame, &Impl::unlockFrame, &Impl::displayFrame, this);
    const std::size_t bytes = std::size_t(width) * height * 4;
    if (frames_->size < bytes) {
        frames_->pixels = std::make_unique<std::uint8_t[]>(bytes);
        frames_->size = bytes;
    }
    libvlc_video_set_format(player_, "RV32", width, height, width * 4);
    if (soundToCallback_) {
        libvlc_audio_set_callbacks(player_, &Impl::playSound, nullptr, nullptr, nullptr, nullptr, this);
        libvlc_audio_set_format(player_, "S16N", kCallbackSoundRate, kCallbackSoundChannels);
    } else {
        clipSound_.flush();
        clipSound_.setVolume(float(volume_) / 100.0f, false);
        libvlc_audio_set_callbacks(player_, &Impl::queueSound, &Impl::pauseSound, &Impl::resumeSound,
            &Impl::flushSound, nullptr, this);
        libvlc_audio_set_volume_callback(player_, &Impl::soundVolume);
        libvlc_audio_set_format(player_, "S16N", ClipSoundQueue::kRate, ClipSoundQueue::kChannels);
    }
    frameWidth_ = static_cast<int>(width);
    frameHeight_ = static_cast<int>(height);
    sink_.setFrameSize(frameWidth_, frameHeight_);
    sink_.setPreviousSampleTime(0);
    chooseOutputDevice(player_, device);

    playStatusEvent_.reset();
    libvlc_event_attach(events_, libvlc_MediaPlayerPlaying, &Impl::onPlaying, this);
    libvlc_audio_set_volume(player_, volume_);
    if (libvlc_media_player_play(player_) != 0) {
        libvlc_event_detach(events_, libvlc_MediaPlayerPlaying, &Impl::onPlaying, this);
        return false;
    }
    playStatusEvent_.waitFor(kWait);
    libvlc_event_detach(events_, libvlc_MediaPlayerPlaying, &Impl::onPlaying, this);
    state_ = ePlaying;

    if (libvlc_track_description_t* list = libvlc_audio_get_track_description(player_)) {
        int counter = 1;
        for (auto* entry = list; entry; entry = entry->p_next) {
            if (entry->i_id != -1)
                tracks_.push_back(PlayFileRules::trackName(counter++, entry->i_id));
        }
        libvlc_track_description_list_release(list);
    }
    return true;
}

void PlayFileControl::Impl::chooseOutputDevice(libvlc_media_player_t*, const std::wstring& device)
{
    if (soundToCallback_)
        return;
    // Each file starts on the default output unless a device is named.
    clipOutput().setOutput(PlayFileRules::wantedOutputDevice(device).value_or(std::string()));
}

void PlayFileControl::Impl::startPlay()
{
    if (player_ && state_ == ePaused) {
        restartFileClock();
        libvlc_media_player_set_pause(player_, 0);
        state_ = ePlaying;
    }
}

void PlayFileControl::Impl::pausePlay()
{
    if (player_ && state_ == ePlaying) {
        {
            std::lock_guard<std::mutex> lock(fileClockMutex_);
            fileClock_.pause();
        }
        libvlc_media_player_set_pause(player_, 1);
        state_ = ePaused;
    }
}

int PlayFileControl::Impl::getDuration()
{
    if (!media_)
        return 0;
    parseMedia(media_);
    return PlayFileRules::wholeSeconds(libvlc_media_get_duration(media_));
}

int PlayFileControl::Impl::getCurrentPosition()
{
    if (!player_)
        return 0;
    return PlayFileRules::positionSeconds(
        libvlc_media_player_get_position(player_), libvlc_media_player_get_length(player_));
}

bool PlayFileControl::Impl::setCurrentPosition(int seconds)
{
    if (!player_)
        return false;
    const auto fraction = PlayFileRules::seekFraction(seconds, libvlc_media_player_get_length(player_));
    if (!fraction)
        return false;
    restartFileClock(state_ == ePaused);
    libvlc_media_player_set_position(player_, *fraction);
    sink_.setPreviousSampleTime(0);
    return true;
}

int PlayFileControl::Impl::getMediaFileTime(const std::wstring& path)
{
    libvlc_instance_t* probe = VlcLog::newInstance({});
    if (!probe)
        return 0;
    int seconds = 0;
    if (libvlc_media_t* media = newMedia(probe, PlayFileRules::mediaPath(path))) {
        parseMedia(media);
        seconds = PlayFileRules::wholeSeconds(libvlc_media_get_duration(media));
        libvlc_media_release(media);
    }
    libvlc_release(probe);
    return seconds;
}

bool PlayFileControl::Impl::setCurrentTrackIndex(int index)
{
    if (!player_)
        return false;
    return libvlc_audio_set_track(player_, index) == 0;
}

bool PlayFileControl::Impl::setSoundLevel(int level)
{
    level = PlayFileRules::clampVolume(level);
    if (level == volume_)
        return true;
    volume_ = level;
    if (!player_)
        return false;
    libvlc_audio_set_volume(player_, level);
    if (!soundToCallback_)
        clipSound_.setVolume(float(level) / 100.0f, false);
    return true;
}

SceneSoundPlayer& PlayFileControl::Impl::scene()
{
    if (!scene_) {
        scene_ = std::make_unique<SceneSoundPlayer>();
        scene_->setLevel(sceneVolume_);
    }
    return *scene_;
}

bool PlayFileControl::Impl::setSceneSoundLevel(int level)
{
    level = PlayFileRules::clampVolume(level);
    if (level == sceneVolume_)
        return true;
    sceneVolume_ = level;
    if (!scene_)
        return false;
    scene_->setLevel(level);
    return true;
}

void PlayFileControl::Impl::prepareSceneAudio(const std::vector<std::wstring>& paths)
{
    std::vector<std::string> files;
    for (const std::wstring& path : paths)
        files.push_back(PlayFileRules::mediaPath(path));
    scene().prepare(files);
}

void PlayFileControl::Impl::playSceneAudio(const std::wstring& path, const std::wstring& device)
{
    // Decoding and the stop of the sound before happen off this thread:
    // a quick key sounds at once.
    const std::string file = PlayFileRules::mediaPath(path);
    if (!readableFile(file)) {
        stopPlaySceneAudio();
        showMissingFileBox();
        return;
    }
    scene().play(file, PlayFileRules::wantedOutputDevice(device).value_or(std::string()));
}

void PlayFileControl::Impl::stopPlaySceneAudio()
{
    if (scene_)
        scene_->stop();
}

long PlayFileControl::Impl::enumAudioRendererDevice(std::vector<DeviceMsg>& devices)
{
    CoInitialize(nullptr);
    PulseRendererDevices::provide();
    ICreateDevEnum* devEnum = nullptr;
    HRESULT hr = CoCreateInstance(
        CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum, reinterpret_cast<void**>(&devEnum));
    if (FAILED(hr) || !devEnum) {
        hr = FAILED(hr) ? hr : E_FAIL;
        OV_LOG(ov::logger::kFailure, "src\\playfilecontrol", 3302, "enum audio capture device failed,hr:" << static_cast<long>(hr));
        return hr;
    }
    IEnumMoniker* monikers = nullptr;
    hr = devEnum->CreateClassEnumerator(CLSID_AudioRendererCategory, &monikers, 0);
    devEnum->Release();
    if (hr != S_OK || !monikers) {
        if (hr == S_OK)
            hr = E_FAIL;
        OV_LOG(ov::logger::kFailure, "src\\playfilecontrol", 3310, "create class enumerator failed,hr:" << static_cast<long>(hr));
        if (monikers)
            monikers->Release();
        return hr;
    }
    IMoniker* moniker = nullptr;
    while (monikers->Next(1, &moniker, nullptr) == S_OK) {
        IPropertyBag* bag = nullptr;
        std::u16string friendly;
        if (SUCCEEDED(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, reinterpret_cast<void**>(&bag)))
            && bag) {
            if (SUCCEEDED(bag->Read(u"FriendlyName", &friendly))) {
                std::u16string display;
                if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &display)))
                    display.clear();
                if (display.find(u"DirectSound") != std::u16string::npos
                    || display.rfind(ov::pulse::kPulseDisplayPrefix, 0) == 0) {
                    if (friendly == u"Default DirectSound Device")
                        friendly = u"默认设备";
                    devices.push_back(DeviceMsg {wideFromUtf16(friendly), wideFromUtf16(display)});
                }
            }
            bag->Release();
        }
        moniker->Release();
    }
    monikers->Release();
    return 0;
}

void PlayFileControl::Impl::setAudioTone(int tone)
{
    CoInitialize(nullptr);
    IBaseFilter* filter = nullptr;
    if (FAILED(CoCreateInstance(
            CLSID_AudioToneFilter, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(&filter)))
        || !filter)
        return;
    IAudioToneControl* control = nullptr;
    if (SUCCEEDED(filter->QueryInterface(IID_IAudioToneControl, reinterpret_cast<void**>(&control))) && control) {
        control->SetTone(tone);
        control->Release();
    }
    filter->Release();
}

void PlayFileControl::Impl::getVideoFileImage(const std::wstring& path, eThumbnailSource target)
{
    boost::asio::post(control_, [this, path, target] { makeThumbnail(path, target); });
}

namespace {

// The first picture a thumbnail's player shows, caught in memory as it is
// decoded: the wait ends when it comes, or when the player ends or fails.
struct ThumbnailGrab {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint8_t> pixels;
    // The file's own picture size when its parse tells it: the decoder's
    // buffers may be taller (rounded up for the codec's blocks).
    unsigned wantedWidth = 0;
    unsigned wantedHeight = 0;
    unsigned width = 0;
    unsigned height = 0;
    QImage picture;
    bool over = false; // a picture came, or none will

    static unsigned setup(void** opaque, char* chroma, unsigned* width, unsigned* height, unsigned* pitches,
        unsigned* lines)
    {
        auto* self = static_cast<ThumbnailGrab*>(*opaque);
        if (self->wantedWidth > 0 && self->wantedHeight > 0) {
            *width = self->wantedWidth;
            *height = self->wantedHeight;
        }
        if (*width == 0 || *height == 0 || *width > 16384 || *height > 16384)
            return 0;
        std::memcpy(chroma, "RV32", 4);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->width = *width;
        self->height = *height;
        self->pixels.assign(std::size_t(*width) * *height * 4, 0);
        pitches[0] = *width * 4;
        lines[0] = *height;
        return 1;
    }
    static void* lock(void* opaque, void** planes)
    {
        auto* self = static_cast<ThumbnailGrab*>(opaque);
        planes[0] = self->pixels.data();
        return nullptr;
    }
    static void display(void* opaque, void*)
    {
        auto* self = static_cast<ThumbnailGrab*>(opaque);
        std::lock_guard<std::mutex> lock(self->mutex);
        if (self->picture.isNull())
            self->picture = QImage(self->pixels.data(), int(self->width), int(self->height), int(self->width) * 4,
                QImage::Format_RGB32)
                                .copy();
        self->over = true;
        self->changed.notify_all();
    }
    static void onOver(const libvlc_event_t*, void* opaque)
    {
        auto* self = static_cast<ThumbnailGrab*>(opaque);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->over = true;
        self->changed.notify_all();
    }
};

// LibVLC reads the start time as seconds with a point, whatever the locale.
std::string startTimeOption(std::int64_t ms)
{
    char option[64];
    std::snprintf(option, sizeof option, ":start-time=%lld.%03d", static_cast<long long>(ms / 1000), int(ms % 1000));
    return option;
}

} // namespace

void PlayFileControl::Impl::makeThumbnail(const std::wstring& path, eThumbnailSource target)
{
    libvlc_instance_t* instance = VlcLog::newInstance({"--intf", "dummy", "--no-audio", "--no-video-title-show",
        "--no-stats", "--no-sub-autodetect-file", "--no-disable-screensaver"});
    libvlc_media_t* media = nullptr;
    libvlc_media_player_t* player = nullptr;
    libvlc_event_manager_t* events = nullptr;
    if (instance)
        media = newMedia(instance, PlayFileRules::mediaPath(path));
    if (media) {
        parseMedia(media);
        // The picture a tenth into the file: the player starts there, so its
        // first picture is the one wanted. A recording shows its own first
        // picture: its MP4 fragments need not begin at a key frame, and a
        // start inside one gives pictures without their reference (grey).
        const libvlc_time_t length = libvlc_media_get_duration(media);
        if (length > 0 && target != eThumbnailToImage)
            libvlc_media_add_option(media, startTimeOption(length / 10).c_str());
        player = libvlc_media_player_new_from_media(media);
    }
    if (player)
        events = libvlc_media_player_event_manager(player);
    if (events) {
        ThumbnailGrab grab;
        double rate = 0;
        mediaVideoSize(media, grab.wantedWidth, grab.wantedHeight, rate);
        if (grab.wantedWidth > 0 && grab.wantedHeight > 0 && grab.wantedWidth <= 16384 && grab.wantedHeight <= 16384) {
            grab.width = grab.wantedWidth;
            grab.height = grab.wantedHeight;
            grab.pixels.assign(std::size_t(grab.width) * grab.height * 4, 0);
            libvlc_video_set_format(player, "RV32", grab.width, grab.height, grab.width * 4);
        } else {
            libvlc_video_set_format_callbacks(player, &ThumbnailGrab::setup, nullptr);
        }
        libvlc_video_set_callbacks(player, &ThumbnailGrab::lock, nullptr, &ThumbnailGrab::display, &grab);
        libvlc_event_attach(events, libvlc_MediaPlayerEndReached, &ThumbnailGrab::onOver, &grab);
        libvlc_event_attach(events, libvlc_MediaPlayerEncounteredError, &ThumbnailGrab::onOver, &grab);
        if (libvlc_media_player_play(player) == 0) {
            // The wait ends with the first picture; the bound only stops a
            // player that neither shows one nor ends.
            std::unique_lock<std::mutex> lock(grab.mutex);
            grab.changed.wait_for(lock, kThumbnailWait, [&] { return grab.over; });
        }
        // A file whose parse told no size (a busy machine's parse may end
        // first) was decoded into the decoder's buffers, which may hold rows
        // below the picture: the player tells the picture's own size now.
        unsigned shownWidth = 0, shownHeight = 0;
        if (grab.wantedWidth == 0 && libvlc_video_get_size(player, 0, &shownWidth, &shownHeight) == 0) {
            std::lock_guard<std::mutex> lock(grab.mutex);
            if (shownWidth > 0 && shownHeight > 0 && !grab.picture.isNull()
                && (int(shownWidth) < grab.picture.width() || int(shownHeight) < grab.picture.height()))
                grab.picture = grab.picture.copy(
                    0, 0, std::min(int(shownWidth), grab.picture.width()), std::min(int(shownHeight), grab.picture.height()));
        }
        libvlc_media_player_stop(player);
        libvlc_event_detach(events, libvlc_MediaPlayerEndReached, &ThumbnailGrab::onOver, &grab);
        libvlc_event_detach(events, libvlc_MediaPlayerEncounteredError, &ThumbnailGrab::onOver, &grab);

        auto record = boost::make_shared<imageCallback>();
        {
            std::lock_guard<std::mutex> lock(grab.mutex);
            record->image = grab.picture;
        }
        if (!record->image.isNull()) {
            record->path = path;
            if (target == eThumbnailToEvent || target == eThumbnailToImage)
                notify(target == eThumbnailToImage, playfile_thumbnail_ready, boost::any(record));
        }
    }
    if (player)
        libvlc_media_player_release(player);
    if (media)
        libvlc_media_release(media);
    if (instance)
        libvlc_release(instance);
}

// ---- facade ----

PlayFileControl::PlayFileControl() = default;
PlayFileControl::PlayFileControl(const PlayFileControl& other) = default;
PlayFileControl& PlayFileControl::operator=(const PlayFileControl& other) = default;
PlayFileControl::~PlayFileControl() = default;

void PlayFileControl::start()
{
    impl_.reset();
    impl_ = boost::make_shared<Impl>();
}

bool PlayFileControl::playVideoFile(const std::wstring& path, HWND, const RECT&, std::wstring device)
{
    return impl_->playVideoFile(path, device);
}

void PlayFileControl::playVideoFile(const std::wstring& path)
{
    impl_->playVideoFile(path, std::wstring());
}
void PlayFileControl::setSoundToDataCallback(bool on)
{
    impl_->setSoundToDataCallback(on);
}
void PlayFileControl::playAudioFile(const std::wstring& path)
{
    impl_->playAudioFile(path);
}
void PlayFileControl::startPlay()
{
    impl_->startPlay();
}
void PlayFileControl::pausePlay()
{
    impl_->pausePlay();
}
void PlayFileControl::stopPlay()
{
    impl_->stopPlay();
}
PlayFileControl::PlayState PlayFileControl::playState()
{
    return impl_->state_;
}
int PlayFileControl::getDuration()
{
    return impl_->getDuration();
}
int PlayFileControl::getCurrentPosition()
{
    return impl_->getCurrentPosition();
}
bool PlayFileControl::setCurrentPosition(int seconds)
{
    return impl_->setCurrentPosition(seconds);
}
int PlayFileControl::getMediaFileTime(const std::wstring& path)
{
    return impl_->getMediaFileTime(path);
}
const std::vector<QString>& PlayFileControl::getCurrentTracks()
{
    return impl_->tracks_;
}
bool PlayFileControl::setCurrentTrackIndex(int index)
{
    return impl_->setCurrentTrackIndex(index);
}
int PlayFileControl::getCurrentTrackIndex()
{
    return 0;
}
void PlayFileControl::SetAudioChannel(AudioChannel)
{
}
PlayFileControl::AudioChannel PlayFileControl::GetAudioChannel()
{
    return eChannelStereo;
}
void PlayFileControl::SetAudioTone(int tone)
{
    Impl::setAudioTone(tone);
}
bool PlayFileControl::setSoundLevel(int level)
{
    return impl_->setSoundLevel(level);
}
int PlayFileControl::getSoundLevel()
{
    return impl_->volume_;
}
bool PlayFileControl::setSceneSoundLevel(int level)
{
    return impl_->setSceneSoundLevel(level);
}
int PlayFileControl::getSceneSoundLevel()
{
    return impl_->sceneVolume_;
}

void PlayFileControl::prepareSceneAudio(const std::vector<std::wstring>& paths)
{
    impl_->prepareSceneAudio(paths);
}

void PlayFileControl::playSceneAudio(const std::wstring& path, std::wstring device)
{
    impl_->playSceneAudio(path, device);
}

void PlayFileControl::stopPlaySceneAudio()
{
    impl_->stopPlaySceneAudio();
}
void PlayFileControl::showLyric(bool)
{
}
void PlayFileControl::setFrameRate(int fps)
{
    impl_->setFrameRate(fps);
}
void PlayFileControl::setDataType(int type)
{
    impl_->setDataType(type);
}
void PlayFileControl::setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback)
{
    impl_->setDataCallback(callback);
}
void PlayFileControl::setEventCallback(Callback& callback)
{
    impl_->setEventCallback(callback);
}
void PlayFileControl::setImageCallback(Callback& callback)
{
    impl_->setImageCallback(callback);
}

void PlayFileControl::getOutMsg(QSize& size, int& value)
{
    size = impl_->outSize_;
    value = impl_->outValue_;
}

long PlayFileControl::EnumAudioRendererDevice(std::vector<DeviceMsg>& devices)
{
    return impl_->enumAudioRendererDevice(devices);
}

void PlayFileControl::GetVideoFileImage(std::wstring path, eThumbnailSource target)
{
    impl_->getVideoFileImage(path, target);
}
