#include "src/recorder/RecordImpl.h"

#include "src/recorder/PictureGapPlan.h"

#include "src/recorder/CComBuf.h"
#include "src/recorder/EncivoLibrary.h"
#include "filter/FrameDelivery.h"
#include "src/recorder/PushSender.h"
#include "platform/tracewell/Logger.h"
#include "picture/I420Converter.h"
#include "src/recorder/RtmpAddress.h"
#include "src/recorder/audio_frame.h"
#include "src/recorder/rtmp_publisher.h"
#include "src/recorder/video_frame.h"
#include "platform/threads/ThreadName.h"

#include <QPainter>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <utility>

namespace {

constexpr const char* kSource = "src\\record";
// The bars around a picture of another shape: Y 16, U 128, V 127.
constexpr unsigned kFillPixel = 2;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int multipleOf4(int side)
{
    return side / 4 * 4;
}

} // namespace

Record::Impl::Impl()
{
    EncivoLibrary::load();
    work
        = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(io.get_executor());
    thread = std::thread([this] {
        setThreadName("recorder");
        io.run();
        disconnect();
    });
    threadStarted = true;
    connectWork = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
        connectIo.get_executor());
    connectThread = std::thread([this] {
        setThreadName("push-connect");
        connectIo.run();
    });
}

Record::Impl::~Impl()
{
    // Its receiver may be gone by now: nothing is told from here on. The
    // file writer tells through the same receiver, so that this takes no
    // lock of the writer's, which a recorder thread far behind may hold
    // for as long as a write takes.
    {
        std::lock_guard<std::mutex> lock(callbackLock);
        eventCallback.clear();
    }
    if (threadStarted) {
        // A file still waiting for its last sound is finished with what came.
        finishNow();
        threadStarted = false;
        // A push still connecting is given up at once, and quietly; one that
        // sends ends now, its goodbye bounded (PushSender).
        {
            std::lock_guard<std::mutex> lock(connectingLock);
            ++pushStops;
            if (connecting)
                connecting->abort_connect();
            if (liveSender)
                liveSender->finish();
        }
        connectWork.reset();
        connectIo.stop();
        if (connectThread.joinable())
            connectThread.join();
        work.reset();
        io.stop();
        // The recorder thread never waits on the network: its pushes send
        // on their own threads.
        if (thread.joinable())
            thread.join();
        // A connection made as the end came, which the recorder thread did
        // not take over: it is cut, not left open.
        boost::shared_ptr<rtmp_publisher> untaken;
        {
            std::lock_guard<std::mutex> lock(connectingLock);
            untaken.swap(connecting);
        }
        if (untaken) {
            untaken->abort();
            untaken->destroy();
        }
        // The ended pushes' goodbyes end within their bound; none reports
        // to the receiver any more.
        sender.reset();
        retiredSenders.clear();
    }
    {
        std::lock_guard<std::mutex> lock(callbackLock);
        eventCallback.clear();
    }
    // The file writer finishes a running file when it goes, after the
    // receiver's place here.
    flv.set_event_callback({});
    std::lock_guard<std::mutex> lock(encoderLock);
    if (encoder) {
        if (auto destroy = EncivoLibrary::deleteVideoEncoder())
            destroy(encoder);
        encoder = nullptr;
    }
}

void Record::Impl::setEventCallback(EventCallback callback)
{
    // The file writer reports its own events through the same receiver.
    flv.set_event_callback([this](reelsave::record_event event, boost::any payload) {
        EventCallback forward;
        {
            std::lock_guard<std::mutex> lock(callbackLock);
            forward = eventCallback;
        }
        if (forward)
            forward(record_event(int(event)), payload);
    });
    std::lock_guard<std::mutex> lock(callbackLock);
    eventCallback = std::move(callback);
}

void Record::Impl::setRecordFilePath(const std::string& path)
{
    flv.set_record_file_path(path);
}

void Record::Impl::setRtmpUrl(const std::string& address)
{
    std::lock_guard<std::mutex> lock(urlLock);
    url = address;
}

std::string Record::Impl::rtmpUrl()
{
    std::lock_guard<std::mutex> lock(urlLock);
    return url;
}

unsigned Record::Impl::openEncoder(int rate)
{
    std::lock_guard<std::mutex> lock(encoderLock);
    if (!encoder) {
        if (auto create = EncivoLibrary::newVideoEncoder())
            encoder = create();
    }
    if (!encoder)
        return encoderOpens;
    encoderWidth = width;
    encoderHeight = height;
    encoder->open(encoderWidth, encoderHeight, kEncoderThreads, kFrameRate, kKeyMin, kKeyMax, rate);
    return ++encoderOpens;
}

void Record::Impl::closeEncoder()
{
    std::lock_guard<std::mutex> lock(encoderLock);
    if (encoder)
        encoder->close();
}

