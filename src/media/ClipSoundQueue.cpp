/*
 * Matches stamped stereo blocks from push to the moments at which fill's output will be heard,
 * with the shared state guarded by one mutex. For the front block fill writes silence, drops
 * frames or copies samples, and repeats until the request is full. A pause holds the blocks where
 * they are and resume moves their due times; flush makes the queue idle until the next push.
 */
#include "src/media/ClipSoundQueue.h"

#include <algorithm>
#include <cmath>

bool ClipSoundQueue::push(const std::int16_t* samples, std::size_t frames, std::int64_t dueUs)
{
    // Refused before active_ is set, so an empty block does not wake an idle queue.
    if (!samples || frames == 0)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const bool wasIdle = !active_;
    active_ = true;
    blocks_.push_back({std::vector<std::int16_t>(samples, samples + frames * kChannels), dueUs});
    queued_ += frames;
    // Beyond 192000 frames the oldest blocks go, counting only their unused part: 1000 frames with
    // 400 used take off 600. The newest block stays even if it is too long alone.
    while (queued_ > kMostFrames && blocks_.size() > 1) {
        skipped_ += std::int64_t(blocks_.front().frames() - blocks_.front().used);
        queued_ -= blocks_.front().frames() - blocks_.front().used;
        blocks_.pop_front();
    }
    return wasIdle;
}

std::size_t ClipSoundQueue::fill(std::int16_t* out, std::size_t frames, std::int64_t heardAtUs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!active_)
        return 0;
    std::size_t done = 0;
    auto silence = [&](std::size_t n) {
        std::fill_n(out + done * kChannels, n * kChannels, std::int16_t(0));
        done += n;
    };
    if (paused_) {
        silence(frames);
        return frames;
    }
    while (done < frames) {
        if (blocks_.empty()) {
            // Nothing decoded yet: the next block finds its moment again.
            inStep_ = false;
            silence(frames - done);
            break;
        }
        Block& block = blocks_.front();
        const std::size_t left = block.frames() - block.used;
        // A used-up block no longer counts in queued_, which fell as its frames were used.
        if (left == 0) {
            blocks_.pop_front();
            continue;
        }
        if (heardAtUs != 0 && block.dueUs > 0) {
            // Both times are moved on to the next frame: 480 frames already written put heard 10
            // ms later.
            const std::int64_t heard = heardAtUs + framesToUs(std::int64_t(done));
            const std::int64_t due = block.dueUs + framesToUs(std::int64_t(block.used));
            // Until sound is in step one frame's time, 20 us, is the tolerance; afterwards it is 8
            // ms.
            const std::int64_t slack = inStep_ ? kSlackUs : framesToUs(1);
            if (due - heard > slack) {
                const auto n = std::size_t(std::clamp<std::int64_t>(usToFrames(due - heard), 1, std::int64_t(frames - done)));
                silence(n);
                continue;
            }
            if (heard - due > slack) {
                // Limited to this block, so a longer delay goes on eating into the next one. Being
                // 10 ms late drops 480 frames.
                const auto n = std::size_t(std::clamp<std::int64_t>(usToFrames(heard - due), 1, std::int64_t(left)));
                block.used += n;
                queued_ -= n;
                skipped_ += std::int64_t(n);
                continue;
            }
        }
        const std::size_t n = std::min(left, frames - done);
        const std::int16_t* from = block.samples.data() + block.used * kChannels;
        std::int16_t* to = out + done * kChannels;
        // At gain 0 the samples become zeros but are still used up, so muted sound keeps its place
        // in time.
        if (gain_ == 1.0f) {
            std::copy_n(from, n * kChannels, to);
        } else {
            for (std::size_t i = 0; i < n * kChannels; ++i)
                to[i] = std::int16_t(std::clamp(std::lround(float(from[i]) * gain_), -32768L, 32767L));
        }
        block.used += n;
        queued_ -= n;
        done += n;
        inStep_ = true;
    }
    return done;
}

void ClipSoundQueue::pause(std::int64_t atUs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A repeated pause keeps the first moment, so resume counts the whole pause.
    if (paused_)
        return;
    paused_ = true;
    pausedAtUs_ = atUs;
}

void ClipSoundQueue::resume(std::int64_t atUs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!paused_)
        return;
    paused_ = false;
    // A resume stamped before its pause counts as no pause, so due times never move earlier.
    const std::int64_t pausedFor = std::max<std::int64_t>(0, atUs - pausedAtUs_);
    for (Block& block : blocks_)
        block.dueUs += pausedFor;
}

// The gain and the skipped count survive, and the frames dropped here are not added to that count.
void ClipSoundQueue::flush()
{
    std::lock_guard<std::mutex> lock(mutex_);
    blocks_.clear();
    queued_ = 0;
    active_ = false;
    inStep_ = false;
    paused_ = false;
}

std::int64_t ClipSoundQueue::skippedFrames()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return skipped_;
}

void ClipSoundQueue::setVolume(float volume, bool mute)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A NaN would pass through clamp and reach the samples, so a volume that is not finite mutes
    // instead.
    gain_ = mute || !std::isfinite(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}
