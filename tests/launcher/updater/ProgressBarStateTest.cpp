/*
 * Checks a progress bar whose state travels as text: a sign, the position, a slash and the
 * maximum. Setters that would break 0 <= position <= maximum must return false, and a text that
 * cannot be read turns the bar into an invalid one that draws full. The row colours are compared
 * number by number.
 */
#include "launcher/updater/ProgressBarState.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressBar, TextCarriesTheState)
{
    ProgressBarState bar;
    EXPECT_EQ(bar.text(), "-0/100");
    EXPECT_TRUE(bar.setSign(true));
    EXPECT_TRUE(bar.setPosition(40));
    EXPECT_EQ(bar.text(), "+40/100");
    EXPECT_EQ(bar.position(), 40);
    EXPECT_TRUE(bar.setMaximum(200));
    EXPECT_EQ(bar.text(), "+40/200");
    // 40 of 200 is a fifth, and a fifth of 560 pixels is 112.
    EXPECT_EQ(bar.filledWidth(560), 112);
    bar.reset();
    EXPECT_EQ(bar.text(), "-0/100");
}

TEST(ProgressBar, RefusesChangesThatBreakTheState)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas capture nothing; each gets a new
        // bar at 0 of 100.
        bool (*change)(ProgressBarState&);
    } cases[] = {
        {"position past the maximum", [](ProgressBarState& b) { return b.setPosition(101); }},
        {"negative position", [](ProgressBarState& b) { return b.setPosition(-1); }},
        {"maximum of 0", [](ProgressBarState& b) { return b.setMaximum(0); }},
        {"maximum under the position", [](ProgressBarState& b) { return b.setPosition(50) && b.setMaximum(49); }},
    };
    for (const Case& c : cases) {
        ProgressBarState bar;
        EXPECT_FALSE(c.change(bar)) << c.what;
        EXPECT_GE(bar.position(), 0) << c.what;
        EXPECT_LE(bar.position(), bar.maximum()) << c.what;
    }
}

TEST(ProgressBar, InvalidTextsDrawAFullBar)
{
    // Besides bad syntax, the list has a maximum of 0, a position past its maximum, and a number
    // too large for 64 bits.
    for (const char* text : {"", "+0", "x0/100", "+5/0", "+9/5", "+-1/5", "+1/2/3", "+a/100", "+1/100000000000000000000"}) {
        ProgressBarState bar;
        bar.setText(text);
        EXPECT_EQ(bar.maximum(), -1) << text;
        EXPECT_EQ(bar.position(), -1) << text;
        EXPECT_EQ(bar.filledWidth(560), 560) << text;
        EXPECT_FALSE(bar.setPosition(1)) << text;
    }
}

// Red falls by 28 a row, 82, 54, 26, then climbs to 67 and 109; blue stays at 251. With an odd
// height the darkening band gets the extra row.
TEST(ProgressBar, TwoBandsOfBlue)
{
    // A 5-pixel bar: three rows darkening, then two rows lightening.
    const ProgressBarState::Colour expected[] = {
        {82, 177, 251}, {54, 165, 251}, {26, 152, 251}, {67, 170, 251}, {109, 189, 251}};
    for (int row = 0; row < 5; ++row) {
        const auto c = ProgressBarState::rowColour(row, 5);
        EXPECT_EQ(c.red, expected[row].red) << row;
        EXPECT_EQ(c.green, expected[row].green) << row;
        EXPECT_EQ(c.blue, expected[row].blue) << row;
    }
}

} // namespace
