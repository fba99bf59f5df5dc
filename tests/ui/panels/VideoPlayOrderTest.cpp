/*
 * Checks the row arithmetic behind the playing modes and the text form of a duration, with no
 * player or window. VideoPlayOrder gets the current row, the row count, the mode, a test for
 * usable rows and a source of random draws; it answers with a row, or -1 when nothing follows. The
 * fixed draws from sequence make shuffle predictable.
 */
#include "ui/panels/MediaDuration.h"
#include "ui/panels/VideoPlayOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const auto allRows = [](int) { return true; };

VideoPlayOrder::Draw sequence(std::vector<int> draws)
{
    auto index = std::make_shared<size_t>(0);
    // Draws repeat from the start once used up, so the vector must not be empty. The position sits
    // behind a shared pointer so that copies of the Draw advance together: {2, 1, 3} with bound 4
    // gives 2, 1, 3, 2.
    return [draws, index](int bound) { return draws[(*index)++ % draws.size()] % bound; };
}

} // namespace

TEST(VideoPlayOrder, FiveModesTable)
{
    struct Case {
        int mode;
        int current;
        // True for a step the user asked for, false for the end of a file. At row 3 of 4 in
        // VideoOrder the end gives -1, while the user's step wraps to 0.
        bool user;
        int next;
        int previous;
    } cases[] = {
        {VideoOrder, 1, false, 2, 0},
        {VideoOrder, 3, false, -1, 2},
        {VideoOrder, 3, true, 0, 2},
        {VideoOrder, 0, false, 1, -1},
        {VideoLoop, 3, false, 0, 2},
        {VideoLoop, 0, true, 1, 3},
        {VideoOnce, 1, false, -1, -1},
        {VideoOnce, 3, true, 0, -1},
        {VideoSinglecycle, 2, false, 2, 2},
        {VideoSinglecycle, 3, true, 0, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoPlayOrder::next(c.current, 4, c.mode, c.user, allRows, sequence({0})), c.next)
            << "mode " << c.mode << " row " << c.current << " user " << c.user;
        // previous takes no user flag, so its column is compared only in rows where that flag is
        // false.
        if (!c.user) {
            EXPECT_EQ(VideoPlayOrder::previous(c.current, 4, c.mode, allRows, sequence({0})), c.previous)
                << "mode " << c.mode << " row " << c.current;
        }
    }
}

TEST(VideoPlayOrder, ShuffleNeverRepeatsAndSingleRowGivesItself)
{
    // The drawn rows 2 (current) and 1 are refused until 3 comes.
    const auto holes = [](int row) { return row != 1; };
    EXPECT_EQ(VideoPlayOrder::next(2, 4, VideoShuffle, false, holes, sequence({2, 1, 3})), 3);
    EXPECT_EQ(VideoPlayOrder::next(0, 1, VideoShuffle, false, allRows, sequence({0})), 0);
    EXPECT_EQ(VideoPlayOrder::next(0, 1, VideoLoop, false, allRows, sequence({0})), 0);
    // Rows without a file are skipped by the searches.
    EXPECT_EQ(VideoPlayOrder::next(0, 4, VideoOrder, false, holes, sequence({0})), 2);
    // With no current row the search does not begin at row 0.
    EXPECT_EQ(VideoPlayOrder::next(-1, 4, VideoOrder, false, allRows, sequence({0})), -1);
    for (int i = 0; i < 50; ++i)
        EXPECT_NE(VideoPlayOrder::next(1, 3, VideoShuffle, false, allRows, VideoPlayOrder::defaultDraw()), 1);
}

TEST(MediaDuration, Formats)
{
    struct Case {
        int seconds;
        // 3725 is 1 hour, 2 minutes and 5 seconds. Anything below one second is shown as one, and
        // hours run on past two digits.
        const char* text;
    } cases[] = {{3725, "01:02:05"}, {0, "00:00:01"}, {-4, "00:00:01"}, {40000, "11:06:40"}, {59, "00:00:59"},
        {360000, "100:00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(MediaDuration::format(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}
