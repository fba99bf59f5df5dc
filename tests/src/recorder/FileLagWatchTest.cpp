#include "src/recorder/FileLagWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Word = FileLagWatch::Word;

// One check: the moment, how far behind the file's newest picture is (-1: the
// file holds none; a reset of the watch before it: a new file), what the log
// is told, and the figure past which it is told again.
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

// A bound of 150 ms, back in step after a second within it: one line when the
// file falls behind, another only past twice that, one when it is back, and
// never one a picture.
TEST(FileLagWatch, TellsOnceWhenBehindAgainPastTwiceThatAndWhenSteadyBackInStep)
{
    const std::vector<Case> cases {
        {"within the bound, nothing",
            {{1000, 30, Word::None}, {1033, 100, Word::None}, {1066, 150, Word::None}, {1100, 0, Word::None}}},
        {"no picture yet, nothing however long", {{1000, -1, Word::None}, {9000, -1, Word::None}}},
        {"behind once, further only past twice the figure told",
            {{1000, 30, Word::None}, {1033, 200, Word::Behind, 400}, {1066, 300, Word::None}, {1100, 400, Word::None},
                {1133, 450, Word::FurtherBehind, 900}, {1166, 800, Word::None}}},
        {"back in step after a second within the bound",
            {{1000, 200, Word::Behind, 400}, {1100, 100, Word::None}, {1600, 100, Word::None}, {2099, 140, Word::None},
                {2100, 60, Word::BackInStep}, {2133, 60, Word::None}, {2166, 200, Word::Behind, 400}}},
        {"a moment behind again restarts the second",
            {{1000, 200, Word::Behind, 400}, {1100, 100, Word::None}, {1600, 300, Word::None}, {1700, 100, Word::None},
                {2600, 100, Word::None}, {2700, 100, Word::BackInStep}}},
        {"a new file forgets the last one's word",
            {{1000, 200, Word::Behind, 400}, {1033, 200, Word::Behind, 400, true}, {1066, 210, Word::None}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileLagWatch watch(150, 1000);
        for (const Step& step : c.steps) {
            if (step.resetFirst)
                watch.reset();
            const std::int64_t newest = step.behindMs < 0 ? -1 : step.nowMs - step.behindMs;
            const FileLagWatch::Told told = watch.check(step.nowMs, newest);
            EXPECT_EQ(told.word, step.word)
                << "at " << step.nowMs << " ms, " << step.behindMs << " ms behind: told " << nameOf(told.word);
            if (step.word != Word::None) {
                EXPECT_EQ(told.behindMs, step.behindMs) << "at " << step.nowMs << " ms";
            }
            EXPECT_EQ(told.nextWordMs, step.nextWordMs) << "at " << step.nowMs << " ms";
        }
    }
}
