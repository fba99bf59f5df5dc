/*
 * Converts between the digit keys and the cells of the quick area and of the animation grid by
 * plain arithmetic, without any state.
 */
#include "ui/livesound/core/QuickKeys.h"

int QuickKeys::keyForSlot(int row, int column)
{
    if (column < 0 || column >= kColumns)
        return -1;
    if (row == 0)
        return column + 1;
    // Column 3 gives 9 and column 4 gives 10 % 10 = 0, so the row ends with the 0 key.
    if (row == 1)
        return (column + 6) % 10;
    return -1;
}

std::optional<QuickKeys::Cell> QuickKeys::slotForKey(int key)
{
    if (key < 0 || key > 9)
        return std::nullopt;
    if (key == 0)
        return Cell {1, 4};
    return Cell {(key - 1) / kColumns, (key - 1) % kColumns};
}

std::optional<QuickKeys::Cell> QuickKeys::animationCellForDigit(int digit)
{
    if (digit < 1 || digit > 4)
        return std::nullopt;
    return Cell {(digit - 1) / kAnimationColumns, (digit - 1) % kAnimationColumns};
}

int QuickKeys::animationKeyNumber(int row, int column)
{
    return row == 0 ? column + 1 : column + 4;
}
