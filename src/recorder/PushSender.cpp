#include "src/recorder/PushSender.h"

#include "platform/threads/ThreadName.h"
#include "platform/threads/ThreadTimes.h"
#include "platform/tracewell/Logger.h"
#include "src/recorder/audio_frame.h"
#include "src/recorder/rtmp_publisher.h"
#include "src/recorder/video_frame.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr const char* kSource = "src\\rtmp";
// How often the watchdog looks at a send under way.
constexpr auto kWatchEvery = std::chrono::milliseconds(100);

} // namespace

int PushSender::stallMs()
{
    if (const char* value = std::getenv("VANTIRO_PUSH_STALL_MS"); value && *value) {
        char* end = nullptr;
        const long ms = std::strtol(value, &end, 10);
        if (*end == '\0' && ms > 0 && ms < kStallMs)
            return int(ms);
    }
    return kStallMs;
}

PushSender::PushSender(boost::shared_ptr<rtmp_publisher> publisher, FailureCallback failed, StarvedCallback starved)
    : publisher_(std::move(publisher))
    , failed_(std::move(failed))
    , starved_(std::move(starved))
    , stallMs_(stallMs())
{
    sender_ = std::thread([this] {
        setThreadName("push-send");
        sendLoop();
    });
    watchdog_ = std::thread([this] {
        setThreadName("push-watch");
        watchLoop();
    });
}

PushSender::~PushSender()
{
    finish();
    if (sender_.joinable())
        sender_.join();
    if (watchdog_.joinable())
        watchdog_.join();
}

void PushSender::sendVideo(const boost::shared_ptr<video_frame>& frame, std::int64_t timestamp)
{
    if (!frame)
        return;
    Item item;
    item.video = frame;
    item.timestamp = timestamp;
    item.bytes = std::size_t(std::max(frame->size(), 0));
    const int dropped = queue(std::move(item), true, frame->frameFlag() != 0);
    if (dropped > 0 && starved_)
        starved_(dropped);
}

void PushSender::sendAudio(const boost::shared_ptr<audio_frame>& frame, std::int64_t timestamp)
{
    if (!frame)
        return;
    Item item;
    item.audio = frame;
    item.timestamp = timestamp;
    item.bytes = std::size_t(std::max(frame->size(), 0));
    queue(std::move(item), false, false);
}

int PushSender::queue(Item item, bool picture, bool key)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (finishing_ || ended_)
        return 0;
    const std::int64_t lag = lagLocked(item);
    const bool fits = waitingBytes_ + item.bytes <= kMaxQueuedBytes;
    if (picture) {
        // A picture after a dropped one could not be decoded: the pictures
        // go again from the next key frame that fits.
        if (skippingToKey_ && key && fits && lag <= kMaxPictureLagMs)
            skippingToKey_ = false;
        if (!skippingToKey_ && (!fits || lag > kMaxPictureLagMs)) {
            skippingToKey_ = true;
            OV_LOG(ov::logger::kWarning, kSource, __LINE__,
                "push falls behind (" << lag << " ms waiting): pictures dropped up to the next key frame");
        }
        if (skippingToKey_) {
            ++picturesDropped_;
            return notePictureLocked(true, item.timestamp);
        }
    } else if (!fits || lag > kMaxSoundLagMs) {
        if (!soundDropLogged_)
            OV_LOG(ov::logger::kWarning, kSource, __LINE__, "push falls far behind: sound dropped");
        soundDropLogged_ = true;
        return 0;
    }
    const std::int64_t at = item.timestamp;
    waitingBytes_ += item.bytes;
    item.queuedAtServerTime = serverTimeLocked(Clock::now());
    waiting_.push_back(std::move(item));
    changed_.notify_all();
    return picture ? notePictureLocked(false, at) : 0;
}