void Record::Impl::startRecord(const QSize& size)
{
    paused = false;
    if (recording)
        return;
    // The file writer takes one file at a time: one still waiting for its
    // last sound is finished with what came.
    finishNow();
    ++recordingNumber;
    if (!pushing) {
        width = multipleOf4(size.width());
        height = multipleOf4(size.height());
        if (!EncivoLibrary::newVideoEncoder()) {
            OV_LOG(ov::logger::kFailure, kSource, 399, "create encoder function is null!");
            return;
        }
        openEncoder(kRecordRate);
        resetTime = true;
    }
    dropLogged = false;
    droppedPictures = 0;
    fileHandedPictureMs = fileHandedSoundMs = -1;
    fileShiftMs = 0;
    fileCountsFromMs = double(nowNs()) / 1e6;
    fileLag.reset();
    // The file is open and its key frame asked for before any picture
    // counts as the recording's.
    flv.setFlvStatus(true, width, height);
    fileNeedsHeaders = true;
    // The last picture is this recording's own: the ones handed for it
    // come behind this.
    boost::asio::post(io, [this] {
        lastPicture = QImage();
        lastKeptNs = 0;
        lastFilePictureMs = -1;
        latePictures = 0;
    });
    lastHandedNs = nowNs();
    lastTakenNs = lastHandedNs.load();
    recordStartNs = lastHandedNs.load();
    // The waits between sounds are learnt afresh from here (the recorder is
    // handed no sound between recordings).
    if (!pushing)
        lastSoundNs = recordStartNs.load();
    recording = true;
    boost::asio::post(io, [this] { startKeeping(); });
}

void Record::Impl::startKeeping()
{
    if (keeping)
        return;
    keeping = true;
    lastLookNs = 0; // the first look is on time
    keepPictures();
}

void Record::Impl::keepPictures()
{
    if (!recording && !pushing) {
        keeping = false;
        return;
    }
    constexpr std::int64_t kMs = 1000000;
    constexpr std::int64_t kPeriodNs = 1000 * kMs / kFrameRate;
    const std::int64_t now = nowNs();
    // A pause is no gap: the wait for pictures starts again when it ends.
    if (paused) {
        lastHandedNs = std::max(lastHandedNs.load(), now);
        lastTakenNs = std::max(lastTakenNs.load(), now);
    }
    fillPictureGap(now, false);
    checkFileLag(now);
    // No sound at all for a long while (no sound server): the track is
    // silent there, so that the file's sound runs beside its pictures, and
    // never past those the file has: an encoder that a busy machine holds
    // back writes its pictures seconds late, and the stop may be seen late
    // too, so silence by the clock alone would outrun the file's end.
    if (recording && !paused && now - std::max(lastSoundNs.load(), recordStartNs.load()) >= kSilentAfterMs * kMs)
        fileSilenceUntil(std::min(double(now) / 1e6 - kSilentAfterMs, flv.pictureEndMs()));
    keeper.expires_after(std::chrono::nanoseconds(kPeriodNs));
    keeper.async_wait([this](const boost::system::error_code& error) {
        if (!error)
            keepPictures();
        else
            keeping = false;
    });
}

void Record::Impl::checkFileLag(std::int64_t now)
{
    if (!recording)
        return;
    const double nowMs = double(now) / 1e6;
    // A pause is no lag: what waits for the disk counts as handed when the
    // pause ends.
    if (paused) {
        fileCountsFromMs = nowMs;
        return;
    }
    // A kill would lose everything taken since the oldest picture or sound
    // handed to the file that its last whole state does not hold: pictures
    // and sound on their way to the encoders, in them, held for each other,
    // or written but not yet whole. (The file places both streams later by
    // its sound track's lag.)
    const reelsave::Whole whole = flv.wholeUntil();
    const double from = fileCountsFromMs.load();
    const double shift = fileShiftMs.load();
    const auto wholeEnd = [&](double wholeMs) { return wholeMs < 0 ? from : std::max(wholeMs - shift, from); };
    double oldest = -1;
    const auto waits = [&](double sinceMs) { oldest = oldest < 0 ? sinceMs : std::min(oldest, sinceMs); };
    // The picture that lies at the whole state's end is not in it (it waits
    // for its successor); the sound handed up to its end is. (The file
    // counts in whole milliseconds.)
    const double pictures = wholeEnd(whole.pictureMs);
    const bool picturesWait = fileHandedPictureMs.load() >= pictures - 1;
    if (picturesWait)
        waits(pictures);
    const double sound = wholeEnd(whole.soundMs);
    const bool soundWaits = fileHandedSoundMs.load() > sound + 1;
    if (soundWaits)
        waits(sound);
    const FileLagWatch::Told told
        = fileLag.check(std::llround(nowMs), oldest < 0 ? -1 : std::llround(oldest));
    switch (told.word) {
    case FileLagWatch::Word::None:
        break;
    case FileLagWatch::Word::Behind:
    case FileLagWatch::Word::FurtherBehind:
        OV_LOG(ov::logger::kWarning, kSource, __LINE__,
            "recording falls " << (told.word == FileLagWatch::Word::FurtherBehind ? "further " : "")
                               << "behind: a crash now would lose the last " << told.behindMs
                               << " ms of what was handed to it (pictures "
                               << (picturesWait ? std::llround(nowMs - pictures) : 0) << " ms, sound "
                               << (soundWaits ? std::llround(nowMs - sound) : 0) << " ms); told again past "
                               << told.nextWordMs << " ms");
        break;
    case FileLagWatch::Word::BackInStep:
        OV_LOG(ov::logger::kNotice, kSource, __LINE__,
            "recording back in step: a crash now would lose the last " << told.behindMs
                                                                      << " ms of what was handed to it");
        break;
    }
}

