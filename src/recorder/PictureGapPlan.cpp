/*
 * Turns one look at a gap into the moments to fill and the spans left out, all in the constructor;
 * skippedSince later counts the moments in those spans. No state passes between plans, so
 * lastKeptNs must carry the progress.
 */
#include "src/recorder/PictureGapPlan.h"

#include <algorithm>

PictureGapPlan::PictureGapPlan(const Rules& rules, const Look& look)
    : periodNs_(rules.periodNs)
{
    const std::int64_t p = rules.periodNs;
    if (p <= 0 || (look.shows && look.upToNs - look.handedNs < rules.gapNs))
        return;
    const std::int64_t until = look.shows && !look.stopping ? look.upToNs - rules.latePictureNs : look.upToNs;
    const std::int64_t from = look.shows ? look.handedNs : std::min(look.handedNs, look.takenNs);
    const std::int64_t start = std::max(look.lastKeptNs, from);
    std::int64_t at = start + p;
    if (at > until)
        return;
    if (!look.stopping && look.previousLookNs > 0 && look.upToNs - look.previousLookNs > 3 * p) {
        moments_.push_back(at);
        if (at < until) {
            moments_.push_back(until);
            skipped_.push_back({at, until});
        }
        return;
    }
    const std::int64_t floor = until - rules.latePictureNs;
    if (!look.stopping && at < floor) {
        // Rounds up to whole periods: with p 10, start 100 and floor 135, at moves from 110 to
        // 140, leaving out 110, 120 and 130.
        at += (floor - at + p - 1) / p * p; // on the same beat
        skipped_.push_back({start, at});
    }
    for (; at <= until; at += p)
        moments_.push_back(at);
}

int PictureGapPlan::skippedSince(std::int64_t startNs) const
{
    std::int64_t count = 0;
    // Taking off 1 excludes the end moment: 100 to 140 at period 10 gives 39 / 10 = 3. The period
    // cannot be zero here, as the constructor then records no span.
    for (const Skipped& s : skipped_)
        count += std::max<std::int64_t>(0, (s.beforeNs - std::max(s.afterNs, startNs) - 1) / periodNs_);
    return int(count);
}
