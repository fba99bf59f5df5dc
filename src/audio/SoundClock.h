#pragma once

#include <cstdint>
#include <deque>

// When each sample of a sound stream was taken, on the steady clock in
// milliseconds, for a stream that reaches the recorder in blocks. A block
// comes late by a varying amount (the mixer waited for a source that hands
// its sound in large pieces, the machine was busy), never early: the stream
// began no later than any block's arrival less the sound up to that block's
// end, so the earliest such start is kept and samples are counted from it.
//
// Sound that comes more than kGapMs later than the count allows is either
// the first of a large piece (the rest of it follows at once and shows the
// count right) or sound after a stretch without any (a pause, a source that
// stopped). It is held apart until that is known: when kGapWaitMs of
// arrivals pass without the count being shown right, a new stretch starts at
// the time the held sound allows, so time without sound stays without sound.
// A stream whose clock runs slower than the steady clock moves its start on
// once every block of the last kDriftWindowMs has come kDriftMs late, and
// the blocks have come later and later over the window (a source held back
// by a step is as late at the window's end as at its start). The
// window is long: a busy machine holds every block back for a while, and
// some sources hand their sound on late for seconds and then catch up, all
// without any sound missing; a real difference of clocks (a tenth of a
// percent at the most) shows only over many seconds. (The mixing stage
// resamples each source to keep pace with our clock, ClockFollower, so
// that this is left for what a follower cannot keep up with: each such
// move leaves a hole.)
//
// A stream whose source tells when each block was taken is placed as told
// instead (blockTaken): a new stretch wherever the told time leaves the
// count.
class SoundClock {
public:
    static constexpr double kGapMs = 250;
    static constexpr double kGapWaitMs = 300;
    static constexpr double kDriftMs = 10;
    static constexpr double kDriftWindowMs = 10000;
    // How far a told time may lie off the count and still continue it.
    static constexpr double kToldToleranceMs = 1;
    // How long the first arrivals are watched before the start counts as
    // known: long enough for a busy start (an encoder opening, a recording
    // and a push starting together) to be over.
    static constexpr double kSettleMs = 1000;

    explicit SoundClock(int rate);

    void reset();
    // A block of `samples` frames whose last one arrived at `arrivalMs`.
    // A block that `opens` a stream anew (its sound does not go on from the
    // block before) starts a stretch of its own where it allows, even when
    // it comes within kGapMs of the count.
    void blockArrived(double arrivalMs, std::int64_t samples, bool opens = false);
    // A block of `samples` frames whose first one was taken at `takenMs`, as
    // its source tells. A clock is fed either way, not both.
    void blockTaken(double takenMs, std::int64_t samples);
    // The time of sample n of the stream (0 is the first sample of the first
    // block; negative n lies before it). Only meaningful once a block came,
    // and final only below settled().
    double timeOf(std::int64_t n) const;
    bool started() const { return !stretches_.empty(); }
    // Samples whose times no later block will change.
    std::int64_t settled() const { return settled_; }
    std::int64_t samples() const { return samples_; }
    // Samples whose stretch is known: all but those of blocks held while it
    // is not yet known whether a stretch without sound came before them.
    std::int64_t placed() const { return held_.empty() ? samples_ : held_.front().begin; }

private:
    struct Stretch {
        std::int64_t firstSample;
        double startMs; // time of firstSample
        double firstArrivalMs; // when its first block came
    };
    struct Block {
        double arrivalMs;
        std::int64_t begin; // the stream's sample count before the block
        std::int64_t end; // and after it
    };

    double allowedStart(const Block& b, std::int64_t first) const;
    void accept(const Block& b);
    void startStretch(std::int64_t first, double startMs, double arrivalMs);
    // The held blocks begin a stretch of their own, where the least late of
    // them allows, and are held no longer.
    void startStretchOfHeld();

    int rate_;
    std::int64_t samples_ = 0;
    std::int64_t settled_ = 0;
    bool settling_ = true;
    std::deque<Stretch> stretches_;
    std::deque<Block> recent_; // the current stretch's blocks of the drift window
    std::deque<Block> held_; // blocks that came too late to tell yet
};
