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
// rate also where its end was known or its picture handed a little late
// (a second back at the most, the moments before told); only a look that
// itself came late jumps, and counts what it left out.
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
        {"showing, a gap shorter than the wait", {s + 200 * kMs, s + 167 * kMs, 0, s, s, true, false}, -1, 0, 0, 0},
        {"showing, late pictures waited for", {s + 1100 * kMs, s + 1067 * kMs, 0, s, s, true, false}, s + kPeriod,
            s + 3 * kPeriod, 3, 0},
        {"known gone at once", {s + 40 * kMs, s + 7 * kMs, 0, s, s, false, false}, s + kPeriod, s + kPeriod, 1, 0},
        {"known gone, its end known 330 ms after its last picture",
            {s + 330 * kMs, s + 297 * kMs, 0, s + 20 * kMs, s, false, false}, s + kPeriod, s + 9 * kPeriod, 9, 0},
        {"known gone, its last picture handed 1.3 s after its moment: a second caught up, the rest told",
            {s + 1330 * kMs, s + 1297 * kMs, 0, s + 1300 * kMs, s, false, false}, s + 10 * kPeriod, s + 39 * kPeriod,
            30, 9},
        {"known gone, its end known 3 s late: a second caught up, the rest told",
            {s + 3030 * kMs, s + 2997 * kMs, 0, s + 20 * kMs, s, false, false}, s + 61 * kPeriod, s + 90 * kPeriod, 30,
            60},
        {"a look 1.5 s late", {s + 3000 * kMs, s + 1500 * kMs, s + 1500 * kMs, s, s, false, false},
            s + 1500 * kMs + kPeriod, s + 3000 * kMs, 2, 44},
        {"the stop fills at the rate", {s + 3000 * kMs, 0, s + 1500 * kMs, s, s, false, true}, s + 1500 * kMs + kPeriod,
            s + 1500 * kMs + 45 * kPeriod, 45, 0},
        {"a stand-in waits for its moment", {s + 1520 * kMs, s + 1487 * kMs, s + 1500 * kMs, s, s, false, false}, -1, 0,
            0, 0},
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
        EXPECT_NEAR(plan.skippedSince(0), c.skipped, 1); // (the moments' grid is whole nanoseconds)
    }
}

// A late look's skipped moments count only from an output's own start: a
// push that began a moment ago is told none of the moments before it.
TEST(PictureGapPlan, SkippedMomentsCountFromTheOutputsStart)
{
    const std::int64_t start = 10000 * kMs;
    // A look 400 ms late: the moments from the start to it.
    const PictureGapPlan late(kRules, {start + 500 * kMs, start + 100 * kMs, 0, 0, 0, false, false});
    ASSERT_EQ(late.moments().size(), 2u);
    EXPECT_EQ(late.skippedSince(start), int((500 * kMs - 1) / kPeriod));
    EXPECT_EQ(late.skippedSince(start + 600 * kMs), 0);
    // A look on time catches up a second, which begins before the start.
    const PictureGapPlan onTime(kRules, {start + 500 * kMs, start + 467 * kMs, 0, 0, 0, false, false});
    EXPECT_EQ(onTime.moments().size(), 30u);
    EXPECT_EQ(onTime.skippedSince(start), 0);
}
