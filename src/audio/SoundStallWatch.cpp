#include "src/audio/SoundStallWatch.h"

#include <algorithm>

void SoundStallWatch::opened(double nowMs)
{
    watching_ = true;
    awaitingFirst_ = true;
    // A stall told goes on: how long nothing came counts from the last
    // sound, not from this opening.
    if (!told_)
        lastMs_ = nowMs;
    lastSoundMs_ = 0;
    // The wait for the first sound is no interval of the source's own.
    rhythmFromHere_ = false;
    lastLookMs_.reset();
}

void SoundStallWatch::closed()
{
    watching_ = false;
}

double SoundStallWatch::allowanceMs() const
{
    double longest = pieceIsRhythm_ ? pieceSoundMs_ : 0;
    for (double interval : intervals_)
        longest = std::max(longest, interval);
    const double allowance = std::max(kLeastMs, 2 * longest);
    return awaitingFirst_ ? std::max(allowance, kFirstSoundMs) : allowance;
}

std::optional<double> SoundStallWatch::delivered(double nowMs, double soundMs)
{
    std::optional<double> stalledFor;
    if (told_) {
        stalledFor = nowMs - lastMs_;
        told_ = false;
        // The stall is no interval of the source's own.
        rhythmFromHere_ = false;
        lastSoundMs_ = 0;
    }
    awaitingFirst_ = false;
    const bool samePiece = lastSoundMs_ > 0 && nowMs - lastMs_ < lastSoundMs_ / 2;
    if (!samePiece) {
        if (rhythmFromHere_) {
            intervals_[next_] = nowMs - pieceStartMs_;
            next_ = (next_ + 1) % intervals_.size();
        }
        pieceStartMs_ = nowMs;
        pieceSoundMs_ = 0;
        pieceIsRhythm_ = !stalledFor;
        rhythmFromHere_ = true;
    }
    pieceSoundMs_ += soundMs;
    lastMs_ = nowMs;
    lastSoundMs_ = soundMs;
    return stalledFor;
}

std::optional<double> SoundStallWatch::check(double nowMs)
{
    if (lastLookMs_ && nowMs - *lastLookMs_ > kCheckEveryMs + kLateLookMs) {
        // Held back with the capture: what the capture could not hand on
        // meanwhile is not its stall.
        lastMs_ = std::min(nowMs, lastMs_ + (nowMs - *lastLookMs_ - kCheckEveryMs));
    }
    lastLookMs_ = nowMs;
    if (!watching_ || told_)
        return std::nullopt;
    const double quiet = nowMs - lastMs_;
    if (quiet <= allowanceMs())
        return std::nullopt;
    told_ = true;
    return quiet;
}