// Judged by pictures, not bytes: a server that takes the odd key frame gets
// bytes all along, and its viewers still see one picture in many seconds.
// Judged over the pictures' own times (the moments they reached the
// recorder), which a busy sender thread does not move.
int PushSender::notePictureLocked(bool dropped, std::int64_t at)
{
    if (!handed_.empty())
        at = std::max(at, handed_.back().at);
    if (!firstPictureMs_)
        firstPictureMs_ = at;
    handed_.push_back({at, dropped});
    handedDropped_ += dropped;
    while (!handed_.empty() && at - handed_.front().at > kStarvedWindowMs) {
        handedDropped_ -= handed_.front().dropped;
        handed_.pop_front();
    }
    // Judged over a whole window only: the start of a push, whose first
    // pictures wait for the connection to open up, is no verdict.
    if (at - *firstPictureMs_ < kStarvedWindowMs)
        return 0;
    const double share = double(handedDropped_) / double(handed_.size());
    if (starvedTold_) {
        if (share <= kThroughShare) {
            starvedTold_ = false;
            OV_LOG(ov::logger::kNotice, kSource, __LINE__,
                "push gets through again: " << handedDropped_ << " of the last " << handed_.size()
                                            << " pictures dropped");
        }
        return 0;
    }
    if (share < kStarvedShare)
        return 0;
    starvedTold_ = true;
    const int percent = int(share * 100 + 0.5);
    OV_LOG(ov::logger::kWarning, kSource, __LINE__,
        "push loses a large share of its pictures: "
            << handedDropped_ << " of the " << handed_.size() << " pictures of the last " << kStarvedWindowMs / 1000
            << " s dropped (" << percent << " %); the network or the server is too slow for the bit rate");
    return percent;
}

// Against the oldest waiting frame of the same kind: the sound of a moment
// is handed on later than its picture (the mixer's own delay, longer on a
// busy machine), so a picture measured against waiting sound would count
// that delay as the server's and drop pictures of a push that keeps up.
std::int64_t PushSender::lagLocked(const Item& item) const
{
    const bool picture = bool(item.video);
    for (const Item& waiting : waiting_) {
        if (bool(waiting.video) == picture)
            return item.timestamp - waiting.timestamp;
    }
    return 0;
}

void PushSender::finish()
{
    bool cut = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (finishing_)
            return;
        finishing_ = true;
        finishedLocked(Clock::now());
        // A server that is behind (or reads nothing) would keep the frames
        // waiting and the goodbye behind them: the push ends now all the
        // same. One that keeps up takes what waits (the last sound of a
        // stopped push) and then the goodbye.
        cut = behindLocked() && !cut_;
        cut_ = cut_ || cut;
        if (cut) {
            OV_LOG(ov::logger::kWarning, kSource, __LINE__,
                "push ended behind the server: " << waiting_.size() << " frames that waited are dropped");
            waiting_.clear();
            waitingBytes_ = 0;
        }
        changed_.notify_all();
    }
    if (cut)
        publisher_->abort();
}

bool PushSender::behind() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return behindLocked();
}

PushSender::Clock::duration PushSender::serverTimeLocked(Clock::time_point now) const
{
    return sendTime_ + (sending_ ? sendWaitLocked(now) : Clock::duration::zero());
}

PushSender::Clock::duration PushSender::sendWaitLocked(Clock::time_point now) const
{
    // While the thread sleeps its times are whole: the rest of the send's
    // time it slept, waiting for the server.
    if (!senderTimes_ || senderTimes_->asleep())
        sendAsleep_ = std::max(sendAsleep_, (now - sendStarted_) - (senderAwakeLocked() - awakeAtSend_));
    return sendAsleep_;
}

std::chrono::nanoseconds PushSender::senderAwakeLocked() const
{
    return senderTimes_ ? senderTimes_->running() + senderTimes_->heldBack() : std::chrono::nanoseconds::zero();
}

std::chrono::nanoseconds PushSender::senderRunningLocked() const
{
    return senderTimes_ ? senderTimes_->running() : std::chrono::nanoseconds::zero();
}

void PushSender::beginSendLocked()
{
    sending_ = true;
    sendStarted_ = Clock::now();
    awakeAtSend_ = senderAwakeLocked();
    sendAsleep_ = Clock::duration::zero();
}

void PushSender::sendEndedLocked()
{
    const auto waited = (Clock::now() - sendStarted_) - (senderAwakeLocked() - awakeAtSend_);
    sendTime_ += std::max<Clock::duration>(waited, Clock::duration::zero());
    sending_ = false;
}

void PushSender::finishedLocked(Clock::time_point now)
{
    serverTimeAtFinish_ = serverTimeLocked(now);
    runningAtFinish_ = senderRunningLocked();
}