void Record::Impl::fillPictureGap(std::int64_t upToNs, bool stopping)
{
    constexpr std::int64_t kMs = 1000000;
    constexpr std::int64_t kPeriodNs = 1000 * kMs / kFrameRate;
    const std::int64_t handed = lastHandedNs.load();
    const bool shows = sourceShows;
    // The file takes stand-ins only once it has a picture of its own (it
    // begins with the first one); a push takes the standby picture from its
    // start while no source shows, so that viewers see a picture from its
    // first second.
    const bool toFile = (recording || stopping) && !paused && !lastPicture.isNull() && !fileHurried;
    const bool toPush = !stopping && pushing && !pushDraining && connected && !shows;
    if (!(toFile || toPush) || queuedPictures.load() != 0)
        return;
    // A look counts where it could fill: one after a wait for queued
    // pictures is late.
    const std::int64_t previousLook = stopping ? 0 : std::exchange(lastLookNs, upToNs);
    const PictureGapPlan plan({kPeriodNs, kPictureGapMs * kMs, kLatePictureMs * kMs},
        {upToNs, previousLook, lastKeptNs, handed, lastTakenNs.load(), shows, stopping});
    const bool pushUnderWay = pushLastPictureMs >= 0;
    for (const std::int64_t at : plan.moments()) {
        if (toFile && fileHurried)
            break;
        lastKeptNs = at;
        const QImage last = lastPicture;
        const bool fresh = shows && !last.isNull() && at - handed < kFreshMs * kMs;
        const QImage picture = fresh ? last : standbyPicture(width, height);
        pictureTask(picture, 0, double(at) / 1e6, toFile);
        lastPicture = last;
    }
    // Each moment a busy machine left without a picture is told (a push's
    // from its first picture on).
    if (toFile)
        droppedPictures += plan.skippedSince(recordStartNs.load());
    if (toPush && pushUnderWay)
        droppedPushPictures += plan.skippedSince(std::llround(pushStartedMs * 1e6));
}

const QImage& Record::Impl::standbyPicture(int w, int h)
{
    if (standby.size() != QSize(w, h) && w > 0 && h > 0) {
        // The rows as camera programs get them, bottom-up like the pictures
        // the recorder takes.
        standby = QImage(w, h, QImage::Format_RGB32);
        FrameDelivery(nullptr).fill(
            standby.bits(), std::size_t(standby.sizeInBytes()), w, h, FrameFitter::Format::Rgb32);
    }
    return standby;
}

void Record::Impl::fileSilenceUntil(double untilMs)
{
    const double start = flv.pictureStartMs();
    if (start < 0 || !fileSoundTaken)
        return;
    const int number = fileSoundNumber >= 0 ? fileSoundNumber : recordingNumber.load();
    if (fileSoundNumber != number) {
        if (!fileSound.start())
            return;
        fileSoundNumber = number;
        fileSoundTaken = true;
    }
    std::vector<SoundTrack::Frame> frames;
    fileSound.addSilence(start, untilMs - fileSound.lagMs(), frames);
    writeFileSound(frames, draining ? flv.pictureEndMs() : -1);
}

void Record::Impl::writeFileSound(std::vector<SoundTrack::Frame>& frames, double endMs, bool last)
{
    // Before the file's first picture its sound waits (up to the stop).
    const double limit = endMs >= 0 ? endMs : soundReachMs(lastFilePictureMs, flv.pictureEndMs());
    holdSoundForPictures(fileSoundAhead, frames, limit, endMs >= 0 || last, last,
        [this](const SoundTrack::Frame& f) {
            flv.add_audio_data_thread(f.bytes.data(), int(f.bytes.size()), f.timeMs);
        });
}

double Record::Impl::soundReachMs(double lastPictureMs, double pictureEndMs)
{
    if (lastPictureMs < 0 || pictureEndMs < 0)
        return pictureEndMs;
    return std::min(pictureEndMs, lastPictureMs + 1000.0 / kFrameRate);
}

void Record::Impl::holdSoundForPictures(std::deque<SoundTrack::Frame>& ahead,
    std::vector<SoundTrack::Frame>& frames, double limitMs, bool ending, bool goesWithoutPictures,
    const std::function<void(const SoundTrack::Frame&)>& send)
{
    // Sound goes no further than its pictures: pictures that come late (a
    // machine that cannot keep up) would otherwise leave the sound running
    // past the last picture at the stop, longer than the file or the
    // server's copy says it lasts. Sound ahead of the pictures waits here
    // for them (a few seconds of it at the most).
    for (SoundTrack::Frame& f : frames)
        ahead.push_back(std::move(f));
    frames.clear();
    while (!ahead.empty()) {
        const SoundTrack::Frame& f = ahead.front();
        const bool fits = limitMs >= 0 ? f.timeMs < limitMs : goesWithoutPictures;
        if (!fits && !ending && ahead.size() <= kMostSoundAhead)
            break;
        // Past the bound the sound goes all the same: sound is not lost for
        // pictures that fell that far behind.
        if (fits || !ending)
            send(f);
        ahead.pop_front();
    }
}

void Record::Impl::pauseRecord()
{
    paused = true;
}

void Record::Impl::stopRecord()
{
    if (!recording)
        return;
    stopNs = nowNs();
    finishTaken = false;
    finishing = true;
    recording = false;
    // Pictures and sound handed before the stop are still on their way to
    // the file, and sound taken before it still on its way through the
    // mixer. The pictures go first: the caller waits for them on the
    // recorder thread. The file then waits for its sound, and is finished at
    // once when none is on its way; else when it came, on the recorder
    // thread (record_file_finished tells).
    if (std::this_thread::get_id() == thread.get_id()) {
        beginDrain();
        return;
    }
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> begun = done->get_future();
    boost::asio::post(io, [this, done] {
        beginDrain();
        done->set_value();
    });
    // A machine too busy for the encoder to keep up leaves pictures handed
    // before the stop still waiting: they are the recording's last seconds,
    // and the file is finished once they are in, not without them (a new
    // recording or the end still finishes it at once, finishNow).
    if (begun.wait_for(std::chrono::milliseconds(kStopWaitMs)) != std::future_status::ready)
        OV_LOG(4, kSource, __LINE__, "recorder thread is behind: the file is finished once its last pictures are in");
}

