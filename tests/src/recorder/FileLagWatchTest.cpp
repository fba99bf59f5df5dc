#include "src/recorder/FileLagWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Word = FileLagWatch::Word;

// One check: the moment, what a kill would lose then (-1: nothing waits for
// the disk; a reset of the watch before it: a new file), what the log is
// told, and the figure past which it is told again.
struct Step {
    std::int64_t nowMs;
    std::int64_t behindMs;
    Word word;
    std::int64_t nextWordMs = 0;
    bool resetFirst = false;
};

struct Case {
    std::string name;
    std::vector<Step> steps;
};

const char* nameOf(Word word)
{
    switch (word) {
    case Word::None:
        return "nothing";
    case Word::Behind:
        return "behind";
    case Word::FurtherBehind:
        return "further behind";
    case Word::BackInStep:
        return "back in step";
    }
    return "?";
}

} // namespace

// A kill may lose the last second without a word, and the log speaks 250 ms
// before that, or before what it said last; back in step after a second
// within 750 ms: one line when the file falls behind, another only near twice
// that, one when it is back, and never one a picture.
TEST(FileLagWatch, TellsBeforeAKillWouldLoseMoreThanItStoodByAndWhenSteadyBackInStep)
{
    const std::vector<Case> cases {
        {"within the second less the margin, nothing",
            {{1000, 30, Word::None}, {1033, 500, Word::None}, {1066, 750, Word::None}, {1100, 0, Word::None}}},
        {"nothing waiting, nothing however long", {{1000, -1, Word::None}, {9000, -1, Word::None}}},
        {"behind once, further only near twice the figure told",
            {{1000, 30, Word::None}, {1033, 760, Word::Behind, 1520}, {1066, 1000, Word::None},
                {1100, 1270, Word::None}, {1133, 1280, Word::FurtherBehind, 2560}, {1166, 2000, Word::None}}},
        {"back in step after a second within the second less the margin",
            {{1000, 800, Word::Behind, 1600}, {1100, 700, Word::None}, {1600, 100, Word::None},
                {2099, 740, Word::None}, {2100, 60, Word::BackInStep}, {2133, 60, Word::None},
                {2166, 800, Word::Behind, 1600}}},
        {"a moment past it again restarts the second",
            {{1000, 800, Word::Behind, 1600}, {1100, 100, Word::None}, {1600, 900, Word::None},
                {1700, 100, Word::None}, {2600, 100, Word::None}, {2700, 100, Word::BackInStep}}},
        {"nothing waiting is in step",
            {{1000, 800, Word::Behind, 1600}, {1100, -1, Word::None}, {2100, -1, Word::BackInStep}}},
        {"a new file forgets the last one's word",
            {{1000, 800, Word::Behind, 1600}, {1033, 800, Word::Behind, 1600, true}, {1066, 810, Word::None}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLagWatch watch(1000, 250, 1000);
        for (const Step& step : c.steps) {
            if (step.resetFirst)
                watch.reset();
            // (The steady clock stands far from zero.)
            const std::int64_t now = 100000 + step.nowMs;
            const std::int64_t oldest = step.behindMs < 0 ? -1 : now - step.behindMs;
            const FileLagWatch::Told told = watch.check(now, oldest);
            EXPECT_EQ(told.word, step.word)
                << "at " << step.nowMs << " ms, " << step.behindMs << " ms behind: told " << nameOf(told.word);
            if (step.word != Word::None) {
                EXPECT_EQ(told.behindMs, std::max<std::int64_t>(step.behindMs, 0)) << "at " << step.nowMs << " ms";
            }
            EXPECT_EQ(told.nextWordMs, step.nextWordMs) << "at " << step.nowMs << " ms";
        }
    }
}