bool PushSender::behindLocked() const
{
    const auto limit = std::chrono::milliseconds(kBehindMs);
    // Measured in waiting, not in the frames' own times: the silence that
    // ends a stopped push comes as one burst spanning the sound that never
    // came, and a server that keeps up takes it at once. And in waiting for
    // the server only: a frame that waits while the sender's thread is
    // not even running (a busy machine) says nothing of the server.
    const Clock::time_point now = Clock::now();
    return skippingToKey_ || (sending_ && sendWaitLocked(now) >= limit)
        || (!waiting_.empty() && serverTimeLocked(now) - waiting_.front().queuedAtServerTime >= limit);
}

bool PushSender::ended() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return ended_;
}

int PushSender::picturesDropped() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return picturesDropped_;
}

void PushSender::sendLoop()
{
    {
        auto times = std::make_unique<ThreadTimes>();
        std::lock_guard<std::mutex> guard(lock_);
        senderTimes_ = std::move(times);
    }
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> guard(lock_);
            changed_.wait(guard, [&] { return finishing_ || !waiting_.empty(); });
            if (finishing_ && (waiting_.empty() || cut_))
                break;
            item = std::move(waiting_.front());
            waiting_.pop_front();
            waitingBytes_ -= item.bytes;
            beginSendLocked();
            changed_.notify_all();
        }
        std::int64_t timestamp = item.timestamp;
        const int failed
            = item.video ? publisher_->send_video(item.video, &timestamp) : publisher_->send_audio(item.audio, &timestamp, 1);
        bool report = false;
        Failure failure = Failure::Broken;
        {
            std::lock_guard<std::mutex> guard(lock_);
            sendEndedLocked();
            const Clock::time_point now = Clock::now();
            if (failed != 0) {
                // A push the user stopped meanwhile did not fail to them.
                report = !finishing_;
                failure = stalled_ ? Failure::Stalled : Failure::Broken;
                if (!finishing_) {
                    finishing_ = true;
                    finishedLocked(now);
                }
                waiting_.clear();
                waitingBytes_ = 0;
            }
            changed_.notify_all();
        }
        if (report) {
            if (failure == Failure::Stalled)
                OV_LOG(ov::logger::kFailure, kSource, __LINE__,
                    "push stopped: the server took nothing for " << stallMs_ << " ms");
            else
                OV_LOG(ov::logger::kFailure, kSource, __LINE__, "push stopped: sending to the server failed");
            if (failed_)
                failed_(failure);
            break;
        }
    }
    // The goodbye (librtmp's unpublish and the close): a server that takes
    // it has it; the watchdog cuts one that does not. It waits for the
    // server as a send does.
    {
        std::lock_guard<std::mutex> guard(lock_);
        beginSendLocked();
    }
    publisher_->close();
    publisher_->destroy();
    std::lock_guard<std::mutex> guard(lock_);
    sendEndedLocked();
    ended_ = true;
    // (A thread's clock is not read once it is gone.)
    senderTimes_.reset();
    changed_.notify_all();
}

void PushSender::watchLoop()
{
    std::uint64_t acknowledged = publisher_->progress();
    Clock::time_point lastProgress = Clock::now();
    std::unique_lock<std::mutex> guard(lock_);
    while (!ended_) {
        changed_.wait_for(guard, kWatchEvery);
        if (ended_)
            break;
        const Clock::time_point now = Clock::now();
        bool cut = false;
        if (finishing_) {
            // The push is over: the goodbye, or the send still under way,
            // gets its moment of the server's time, and not more; and the
            // sender its own moment, however long the machine holds it back.
            const auto ownTime
                = (serverTimeLocked(now) - serverTimeAtFinish_) + (senderRunningLocked() - runningAtFinish_);
            cut = !cut_
                && (serverTimeLocked(now) - serverTimeAtFinish_ >= std::chrono::milliseconds(kGoodbyeMs)
                    || ownTime >= std::chrono::milliseconds(kLongestGoodbyeMs));
        } else if (!sending_) {
            lastProgress = now; // nothing waits for the server
        } else {
            guard.unlock();
            const std::uint64_t now_acknowledged = publisher_->progress();
            guard.lock();
            if (now_acknowledged != acknowledged) {
                acknowledged = now_acknowledged;
                lastProgress = now;
            } else if (sending_ && !finishing_ && now - lastProgress >= std::chrono::milliseconds(stallMs_)) {
                stalled_ = true;
                cut = !cut_;
            }
        }
        if (cut) {
            cut_ = true;
            guard.unlock();
            // Whatever the connection is blocked in returns now.
            publisher_->abort();
            guard.lock();
        }
    }
}
