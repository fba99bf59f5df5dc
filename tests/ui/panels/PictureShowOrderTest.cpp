/*
 * Checks which picture index follows which in each play mode, by walking from a start index and
 * comparing the whole sequence.
 */
#include "ui/panels/PictureShowOrder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives the start index and up to `steps` successors. A -1 is recorded and ends the walk, so five
// steps through three pictures in order give just 0, 1, 2, -1.
std::vector<int> run(int start, int count, int mode, int steps, PictureShowOrder::Draw draw)
{
    std::vector<int> seen{start};
    int at = start;
    for (int i = 0; i < steps && at >= 0; ++i) {
        at = PictureShowOrder::next(at, count, mode, draw);
        seen.push_back(at);
    }
    return seen;
}

} // namespace

TEST(PictureShowOrder, SequencesByMode)
{
    const auto zero = [](int) { return 0; };
    EXPECT_EQ(run(0, 3, PictureOrder, 5, zero), (std::vector<int>{0, 1, 2, -1}));
    EXPECT_EQ(run(18, 20, PictureLoop, 3, zero), (std::vector<int>{18, 19, 0, 1}));
    EXPECT_EQ(run(0, 1, PictureLoop, 2, zero), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(run(2, 4, PictureSingleOnly, 2, zero), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(run(0, 1, PictureShuffle, 2, zero), (std::vector<int>{0, 0, 0}));
    // Two pictures alternate, whatever the draws say.
    EXPECT_EQ(run(0, 2, PictureShuffle, 4, [n = 0](int bound) mutable { return n++ % bound; }), (std::vector<int>{0, 1, 0, 1, 0}));
    // Without a current picture there is no successor, even in a loop.
    EXPECT_EQ(PictureShowOrder::next(-1, 3, PictureLoop, zero), -1);
    // A mode outside the known ones ends the show.
    EXPECT_EQ(PictureShowOrder::next(0, 3, 7, zero), -1);
}