void Record::Impl::beginDrain()
{
    if (!finishing)
        return; // finished already: a new recording or the end came first
    // A gap at the end (a source that stalled) lasts to the stop.
    fillPictureGap(stopNs.load(), true);
    draining = true;
    checkDrain();
}

void Record::Impl::checkDrain()
{
    if (!draining)
        return;
    if (!finishing) {
        draining = false;
        return;
    }
    constexpr std::int64_t kMs = 1000000;
    const std::int64_t now = nowNs();
    const std::int64_t stop = stopNs.load();
    const double end = flv.pictureEndMs();
    // The sound reached the pictures' end, or none is on its way (sound
    // without the time it was taken counts as handed when taken: none
    // follows the stop).
    const bool reached = end < 0 || (fileSoundNumber >= 0 && !fileSoundTaken)
        || (fileSoundNumber >= 0 && fileSound.endMs() >= end - SoundClock::kToldToleranceMs);
    const bool quiet = now - lastSoundNs.load() >= quietNs();
    const bool late = now - stop >= kSoundDrainMs * kMs;
    if (reached || quiet || late) {
        // The wait gave up on sound that was taken before the stop: silence
        // stands in for it, and the log says how much.
        if (!reached && fileSoundNumber >= 0)
            OV_LOG(ov::logger::kNotice, kSource, __LINE__,
                "recording finished with silence for its last " << std::llround(end - fileSound.endMs()) << " ms of sound ("
                                                       << (late ? "it came too late" : "no sound came") << ")");
        if (claimFinish())
            finishRecording();
        return;
    }
    drainTimer.expires_after(std::chrono::milliseconds(kDrainCheckMs));
    drainTimer.async_wait([this](const boost::system::error_code& error) {
        if (!error)
            checkDrain();
    });
}

std::int64_t Record::Impl::quietNs() const
{
    constexpr std::int64_t kMs = 1000000;
    const std::int64_t since = nowNs() - kSoundGapMemoryMs * kMs;
    std::int64_t longest = 0;
    for (const SoundGap& gap : soundGaps)
        if (gap.endNs >= since)
            longest = std::max(longest, gap.lengthNs);
    return std::clamp(longest + longest / 2, kQuietSoundMs * kMs, kSoundDrainMs * kMs);
}

void Record::Impl::finishNow()
{
    if (!finishing)
        return;
    if (std::this_thread::get_id() == thread.get_id()) {
        if (claimFinish())
            finishRecording();
        return;
    }
    // The file is the recorder thread's alone: it finishes it, after the
    // pictures and sound handed before, which are the recording's last
    // seconds.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    boost::asio::post(io, [this, done] {
        if (claimFinish())
            finishRecording();
        done->set_value();
    });
    if (finished.wait_for(std::chrono::milliseconds(kStopWaitMs)) == std::future_status::ready)
        return;
    // A machine too busy for the recorder thread to get there in time: it
    // leaves out the file's pictures and sound still waiting, and finishes
    // the file once the task it is in is over (one picture at the most).
    // Nothing else touches the file or its track meanwhile.
    OV_LOG(4, kSource, __LINE__,
        "recorder thread is behind: the file is finished without the pictures and sound still waiting for it");
    fileHurried = true;
    finished.wait();
    fileHurried = false;
}

void Record::Impl::finishRecording()
{
    draining = false;
    drainTimer.cancel();
    // The sound runs to the end of the pictures: silence where none
    // came (no sound server, or sound that stayed away), and nothing
    // past them.
    const double end = flv.pictureEndMs();
    if (end >= 0)
        fileSilenceUntil(end);
    if (fileSoundNumber >= 0) {
        std::vector<SoundTrack::Frame> frames;
        fileSound.finish(frames);
        writeFileSound(frames, end, true);
        fileSoundNumber = -1;
    }
    fileSoundAhead.clear();
    // How many pictures a busy machine cost the file, so that none is
    // missing without a word.
    if (const int dropped = droppedPictures.exchange(0); dropped > 0)
        OV_LOG(4, kSource, __LINE__,
            "recorder fell behind: " << dropped << " pictures dropped in this recording (the encoder could not keep up)");
    if (const int late = latePictures.exchange(0); late > 0)
        OV_LOG(4, kSource, __LINE__,
            "pictures came too late: " << late
                << " came after the last picture had stood in for their moments (their source was held back over "
                << kLatePictureMs << " ms) and were left out of the file");
    flv.setFlvStatus(false, 0, 0);
    earlyFileSound.clear();
    earlyFileNumber = -1;
    if (!pushing)
        closeEncoder();
    finishing = false;
}

bool Record::Impl::claimFinish()
{
    return finishing && !finishTaken.exchange(true);
}

bool Record::Impl::startRtmpPush(const QSize& size, int rate)
{
    unsigned stopsSeen = 0;
    {
        std::lock_guard<std::mutex> lock(connectingLock);
        stopsSeen = pushStops;
    }
    boost::asio::post(connectIo, [this, size, rate, stopsSeen] { connectTask(size, rate, stopsSeen); });
    return true;
}

