#pragma once

#include <QPoint>

#include <vector>

// Where the applied-effect chips stand: three to a row, the first of a row
// at x 25, the next 40 pixels after the previous chip, rows 40 pixels apart.
class ChipLayout {
public:
    static constexpr int kLeft = 25;
    static constexpr int kGap = 40;
    static constexpr int kRowHeight = 40;
    static constexpr int kPerRow = 3;

    // One position per chip width, in order.
    static std::vector<QPoint> positions(const std::vector<int>& widths);
    // The chip area's height for this many chips.
    static int height(int chips) { return (chips + kPerRow - 1) / kPerRow * kRowHeight; }
};
