#include "src/recorder/PictureGapPlan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1000000;
constexpr std::int64_t kPeriod = 1000 * kMs / 30;
const PictureGapPlan::Rules kRules {kPeriod, 250 * kMs, 1000 * kMs};

} // namespace

// Where the stand-ins of a gap go, and what a late look tells as skipped:
// a source known gone gets them from its last picture's own moment, at the
// rate also where its end was known or its picture handed a little late;
// only a look that itself came late jumps, and counts what it left out.
TEST(PictureGapPlan, StandInsFollowTheGapAtTheRateAndALateLookCountsWhatItSkips)
{
    struct Case {
        const char* name;
        PictureGapPlan::Look look;
        std::int64_t first; // -1: none
        std::int64_t last;
        std::size_t count;
        int skipped; // since 0
    };
    const std::int64_t s = 1000 * kMs; // the last picture's moment
    const Case cases[] = {
        {"showing, a gap shorter than the wait", {s + 200 * kMs, 0, s, s, true, false}, -1, 0, 0, 0},
        {"showing, late pictures waited for", {s + 1100 * kMs, 0, s, s, true, false}, s + kPeriod, s + kPeriod * 3, 3,
            0},
        {"known gone at once", {s + 40 * kMs, 0, s, s, false, false}, s + kPeriod, s + kPeriod, 1, 0},
        {"known gone 300 ms after its last picture", {s + 330 * kMs, 0, s + 300 * kMs, s, false, false}, s + kPeriod,
            s + kPeriod * 9, 9, 0},
        {"known gone, its end known 3 s late: a second back", {s + 3030 * kMs, 0, s + 3000 * kMs, s, false, false},
            s + 2000 * kMs + kPeriod, s + 2000 * kMs + kPeriod * 30, 30, 0},
        {"a look 1.5 s late", {s + 3000 * kMs, s + 1500 * kMs, s, s, false, false}, s + 1500 * kMs + kPeriod,
            s + 3000 * kMs, 2, 44},
        {"the stop fills at the rate", {s + 3000 * kMs, s + 1500 * kMs, s, s, false, true}, s + 1500 * kMs + kPeriod,
            s + 1500 * kMs + kPeriod * 45, 45, 0},
        {"a stand-in waits for its moment", {s + 1500 * kMs + 20 * kMs, s + 1500 * kMs, s, s, false, false}, -1, 0, 0,
            0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PictureGapPlan plan(kRules, c.look);
        const std::vector<std::int64_t>& m = plan.moments();
        ASSERT_EQ(m.size(), c.count);
        if (c.count > 0) {
            EXPECT_EQ(m.front(), c.first);
            EXPECT_EQ(m.back(), c.last);
        }
        EXPECT_EQ(plan.skippedSince(0), c.skipped);
    }
}

// A late look's skipped moments count only from an output's own start: a
// push that began a moment ago is told none of the moments before it.
TEST(PictureGapPlan, SkippedMomentsCountFromTheOutputsStart)
{
    const std::int64_t start = 10000 * kMs;
    const PictureGapPlan plan(kRules, {start + 500 * kMs, 0, 0, 0, false, false});
    ASSERT_EQ(plan.moments().size(), 2u);
    EXPECT_EQ(plan.skippedSince(start), int((500 * kMs - 1) / kPeriod));
    EXPECT_EQ(plan.skippedSince(start + 600 * kMs), 0);
}