void Record::Impl::stopRtmpPush()
{
    // A connect that waits for the server ends from here at once, and so
    // does a push to a server that is behind (or reads nothing). One that
    // keeps up still takes the sound on its way (pushStopAsked).
    {
        std::lock_guard<std::mutex> lock(connectingLock);
        ++pushStops;
        if (connecting)
            connecting->abort_connect();
        if (liveSender && liveSender->behind())
            liveSender->finish();
    }
    pushStopNs = nowNs();
    boost::asio::post(io, [this] { pushStopAsked(); });
}

void Record::Impl::addVideoData(const QImage& frame, std::int64_t captureTime)
{
    // A picture from the future would be a clock of another kind: it counts
    // as taken now.
    const std::int64_t now = nowNs();
    lastHandedNs = now;
    sourceShows = true;
    const std::int64_t t1 = captureTime >= 0 && captureTime * 100 <= now ? captureTime * 100 : now;
    for (std::int64_t taken = lastTakenNs.load(); t1 > taken && !lastTakenNs.compare_exchange_weak(taken, t1);) { }
    if (resetTime.exchange(false))
        lastFrameTime = t1;
    // Kept to the nanosecond: intervals cut to whole milliseconds add up to
    // a picture clock that runs slow against the sound's.
    const double delta = double(t1 - lastFrameTime.exchange(t1)) / 1e6;
    const double arrival = double(t1) / 1e6;
    if (recording && !paused)
        fileHandedPictureMs = arrival;
    checkFileLag(now);
    if (queuedPictures.fetch_add(1) >= kMaxQueuedPictures) {
        queuedPictures.fetch_sub(1);
        ++droppedPictures;
        if (pushing)
            ++droppedPushPictures;
        if (!dropLogged.exchange(true))
            OV_LOG(4, kSource, __LINE__,
                "recorder falls behind: pictures dropped while more than " << kMaxQueuedPictures << " wait");
        return;
    }
    const bool toFile = recording;
    boost::asio::post(io, [this, frame, delta, arrival, toFile] {
        queuedPictures.fetch_sub(1);
        pictureTask(frame, delta, arrival, toFile);
    });
}

void Record::Impl::addAudioData(const void* pcm, int length, std::int64_t captureTime)
{
    if (!pcm || length <= 0)
        return;
    auto copy
        = std::make_shared<std::vector<char>>(static_cast<const char*>(pcm), static_cast<const char*>(pcm) + length);
    // Sound whose moment is told is placed there. Otherwise a block is
    // handed once its last sample is taken; the sound tracks count back from
    // there to where it belongs beside the pictures.
    const bool taken = captureTime >= 0;
    const std::int64_t now = nowNs();
    const std::int64_t gap = now - lastSoundNs.exchange(now);
    const double time = taken ? double(captureTime) / 1e4 : double(now) / 1e6;
    // Sound taken before a stop still belongs to the stopped recording.
    int number = recording ? recordingNumber.load() : -1;
    if (number < 0 && finishing && taken && time < double(stopNs.load()) / 1e6 + kStopSlackMs)
        number = recordingNumber.load();
    if (recording && !paused) {
        constexpr double kBytesPerMs = SoundTrack::kRate / 1000.0 * SoundTrack::kChannels * 2;
        fileHandedSoundMs = taken ? time + length / kBytesPerMs : time;
        checkFileLag(now);
    }
    boost::asio::post(io, [this, copy, time, taken, number, now, gap] {
        constexpr std::int64_t kNoteworthyNs = 100 * 1000000LL;
        if (gap >= kNoteworthyNs)
            soundGaps.push_back({now, gap});
        while (!soundGaps.empty() && now - soundGaps.front().endNs > kSoundGapMemoryMs * 1000000LL)
            soundGaps.pop_front();
        soundTask(*copy, time, taken, number);
    });
}

