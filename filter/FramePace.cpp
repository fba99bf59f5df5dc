#include "filter/FramePace.h"

#include <algorithm>

FramePace::FramePace(std::int64_t frameNs, std::int64_t now)
    : frame_(std::max<std::int64_t>(frameNs, 2))
    , due_(now)
    , lastCloses_(now)
{
}

std::int64_t FramePace::opens() const
{
    return std::min(due_ - frame_ / 2, lastCloses_);
}

void FramePace::delivered(std::int64_t now, bool fresh)
{
    const std::int64_t half = frame_ / 2;
    std::int64_t move = 0;
    if (fresh) {
        // A quarter of the way towards the picture's moment at a time: the
        // engine's clock jitters, its pace does not.
        move = std::clamp((now - due_) / 4, -half - shift_, half - shift_);
    }
    lastCloses_ = closes();
    due_ += frame_ + move;
    // The allowance comes back by a 256th of a frame time a frame: a schedule
    // moved that little a frame is where the client's rate puts it.
    shift_ += move;
    shift_ -= std::clamp(shift_, -frame_ / 256, frame_ / 256);
    // A loop held up for longer than a frame time (a client that took long
    // over a sample) starts a new schedule instead of hurrying to catch up.
    if (closes() <= now) {
        due_ = now;
        lastCloses_ = now;
        shift_ = 0;
    }
}
