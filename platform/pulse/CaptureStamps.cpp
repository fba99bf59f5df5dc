#include "platform/pulse/CaptureStamps.h"

#include <algorithm>

namespace ov::pulse {

CaptureStamps::CaptureStamps(int bytesPerSecond)
    : bytesPerSecond_(std::max(bytesPerSecond, 1))
{
}

void CaptureStamps::reset()
{
    pending_ = 0;
    pieces_.clear();
    next_.reset();
}

CaptureStamps::Clock::duration CaptureStamps::lengthOf(std::size_t bytes) const
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(bytes) / bytesPerSecond_));
}

void CaptureStamps::pieceCame(std::size_t bytes, Clock::time_point came)
{
    pending_ += bytes;
    pieces_.push_back({pending_, came});
}

CaptureStamps::Clock::time_point CaptureStamps::take(std::size_t bytes, Clock::time_point now)
{
    bytes = std::min(bytes, pending_);
    // A read whose blocks do not match the server's pieces (the server
    // rounds the asked size to its own time units: 8190 bytes for 8192 at
    // 44.1 kHz mono) waits for part of the next piece, ever longer until it
    // has waited a whole piece; counted from when the read ends, its blocks
    // would seem taken later and later, and then, all at once, a piece
    // earlier. (The server's own latency figures wander by tens of
    // milliseconds from block to block, lie off by up to half a second while
    // a stream settles, and for a sink's monitor run ahead of the sound; the
    // pieces' arrivals are seldom more than a few milliseconds after the
    // sound.)
    Clock::time_point latest = now - lengthOf(pending_);
    for (const Piece& piece : pieces_)
        latest = std::min(latest, piece.came - lengthOf(piece.end));
    if (next_ && latest - *next_ > kHeldBack && latest - *next_ <= kLongestHeldBack)
        latest = *next_;
    next_ = latest + lengthOf(bytes);
    pending_ -= bytes;
    while (!pieces_.empty() && pieces_.front().end <= bytes)
        pieces_.pop_front();
    for (Piece& piece : pieces_)
        piece.end -= bytes;
    return latest;
}

} // namespace ov::pulse