void Record::Impl::pictureTask(const QImage& frame, double delta, double arrival, bool toFile)
{
    // A picture handed while the recording ran belongs to it, also when it
    // is encoded after the stop (the stop finishes the file behind it). A
    // push takes the pictures taken since it started: one taken before (and
    // encoded after, on a busy machine) would begin its copy at a moment
    // whose sound the push never had.
    const bool toPush = pushing && !pushDraining && arrival >= pushStartedMs;
    toFile = toFile && !fileHurried;
    if (!toFile && !toPush)
        return;
    // A picture of a moment the file already holds (a stand-in went in
    // while none came, then a source held back for longer than
    // kLatePictureMs handed its late ones) is left out of the file, and
    // counted for the log: the file would otherwise get a burst of them a
    // millisecond apart. It is encoded only where a push needs it.
    if (toFile && lastFilePictureMs >= 0 && arrival + fileSound.lagMs() <= lastFilePictureMs) {
        toFile = false;
        ++latePictures;
    }
    if (!toFile && !toPush)
        return;
    const int w = width;
    const int h = height;
    if (w <= 0 || h <= 0 || frame.isNull())
        return;

    QImage canvas;
    if (frame.size() == QSize(w, h)) {
        canvas = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
            ? frame
            : frame.convertToFormat(QImage::Format_ARGB32);
    } else {
        canvas = QImage(w, h, QImage::Format_ARGB32);
        canvas.fill(kFillPixel);
        const QImage scaled = frame.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(w / 2 - scaled.width() / 2, h / 2 - scaled.height() / 2, scaled);
    }

    std::string encoded;
    bool key = false;
    std::list<int> nalTypes;
    std::list<nal_out> parameterSets;
    {
        std::lock_guard<std::mutex> lock(encoderLock);
        if (!encoder) {
            OV_LOG(ov::logger::kFailure, kSource, 192, "video codec is null;");
            return;
        }
        // A start on another thread may have re-opened the encoder at a new
        // size since this picture was fitted; it must not read past the
        // picture.
        if (encoderWidth != w || encoderHeight != h)
            return;
    }
    const std::size_t canvasBytes = std::size_t(canvas.sizeInBytes());
    if (canvasBytes != yuvBuffer.size())
        yuvBuffer.assign(canvasBytes, 0);
    // The canvas's rows run bottom-up; the encoder's picture top-down.
    I420Converter::convert(canvas.constBits(), w, h, int(canvas.bytesPerLine()), yuvBuffer.data(), yuvBuffer.size());
    {
        std::lock_guard<std::mutex> lock(encoderLock);
        if (encoderWidth != w || encoderHeight != h)
            return;
        // A push that starts, and a file that starts, begin with a key frame
        // at once: it is asked for before its first picture is encoded (the
        // encoder may have encoded pictures for the other one before, which
        // this one does not hold; a file under way gets the parameter sets
        // with it, as the push may have changed them).
        const bool fileHeaders = toFile && fileNeedsHeaders.exchange(false);
        if ((toPush && needHeaders.exchange(false)) || fileHeaders)
            encoder->headers(&parameterSets);
        char* data = nullptr;
        int length = 0;
        if (!encoder->encode(yuvBuffer.data(), &data, &length, &key, &nalTypes) || !data || length <= 0) {
            OV_LOG(ov::logger::kFailure, kSource, 230, "encode data failed!");
            return;
        }
        // The encoder's output lives only until its next call.
        encoded.assign(data, std::size_t(length));
    }

    // Each output's pictures stay with the sound its track has written:
    // where the track had to keep its sound later than its clock now says,
    // the pictures move on with it.
    if (toFile) {
        lastPicture = frame;
        auto record = boost::make_shared<flv_video_data>();
        record->width = w;
        record->height = h;
        record->data = encoded;
        record->size = int(encoded.size());
        record->time = delta;
        record->arrival = arrival + fileSound.lagMs();
        flv.add_video_data_thread(record, nalTypes, key, parameterSets);
        lastFilePictureMs = record->arrival;
        fileShiftMs = fileSound.lagMs();
        if (!earlyFileSound.empty())
            fileEarlySound();
    }
    if (toPush) {
        auto picture = boost::make_shared<video_frame>();
        picture->setFrameFlag(key ? 1 : 0);
        picture->setWidth(w);
        picture->setHeight(h);
        picture->setData(encoded.data(), int(encoded.size()));
        if (connected) {
            std::int64_t ts = pushTime(lastPictureTime, std::llround(arrival + pushSoundTrack.lagMs()));
            sender->sendVideo(picture, ts);
            // The last picture lasts as long as the one before it.
            pushPictureEndMs = double(ts) + (pushLastPictureMs >= 0 ? double(ts) - pushLastPictureMs : 0);
            pushLastPictureMs = double(ts);
            // The server's copy starts with the first key frame: the sound
            // that waited for it goes now.
            if (key && pushFirstPicture < 0) {
                pushFirstPicture = double(ts);
                pushEarlySound();
            }
        }
    }
}

void Record::Impl::soundTask(const std::vector<char>& pcm, double time, bool taken, int number)
{
    // (Sound that comes once the file is finished has no file.)
    if (number >= 0 && (recording || finishing) && !fileHurried)
        fileSoundTask(pcm.data(), int(pcm.size()), time, taken, number);
    // A push that stops takes only the sound taken before its stop.
    if (pushing && (!pushDraining || (taken && time < double(pushStopNs.load()) / 1e6 + kStopSlackMs))) {
        pushSoundTask(pcm.data(), int(pcm.size()), time, taken);
        if (pushDraining)
            checkPushDrain();
    }
}

void Record::Impl::startWithSilence(
    SoundTrack& track, double start, double time, std::vector<SoundTrack::Frame>& frames)
{
    // A sound frame before the start, silent, which the output leaves out:
    // the first frame it keeps then decodes whole (an AAC frame is decoded
    // together with the one before it), and silence up to the first sound
    // when that comes after the start (a sound server that hands its first
    // sound late).
    track.addSilence(start - SoundTrack::kFrameMs, time, frames);
}

bool Record::Impl::cutBefore(const char*& pcm, int& length, double& time, double start)
{
    if (time >= start)
        return length > 0;
    constexpr double kBytesPerMs = SoundTrack::kRate / 1000.0 * SoundTrack::kChannels * 2;
    const int cut = std::min(length, int(std::llround((start - time) * kBytesPerMs / 4)) * 4);
    pcm += cut;
    length -= cut;
    time += cut / kBytesPerMs;
    return length > 0;
}

void Record::Impl::pushSoundTask(const char* pcm, int length, double time, bool taken)
{
    // The server's copy starts with the push's first key picture, and so
    // does its sound track, as the file's does; sound that comes before
    // that picture waits for it, two seconds at most (then no picture
    // comes, and the sound goes alone).
    if (pushFirstPicture < 0) {
        pushEarly.push_back({std::vector<char>(pcm, pcm + length), time, taken});
        if (pushEarly.back().time - pushEarly.front().time < kPushSoundWaitMs)
            return;
        pushFirstPicture = pushEarly.front().time;
        pushEarlySound();
        return;
    }
    std::vector<SoundTrack::Frame> frames;
    if (!pushSoundTrack.running()) {
        if (taken && !cutBefore(pcm, length, time, pushFirstPicture))
            return;
        pushSoundTrack.start();
        if (taken)
            startWithSilence(pushSoundTrack, pushFirstPicture, time, frames);
    }
    if (taken)
        pushSoundTrack.addTaken(pcm, length, time, frames);
    else
        pushSoundTrack.add(pcm, length, time, frames);
    pushSound(frames);
}

