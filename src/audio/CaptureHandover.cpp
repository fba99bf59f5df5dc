/*
 * Decides, block by block, which capture's sound goes into the recording while one microphone
 * replaces another. Blocks enter through offer, which passes them on, cuts them, holds them back
 * or drops them; takeOverLocked makes the waiting generation the current one and releases what was
 * held. Both offer and ended run under mutex_, and deliver is called with it held, so deliver must
 * not call back into the same object.
 */
#include "src/audio/CaptureHandover.h"

#include <boost/make_shared.hpp>

#include <cmath>

std::int64_t CaptureHandover::lengthOf(const AudioData& block)
{
    // At 48000 Hz, two channels and 16 bits this is 192000 bytes a second, so 1920 bytes last
    // 100000 units, or 10 ms.
    const std::int64_t bytesPerSecond
        = std::int64_t(block.sampleRate) * block.channels * (block.bitsPerSample / 8);
    if (bytesPerSecond <= 0)
        return 0;
    return std::int64_t(block.pcm.size()) * 10'000'000 / bytesPerSecond;
}

namespace {

// The block's sound before `until`, whole frames, as a block of its own.
CaptureHandover::Block cutBefore(const AudioData& block, std::int64_t until)
{
    // offer calls this only when `until` lies inside the block. A cut 50000 units after the start
    // at 48000 Hz keeps 240 frames; the division rounds down, so no frame is split.
    const int frame = block.channels * (block.bitsPerSample / 8);
    const std::int64_t frames = (until - block.captureTime) * block.sampleRate / 10'000'000;
    auto cut = boost::make_shared<AudioData>();
    cut->channels = block.channels;
    cut->bitsPerSample = block.bitsPerSample;
    cut->sampleRate = block.sampleRate;
    cut->sourceType = block.sourceType;
    cut->captureTime = block.captureTime;
    cut->opensCapture = block.opensCapture;
    cut->pcm.setData(block.pcm.data().left(qsizetype(frames * frame)));
    return cut;
}

} // namespace

bool CaptureHandover::offer(int generation, Block block, const Deliver& deliver)
{
    std::lock_guard lock(mutex_);
    const std::int64_t start = block->captureTime;
    const std::int64_t end = start + lengthOf(*block);
    if (generation < current_ || (waiting_ >= 0 && generation < waiting_ && generation != current_))
        return false; // a newer capture has taken over, or is about to
    if (generation == current_) {
        if (waiting_ < 0) {
            deliver(block);
            currentEnd_ = end;
            return false;
        }
        // A newer one waits for this one's sound to reach its first.
        if (start >= 0 && start < waitsFrom_) {
            // A block that straddles the changeover gives only its part before it, since the held
            // sound covers the rest.
            if (end > waitsFrom_) {
                Block cut = cutBefore(*block, waitsFrom_);
                deliver(cut);
            } else {
                deliver(block);
            }
            currentEnd_ = end;
            if (end < waitsFrom_)
                return false;
        }
        // Also reached by an unstamped block or one that starts at or after the changeover; such a
        // block is dropped.
        takeOverLocked(deliver);
        return true;
    }
    if (generation == waiting_) {
        held_.push_back(block);
        waitingEnd_ = std::max(waitingEnd_, end);
        if (start >= 0 && waitingEnd_ - waitsFrom_ <= kLongestWait)
            return false;
        // The one before stopped handing on sound: what waits goes on.
        takeOverLocked(deliver);
        return true;
    }
    // A newer capture's first sound.
    held_.clear();
    // With no end known there is nothing to wait for, and sound starting at or before the end
    // leaves no gap to fill.
    if (start < 0 || !currentEnd_ || start <= *currentEnd_) {
        waiting_ = -1;
        current_ = generation;
        deliver(block);
        currentEnd_ = end;
        return true;
    }
    waiting_ = generation;
    waitsFrom_ = start;
    waitingEnd_ = end;
    held_.push_back(block);
    return false;
}

void CaptureHandover::ended(int generation, const Deliver& deliver)
{
    std::lock_guard lock(mutex_);
    if (generation == waiting_) {
        waiting_ = -1;
        held_.clear();
    }
    if (generation != current_)
        return;
    // Without an end, the next newer capture takes over at its first block.
    currentEnd_.reset();
    if (waiting_ >= 0)
        takeOverLocked(deliver);
}

void CaptureHandover::takeOverLocked(const Deliver& deliver)
{
    // The caller holds mutex_ and has made sure that a generation is waiting.
    current_ = waiting_;
    waiting_ = -1;
    for (Block& held : held_)
        deliver(held);
    held_.clear();
    currentEnd_ = waitingEnd_;
}
