#pragma once

#include <optional>

// Where the digit keys land. The quick area has two rows of five slots:
// keys 1..5 on the first row, 6..9 and 0 on the second. The animation grid
// (three columns) answers to the digits 1..4 only.
class QuickKeys {
public:
    struct Cell {
        int row = -1;
        int column = -1;
        bool operator==(const Cell&) const = default;
    };

    static constexpr int kRows = 2;
    static constexpr int kColumns = 5;
    static constexpr int kAnimationColumns = 3;

    // The digit of a quick slot; -1 outside the area.
    static int keyForSlot(int row, int column);
    // The slot of a digit 0..9; nothing for any other value.
    static std::optional<Cell> slotForKey(int key);
    // The animation cell a digit plays: 1..4 only.
    static std::optional<Cell> animationCellForDigit(int digit);
    // The number shown on an animation cell: column + 1 on the first row,
    // column + 4 on every later one.
    static int animationKeyNumber(int row, int column);
};