void Record::Impl::pushEarlySound()
{
    std::deque<EarlySound> early;
    early.swap(pushEarly);
    for (const EarlySound& sound : early)
        pushSoundTask(sound.pcm.data(), int(sound.pcm.size()), sound.time, sound.taken);
}

void Record::Impl::fileSoundTask(const char* pcm, int length, double time, bool taken, int number)
{
    std::vector<SoundTrack::Frame> frames;
    if (fileSoundNumber != number && taken) {
        // The track starts at the file's first picture. Sound taken before
        // it is cut off before it is encoded (an AAC stream whose head the
        // file leaves out starts with a broken frame); sound that comes
        // before that picture is in the file waits for it.
        const double start = flv.pictureStartMs();
        if (start < 0) {
            if (earlyFileNumber != number)
                earlyFileSound.clear();
            earlyFileNumber = number;
            earlyFileSound.push_back({std::vector<char>(pcm, pcm + length), time, true});
            while (earlyFileSound.size() > kMostEarlySoundBlocks)
                earlyFileSound.pop_front();
            return;
        }
        if (!cutBefore(pcm, length, time, start))
            return;
        fileSound.start();
        fileSoundNumber = number;
        fileSoundTaken = true;
        startWithSilence(fileSound, start, time, frames);
    } else if (fileSoundNumber != number) {
        fileSound.start();
        fileSoundNumber = number;
        fileSoundTaken = false;
    }
    if (taken)
        fileSound.addTaken(pcm, length, time, frames);
    else
        fileSound.add(pcm, length, time, frames);
    writeFileSound(frames, draining ? flv.pictureEndMs() : -1);
}

void Record::Impl::fileEarlySound()
{
    std::deque<EarlySound> early;
    early.swap(earlyFileSound);
    if (earlyFileNumber < 0 || flv.pictureStartMs() < 0)
        return;
    for (const EarlySound& sound : early)
        fileSoundTask(sound.pcm.data(), int(sound.pcm.size()), sound.time, true, earlyFileNumber);
    earlyFileNumber = -1;
}

void Record::Impl::pushSound(std::vector<SoundTrack::Frame>& frames, bool last)
{
    // As in the file, but before any picture the server's sound goes alone.
    const double limit = pushSoundEndMs >= 0 ? pushSoundEndMs : soundReachMs(pushLastPictureMs, pushPictureEndMs);
    holdSoundForPictures(pushSoundAhead, frames, limit, pushSoundEndMs >= 0 || last, true,
        [this](const SoundTrack::Frame& f) {
            // (The encoder's leading silence lies before the first picture.)
            if (std::llround(f.timeMs) >= std::llround(pushFirstPicture))
                sendPushSound(f);
        });
}

void Record::Impl::sendPushSound(const SoundTrack::Frame& frame)
{
    if (!connected || frame.bytes.empty())
        return;
    const int n = int(frame.bytes.size());
    auto buffer = boost::make_shared<CComBuf>(n);
    buffer->Write(frame.bytes.data(), n, 0);
    std::int64_t ts = pushTime(lastSoundTime, std::llround(frame.timeMs));
    auto sound = boost::make_shared<audio_frame>(0, ts, buffer);
    sender->sendAudio(sound, ts);
}

std::int64_t Record::Impl::pushTime(std::int64_t& last, std::int64_t time)
{
    // Arrival times jitter with the callers' threads; the frames of one
    // stream must still go out in increasing time, or servers record them
    // out of order.
    last = std::max(time, last + 1);
    return last;
}

void Record::Impl::connectTask(QSize size, int rate, unsigned stopsSeen)
{
    const std::string address = rtmpUrl();
    auto session = boost::make_shared<rtmp_publisher>();
    {
        std::lock_guard<std::mutex> lock(connectingLock);
        if (stopsSeen != pushStops) {
            OV_LOG(ov::logger::kNotice, kSource, __LINE__, "push start stopped before it connected");
            return;
        }
        connecting = session;
    }
    const bool made = !address.empty() && session->connect(address);
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(connectingLock);
        stopped = stopsSeen != pushStops;
        if (!made)
            connecting.reset();
    }
    if (!made) {
        // A connection object that failed its start is not used again.
        session->destroy();
        // A start the user took back (or the end of the program) is no
        // failure: the connection says it was stopped, and nothing more.
        if (stopped)
            return;
        OV_LOG(ov::logger::kFailure, kSource, 610, "rtmp connect failed: " << maskRtmpUrl(address));
        const RtmpAddress::Fault fault = session->address_fault();
        raise(rtmp_connect_failed,
            session->login_asked()                             ? kLoginAsked
                : session->not_trusted()                       ? kNotTrusted
                : fault == RtmpAddress::Fault::TooLong         ? kAddressTooLong
                : fault == RtmpAddress::Fault::Login           ? kAddressHasLogin
                : fault == RtmpAddress::Fault::BlankBeforePath ? kAddressHasBlank
                : fault == RtmpAddress::Fault::Ipv6            ? kAddressIsIpv6
                : session->stream_refused()                    ? kStreamRefused
                                                               : 0);
        return;
    }
    boost::asio::post(io, [this, size, rate, stopsSeen, session] { pushStartTask(size, rate, stopsSeen, session); });
}

