#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace ov::pulse {

// When the sound of a record stream was taken, on the steady clock, from
// when the server's pieces of it came: the sound up to a piece's end was
// taken before the piece came, so the earliest such moment is the latest
// a block's first sound can have been taken.
//
// An open stream's sound is continuous (the server keeps what the reader
// has not read yet, seconds of it), so a block was taken no later than the
// block before it, plus that block's length. A piece that came when a busy
// machine had held the reader back for a while seems taken that much later;
// continuing the sound before it places it right. Only a step longer than
// kHeldBack is taken for that: a source whose clock runs slower than ours
// seems taken later by a little at every block, and that must show.
class CaptureStamps {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kHeldBack = std::chrono::milliseconds(100);
    // A reader held back takes in all that came meanwhile, so its blocks
    // seem late by at most one of the server's pieces (two seconds at the
    // most of any source known); a longer step is sound the server let go
    // (its buffer was full), and what comes after it starts anew.
    static constexpr auto kLongestHeldBack = std::chrono::milliseconds(3000);

    explicit CaptureStamps(int bytesPerSecond);

    // A stream opened: nothing is pending and nothing continues.
    void reset();
    // `bytes` more sound came at `came`.
    void pieceCame(std::size_t bytes, Clock::time_point came);
    std::size_t pending() const { return pending_; }
    // Takes the first `bytes` of what is pending (no more than that) as one
    // block, read at `now`, and tells when its first sound was taken at the
    // latest.
    Clock::time_point take(std::size_t bytes, Clock::time_point now);

private:
    Clock::duration lengthOf(std::size_t bytes) const;

    double bytesPerSecond_;
    std::size_t pending_ = 0;
    // When each piece pending came, by where it ends in what is pending.
    struct Piece {
        std::size_t end;
        Clock::time_point came;
    };
    std::deque<Piece> pieces_;
    // When the sound after the last block taken was taken at the latest.
    std::optional<Clock::time_point> next_;
};

} // namespace ov::pulse
