#include "src/recorder/PictureGapPlan.h"

#include <algorithm>

PictureGapPlan::PictureGapPlan(const Rules& rules, const Look& look)
    : periodNs_(rules.periodNs)
{
    if (rules.periodNs <= 0 || (look.shows && look.upToNs - look.handedNs < rules.gapNs))
        return;
    const std::int64_t until = look.shows && !look.stopping ? look.upToNs - rules.latePictureNs : look.upToNs;
    const std::int64_t from = look.shows
        ? look.handedNs
        : std::max(std::min(look.handedNs, look.takenNs), look.handedNs - rules.latePictureNs);
    const std::int64_t at = std::max(look.lastKeptNs, from) + rules.periodNs;
    if (at > until)
        return;
    // Late by the look's own clock: the moments since the last stand-in or
    // the last picture handed, not those a source known gone late adds.
    const bool late
        = !look.stopping && until - (std::max(look.lastKeptNs, look.handedNs) + rules.periodNs) > 3 * rules.periodNs;
    if (late) {
        moments_.push_back(at);
        if (at < until)
            moments_.push_back(until);
        return;
    }
    for (std::int64_t m = at; m <= until; m += rules.periodNs)
        moments_.push_back(m);
}

int PictureGapPlan::skippedSince(std::int64_t startNs) const
{
    if (moments_.size() != 2 || moments_[1] - moments_[0] <= periodNs_)
        return 0;
    return int(std::max<std::int64_t>(0, (moments_[1] - std::max(moments_[0], startNs) - 1) / periodNs_));
}
