#pragma once

#include <cstdint>
#include <deque>
#include <optional>

// How fast a sound source's own clock runs against ours, and by how much to
// resample its sound so that it keeps pace with ours. No microphone's
// crystal runs exactly at the computer's clock (USB and Bluetooth ones are
// commonly tens to a few hundred parts per million off): its sound, counted
// at its nominal rate, runs ever further from the moments it was taken, and
// whatever then pulls it back in place cuts a piece out or leaves a hole.
// Resampled by the ratio of the two clocks, it keeps its place with nothing
// cut out or padded, its pitch moved by no more than the clocks differ.
//
// A block comes late by a varying amount, never early. Against the nominal
// count of the source's samples, the lateness of its blocks lies above a
// floor, which rises in a straight line for a slow clock and falls for a
// fast one. The least late block of each kBinMs of arrivals stands for its
// bin; the floor's slope is the edge of their lower hull at the middle of
// the last kSlopeWindowMs (the line under all of them that lies highest
// over the window). Blocks held back by a busy machine, or handed on late
// for seconds and then caught up, lie above it and count for nothing; a
// line steeper than any clock's drift spans a step (sound after a gap, a
// source held back for good) and is not taken.
//
// The resampled stream is held where its floor lay when the slope became
// known: the floor's level now is the least late bin of the last
// kLevelWindowMs carried along the slope, and what the resampled stream's
// floor lies off its place (what built up before the slope was known, what
// an estimate a little off lets build up since) is drained at no more than
// kMostNudge. A level that jumps by more than kStepMs at once is a step, and
// so is a bin kGapMs later than the floor: the place follows it, and the
// slope is measured anew from there on.
class ClockFollower {
public:
    static constexpr double kBinMs = 500;
    // The slope is known once the bins span this long.
    static constexpr double kLeastSpanMs = 3000;
    static constexpr double kSlopeWindowMs = 60000;
    // Longer than a busy machine holds a source back.
    static constexpr double kLevelWindowMs = 10000;
    // Beyond this no clock drifts: a steeper floor spans a step.
    static constexpr double kMostDrift = 0.002;
    static constexpr double kStepMs = 5;
    // A bin this much later than the floor is sound after a time without
    // any (as the sound clock takes it): a step at once.
    static constexpr double kGapMs = 250;
    // What the resampled stream's floor lies off its place is drained over
    // this long, and at no more than kMostNudge.
    static constexpr double kDrainMs = 10000;
    static constexpr double kMostNudge = 0.0003;
    // Ratios come in steps of 1/kRatioSteps (15 parts per million), as a
    // resampler's arithmetic holds them (DriftResampler), so that the frames
    // counted here are those that come out; what so coarse a ratio lets
    // build up is drained like the rest.
    static constexpr std::uint32_t kRatioSteps = 1u << 16;

    explicit ClockFollower(int rate);

    // A block of `samples` frames whose last frame was taken at `lastMs` at
    // the latest (when it came, or as its source tells), on the steady
    // clock in milliseconds. A block that `opens` a capture anew starts
    // over: it may come from another device, with a clock of its own.
    // Returns the ratio to resample the block by: the source's frames for
    // one frame on our clock (exactly 1 until the slope is known).
    double blockCame(double lastMs, std::int64_t samples, bool opens = false);
    double ratio() const { return ratio_; }
    // How far the source's clock runs from ours, in parts per million
    // (negative: slow), once the slope is known.
    std::optional<double> driftPpm() const;
    // How long the arrivals the slope was last measured from span.
    double measuredOverMs() const { return measuredOverMs_; }

private:
    struct Point {
        double t; // when the block's last frame was taken at the latest
        double y; // its lateness against the nominal count
    };

    void reset();
    // A bin is complete: the slope, the level and the ratio again.
    void update(double nowMs);
    std::optional<double> hullSlope(double nowMs);
    // The floor's level carried to now (y), and when the bin that sets it came (t).
    std::optional<Point> levelAt(double nowMs) const;

    double msPerFrame_;
    std::int64_t frames_ = 0; // the source's frames so far
    double resampled_ = 0; // the frames they became, resampled
    std::deque<Point> bins_; // least late block of each bin
    std::optional<double> slope_; // of the floor: milliseconds late per millisecond
    double measuredOverMs_ = 0;
    std::optional<Point> level_; // the floor's level at the last update, and when
    double binStartMs_ = 0; // when the last bin began
    double lastMs_ = 0; // the last block's time
    std::optional<double> place_; // where the resampled stream's floor is held
    double off_ = 0; // how far it lay off its place at the last update
    double ratio_ = 1;
};
