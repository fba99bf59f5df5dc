/*
 * Turns blocks of PCM into AAC frames with times. A block is told to the clock first and then
 * encoded, and finished frames queue in held_ until the clock has settled the samples they cover.
 * Times come from counting samples, so the clock and the encoder must be given the same number of
 * them in the same order. Sound is ignored until start() has succeeded, and finish() or stop()
 * empties the track again.
 */
#include "src/recorder/SoundTrack.h"

#include <algorithm>
#include <cmath>

SoundTrack::SoundTrack()
    : clock_(kRate)
{
}

bool SoundTrack::start()
{
    stop();
    running_ = aac_.Open(kRate, kChannels, 64000);
    delay_ = running_ ? aac_.Delay() : 0;
    return running_;
}

void SoundTrack::stop()
{
    running_ = false;
    aac_.Close();
    clock_.reset();
    framesTaken_ = framesTimed_ = 0;
    lastTime_ = 0;
    lagMs_ = 0;
    held_.clear();
}

void SoundTrack::add(const void* pcm, int bytes, double arrivalMs, std::vector<Frame>& out)
{
    if (!running_ || !pcm || bytes <= 0)
        return;
    // Cut to whole stereo samples of 4 bytes: 1003 bytes become 1000, which the clock counts as
    // 250 samples.
    const int whole = bytes / (2 * kChannels) * (2 * kChannels);
    clock_.blockArrived(arrivalMs, whole / (2 * kChannels));
    encode(pcm, whole, out);
}

void SoundTrack::addTaken(const void* pcm, int bytes, double takenMs, std::vector<Frame>& out)
{
    if (!running_ || !pcm || bytes <= 0)
        return;
    const int whole = bytes / (2 * kChannels) * (2 * kChannels);
    if (clock_.started()) {
        // The gap runs from the end of the sound so far to the start of this block. One of 500 ms
        // is 16000 samples, filled with 8192 and then 7808. A gap within the clock's tolerance or
        // above the longest silence is not filled.
        const double gapMs = takenMs - clock_.timeOf(clock_.samples());
        if (gapMs > SoundClock::kToldToleranceMs && gapMs <= kLongestSilenceMs) {
            constexpr int kChunkFrames = 8 * kFrameSamples;
            static const std::vector<std::uint8_t> silence(kChunkFrames * 2 * kChannels, 0);
            for (auto left = std::int64_t(std::llround(gapMs * kRate / 1000.0)); left > 0; left -= kChunkFrames) {
                const int frames = int(std::min<std::int64_t>(left, kChunkFrames));
                clock_.blockTaken(clock_.timeOf(clock_.samples()), frames);
                encode(silence.data(), frames * 2 * kChannels, out);
            }
        }
    }
    clock_.blockTaken(takenMs, whole / (2 * kChannels));
    encode(pcm, whole, out);
}

double SoundTrack::endMs() const
{
    return clock_.started() ? clock_.timeOf(clock_.samples()) + lagMs_ : 0;
}

void SoundTrack::addSilence(double fromMs, double untilMs, std::vector<Frame>& out)
{
    if (!running_)
        return;
    // A track that has sound goes on from its own end, so the caller's `fromMs` counts just for
    // one that has none yet.
    if (clock_.started())
        fromMs = clock_.timeOf(clock_.samples());
    constexpr int kChunkFrames = 8 * kFrameSamples;
    static const std::vector<std::uint8_t> silence(kChunkFrames * 2 * kChannels, 0);
    auto left = std::int64_t(std::llround((untilMs - fromMs) * kRate / 1000.0));
    for (; left > 0; left -= kChunkFrames) {
        const int frames = int(std::min<std::int64_t>(left, kChunkFrames));
        clock_.blockTaken(fromMs, frames);
        encode(silence.data(), frames * 2 * kChannels, out);
        fromMs = clock_.timeOf(clock_.samples());
    }
}

void SoundTrack::encode(const void* pcm, int whole, std::vector<Frame>& out)
{
    std::uint8_t frame[kOutSize];
    int n = aac_.Encode(pcm, whole, frame, kOutSize);
    // One block can complete several frames, so the encoder is called again without input until it
    // gives nothing more.
    while (n > 0) {
        held_.emplace_back(frame, frame + n);
        ++framesTaken_;
        n = aac_.Encode(nullptr, 0, frame, kOutSize);
    }
    release(out, false);
}

void SoundTrack::finish(std::vector<Frame>& out)
{
    if (!running_)
        return;
    std::uint8_t frame[kOutSize];
    for (int n = aac_.Flush(frame, kOutSize); n > 0; n = aac_.Flush(frame, kOutSize)) {
        held_.emplace_back(frame, frame + n);
        ++framesTaken_;
    }
    // The frames must leave before stop(), which clears the queue and resets the clock that gives
    // them their times.
    release(out, true);
    stop();
}

void SoundTrack::release(std::vector<Frame>& out, bool all)
{
    if (!clock_.started())
        return;
    while (!held_.empty()) {
        // Frame j begins with input sample j × 1024 less the encoder's
        // leading silence.
        const std::int64_t first = framesTimed_ * kFrameSamples - delay_;
        // The last sample of the frame must be settled too: with a delay of 2048, frame 3 begins
        // at sample 1024 and waits until 2048 are settled.
        if (!all && (clock_.settled() == 0 || first + kFrameSamples > clock_.settled()))
            break;
        const double placed = clock_.timeOf(first);
        // A frame placed at 130 ms after one that left at 100 moves to 132, as a frame lasts 32
        // ms, and the lag becomes 2. It falls back to 0 once a frame is placed late enough by
        // itself.
        double time = placed;
        if (framesTimed_ > 0)
            time = std::max(time, lastTime_ + kFrameMs);
        lagMs_ = time - placed;
        lastTime_ = time;
        ++framesTimed_;
        out.push_back({std::move(held_.front()), time});
        held_.pop_front();
    }
}