void Record::Impl::pushStartTask(
    QSize size, int rate, unsigned stopsSeen, const boost::shared_ptr<rtmp_publisher>& session)
{
    // A push still sending its last sound ends before the next one starts.
    if (pushDraining) {
        pushDraining = false;
        pushDrainTimer.cancel();
        pushStopTask();
    }
    disconnect();
    {
        std::lock_guard<std::mutex> lock(connectingLock);
        if (connecting == session)
            connecting.reset();
        if (stopsSeen != pushStops) {
            OV_LOG(ov::logger::kNotice, kSource, __LINE__, "push stopped as it connected");
            session->close();
            session->destroy();
            return;
        }
        // The push's frames go out on a path of their own: a server that
        // reads nothing, or slowly, never holds up the recorder thread.
        sender = std::make_shared<PushSender>(
            session,
            [this](PushSender::Failure failure) {
                raise(rtmp_send_failed, failure == PushSender::Failure::Stalled ? kServerStalled : 0);
            },
            [this](int percentDropped) { raise(rtmp_send_starved, percentDropped); });
        liveSender = sender;
    }
    connected = true;
    width = multipleOf4(size.width());
    height = multipleOf4(size.height());
    if (!EncivoLibrary::newVideoEncoder()) {
        OV_LOG(ov::logger::kFailure, kSource, 626, "create encoder function is null!");
        raise(rtmp_connect_failed);
        return;
    }
    dropLogged = false;
    droppedPushPictures = 0;
    pushEncoderOpen = openEncoder(rate); // kb/s, as the Live page shows it; the encoder counts in kb/s too
    needHeaders = true;
    pushSoundTrack.stop();
    pushSoundAhead.clear();
    pushEarly.clear();
    pushFirstPicture = -1;
    pushLastPictureMs = pushPictureEndMs = pushSoundEndMs = -1;
    lastPictureTime = lastSoundTime = 0;
    if (!recording)
        lastSoundNs = nowNs();
    pushStartedMs = double(nowNs()) / 1e6;
    pushing = true;
    resetTime = true;
    startKeeping();
    raise(rtmp_connected);
}

void Record::Impl::pushStopAsked()
{
    if (!pushing) {
        pushStopTask();
        return;
    }
    if (pushDraining)
        return;
    // A server that is behind would not get the last sound before the
    // user's patience ends: the push ends now.
    if (sender && sender->behind()) {
        pushStopTask();
        return;
    }
    // No more pictures go out; the sound taken up to the last one's end,
    // still on its way through the mixer, follows them before the end.
    pushDraining = true;
    pushSoundEndMs = pushPictureEndMs;
    checkPushDrain();
}

void Record::Impl::checkPushDrain()
{
    if (!pushDraining)
        return;
    constexpr std::int64_t kMs = 1000000;
    const std::int64_t now = nowNs();
    const std::int64_t stop = pushStopNs.load();
    const bool reached = pushSoundEndMs < 0
        || (pushSoundTrack.running() && pushSoundTrack.endMs() >= pushSoundEndMs - SoundClock::kToldToleranceMs);
    const bool quiet = now - lastSoundNs.load() >= quietNs();
    const bool late = now - stop >= kSoundDrainMs * kMs;
    if (reached || quiet || late) {
        // Sound that stayed away is silence up to the pictures' end, as in
        // the file.
        if (!reached && pushSoundTrack.running() && pushSoundTrack.endMs() > 0) {
            std::vector<SoundTrack::Frame> frames;
            pushSoundTrack.addSilence(0, pushSoundEndMs - pushSoundTrack.lagMs(), frames);
            pushSound(frames);
        }
        pushDraining = false;
        pushDrainTimer.cancel();
        pushStopTask();
        return;
    }
    pushDrainTimer.expires_after(std::chrono::milliseconds(kDrainCheckMs));
    pushDrainTimer.async_wait([this](const boost::system::error_code& error) {
        if (!error)
            checkPushDrain();
    });
}

void Record::Impl::pushStopTask()
{
    if (pushing && pushSoundTrack.running()) {
        std::vector<SoundTrack::Frame> frames;
        pushSoundTrack.finish(frames);
        pushSound(frames, true);
    }
    pushSoundTrack.stop();
    pushSoundAhead.clear();
    pushEarly.clear();
    if (pushing) {
        if (const int dropped = droppedPushPictures.exchange(0); dropped > 0)
            OV_LOG(4, kSource, __LINE__,
                "push fell behind: " << dropped << " pictures dropped during this push (the encoder could not keep up)");
    }
    pushing = false;
    disconnect();
    // A recording that starts as the push ends opens the encoder on its own
    // thread, and counts as recording only after that: the check and the
    // close go together under the lock.
    std::lock_guard<std::mutex> lock(encoderLock);
    if (!recording && encoder && encoderOpens == pushEncoderOpen)
        encoder->close();
}

void Record::Impl::disconnect()
{
    reapSenders();
    if (!connected)
        return;
    connected = false;
    // Ends at once; the goodbye goes on on the sender's own threads.
    sender->finish();
    retiredSenders.push_back(std::move(sender));
    std::lock_guard<std::mutex> lock(connectingLock);
    liveSender.reset();
}

void Record::Impl::reapSenders()
{
    std::erase_if(retiredSenders, [](const std::shared_ptr<PushSender>& s) { return s->ended(); });
}

void Record::Impl::raise(record_event event, int payload)
{
    EventCallback callback;
    {
        std::lock_guard<std::mutex> lock(callbackLock);
        callback = eventCallback;
    }
    if (callback)
        callback(event, boost::any(payload));
}
