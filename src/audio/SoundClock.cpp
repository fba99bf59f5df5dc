#include "src/audio/SoundClock.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Stretches kept for samples asked for late (frames held in an encoder).
constexpr std::size_t kKeptStretches = 8;
} // namespace

SoundClock::SoundClock(int rate)
    : rate_(rate > 0 ? rate : 1)
{
}

void SoundClock::reset()
{
    samples_ = settled_ = 0;
    settling_ = true;
    stretches_.clear();
    recent_.clear();
    held_.clear();
}

double SoundClock::allowedStart(const Block& b, std::int64_t first) const
{
    return b.arrivalMs - double(b.end - first) * 1000.0 / rate_;
}

void SoundClock::startStretch(std::int64_t first, double startMs, double arrivalMs)
{
    stretches_.push_back({first, startMs, arrivalMs});
    recent_.clear();
    while (stretches_.size() > kKeptStretches)
        stretches_.pop_front();
}

void SoundClock::blockArrived(double arrivalMs, std::int64_t samples, bool opens)
{
    if (samples <= 0)
        return;
    const std::int64_t first = samples_;
    samples_ += samples;
    const Block block {arrivalMs, first, samples_};
    if (opens && !held_.empty()) {
        // What waited is the end of the stream before: it lies where it
        // allows, as sound after a stretch without any would.
        startStretchOfHeld();
    }
    if (stretches_.empty() || opens) {
        startStretch(first, allowedStart(block, first), arrivalMs);
        accept(block);
        return;
    }
    const Stretch& current = stretches_.back();
    if (allowedStart(block, current.firstSample) - current.startMs <= kGapMs) {
        // On count: whatever was held was the front of a large piece.
        held_.clear();
        accept(block);
        return;
    }
    held_.push_back(block);
    if (arrivalMs - held_.front().arrivalMs < kGapWaitMs)
        return;
    // Late all along: sound after a stretch without any.
    startStretchOfHeld();
    accept(block);
}

void SoundClock::startStretchOfHeld()
{
    const std::int64_t begin = held_.front().begin;
    double start = allowedStart(held_.front(), begin);
    for (const Block& b : held_)
        start = std::min(start, allowedStart(b, begin));
    startStretch(begin, start, held_.front().arrivalMs);
    held_.clear();
}

void SoundClock::blockTaken(double takenMs, std::int64_t samples)
{
    if (samples <= 0)
        return;
    const std::int64_t first = samples_;
    samples_ += samples;
    if (stretches_.empty() || std::abs(timeOf(first) - takenMs) > kToldToleranceMs)
        startStretch(first, takenMs, takenMs);
    settling_ = false;
    settled_ = samples_;
}

void SoundClock::accept(const Block& block)
{
    Stretch& current = stretches_.back();
    const double allowed = allowedStart(block, current.firstSample);
    current.startMs = std::min(current.startMs, allowed);
    recent_.push_back(block);
    while (!recent_.empty() && block.arrivalMs - recent_.front().arrivalMs > kDriftWindowMs)
        recent_.pop_front();
    if (block.arrivalMs - current.firstArrivalMs >= kDriftWindowMs) {
        // Late all along for the whole window, and later and later: the
        // source's clock is slower than ours, and the count has run ahead of
        // the sound. A source held back by a step (a busy machine, a server
        // whose pieces do not match the reads, so that every read waits for
        // part of the next piece) is late by as much at the window's end as
        // at its start, and later comes back: its sound is all there, and
        // moving the start would leave a hole and then drop as much sound
        // when it comes back.
        const double quarter = kDriftWindowMs / 4;
        const double inf = std::numeric_limits<double>::infinity();
        double earliest = allowed, oldest = inf, newest = inf;
        for (const Block& b : recent_) {
            const double start = allowedStart(b, current.firstSample);
            earliest = std::min(earliest, start);
            if (b.arrivalMs <= block.arrivalMs - kDriftWindowMs + quarter)
                oldest = std::min(oldest, start);
            if (b.arrivalMs >= block.arrivalMs - quarter)
                newest = std::min(newest, start);
        }
        if (earliest - current.startMs > kDriftMs && newest - oldest > kDriftMs / 2) {
            const double moved = earliest + double(block.begin - current.firstSample) * 1000.0 / rate_;
            startStretch(block.begin, moved, block.arrivalMs);
            recent_.push_back(block);
        }
    }
    if (settling_ && block.arrivalMs - stretches_.front().firstArrivalMs >= kSettleMs)
        settling_ = false;
    if (!settling_)
        settled_ = block.end;
}

double SoundClock::timeOf(std::int64_t n) const
{
    if (stretches_.empty())
        return 0;
    auto it = std::upper_bound(stretches_.begin(), stretches_.end(), n,
        [](std::int64_t sample, const Stretch& s) { return sample < s.firstSample; });
    const Stretch& s = it == stretches_.begin() ? *it : *std::prev(it);
    return s.startMs + double(n - s.firstSample) * 1000.0 / rate_;
}
