#include "src/audio/ClockFollower.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

ClockFollower::ClockFollower(int rate)
    : msPerFrame_(1000.0 / (rate > 0 ? rate : 1))
{
}

void ClockFollower::reset()
{
    frames_ = 0;
    resampled_ = 0;
    bins_.clear();
    slope_.reset();
    measuredOverMs_ = 0;
    level_.reset();
    place_.reset();
    off_ = 0;
    ratio_ = 1;
}

std::optional<double> ClockFollower::driftPpm() const
{
    if (!slope_)
        return std::nullopt;
    return -*slope_ * 1e6;
}

double ClockFollower::blockCame(double lastMs, std::int64_t samples, bool opens)
{
    if (samples <= 0)
        return ratio_;
    if (opens)
        reset();
    // The bin before is complete once a block comes after it: everything
    // up to the block before counts.
    if (!bins_.empty() && lastMs - binStartMs_ >= kBinMs)
        update(lastMs_);
    frames_ += samples;
    const Point point {lastMs, lastMs - double(frames_) * msPerFrame_};
    if (bins_.empty() || lastMs - binStartMs_ >= kBinMs) {
        bins_.push_back(point);
        binStartMs_ = lastMs;
    } else if (point.y < bins_.back().y) {
        bins_.back() = point;
    }
    lastMs_ = lastMs;
    resampled_ += double(samples) / ratio_;
    return ratio_;
}

std::optional<double> ClockFollower::hullSlope(double nowMs)
{
    while (!bins_.empty() && bins_.front().t < nowMs - kSlopeWindowMs)
        bins_.pop_front();
    if (bins_.size() < 3 || bins_.back().t - bins_.front().t < kLeastSpanMs)
        return std::nullopt;
    // The lower hull, left to right: each point turns the hull upwards.
    std::vector<Point> hull;
    double sum = 0;
    for (const Point& p : bins_) {
        sum += p.t;
        while (hull.size() >= 2) {
            const Point& a = hull[hull.size() - 2];
            const Point& b = hull.back();
            if ((b.t - a.t) * (p.y - a.y) - (b.y - a.y) * (p.t - a.t) > 0)
                break;
            hull.pop_back();
        }
        hull.push_back(p);
    }
    // Its edge over the bins' middle.
    const double middle = sum / double(bins_.size());
    std::size_t i = 0;
    while (i + 2 < hull.size() && hull[i + 1].t < middle)
        ++i;
    const double slope = (hull[i + 1].y - hull[i].y) / (hull[i + 1].t - hull[i].t);
    if (std::abs(slope) > kMostDrift)
        return std::nullopt;
    measuredOverMs_ = bins_.back().t - bins_.front().t;
    return slope;
}

std::optional<ClockFollower::Point> ClockFollower::levelAt(double nowMs) const
{
    std::optional<Point> level;
    for (auto it = bins_.rbegin(); it != bins_.rend() && it->t >= nowMs - kLevelWindowMs; ++it) {
        const double carried = it->y + *slope_ * (nowMs - it->t);
        if (!level || carried < level->y)
            level = Point {it->t, carried};
    }
    return level;
}

void ClockFollower::update(double nowMs)
{
    // Sound after a time without any is a step at once: carried along the
    // slope over that time, the floor before it would seem to have drifted.
    if (level_ && slope_ && bins_.back().y - (level_->y + *slope_ * (nowMs - level_->t)) > kGapMs)
        bins_.erase(bins_.begin(), std::prev(bins_.end()));
    if (const std::optional<double> slope = hullSlope(nowMs))
        slope_ = slope;
    if (!slope_)
        return;
    // The floor's level carried to now, and when the bin that sets it came.
    const std::optional<Point> level = levelAt(nowMs);
    if (!level)
        return;
    // Where the resampled stream's floor lies now.
    const double floor = level->y + (double(frames_) - resampled_) * msPerFrame_;
    if (!place_)
        place_ = floor;
    if (level_) {
        // Where the floor was, carried along the slope: a level well off it
        // is a step, and the floor's place follows it (it lay off it as
        // much as before). Sound after a step up (a gap, a source held back
        // for good) lies where it was taken; a step down shows that the
        // blocks before it were all held back. Either way the bins before
        // the step would join the two levels into a slope.
        const double jump = level->y - (level_->y + *slope_ * (nowMs - level_->t));
        if (std::abs(jump) > kStepMs) {
            place_ = floor - off_;
            const double from = jump > 0 ? nowMs - kLevelWindowMs : level->t;
            while (!bins_.empty() && bins_.front().t < from)
                bins_.pop_front();
        }
    }
    level_ = Point {nowMs, level->y};
    off_ = floor - *place_;
    const double off = off_;
    const double nudge = std::clamp(off / kDrainMs, -kMostNudge, kMostNudge);
    ratio_ = std::round((1 - *slope_) / (1 + nudge) * kRatioSteps) / kRatioSteps;
}
