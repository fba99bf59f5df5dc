/*
 * Chooses a row number from the current one and keeps no state: the row count, the row test and
 * the random source all come in as arguments. A current row out of range gives -1; otherwise the
 * mode picks a stepwise search, a random draw, the same row or none.
 */
#include "ui/panels/VideoPlayOrder.h"

#include <QRandomGenerator>

VideoPlayOrder::Draw VideoPlayOrder::defaultDraw()
{
    return [](int bound) { return static_cast<int>(QRandomGenerator::global()->bounded(bound)); };
}

int VideoPlayOrder::adjacent(int current, int rowCount, int direction, bool wrap, const HasRow& hasRow)
{
    // With wrap, the last of the rowCount steps lands on current itself, so a lone usable row is
    // returned again.
    for (int step = 1; step <= rowCount; ++step) {
        int row = current + direction * step;
        if (row < 0 || row >= rowCount) {
            if (!wrap)
                return -1;
            // Adding rowCount keeps the remainder from going negative: one step back from row 0 of
            // 5 is (-1 + 5) % 5 = 4.
            row = (row + rowCount) % rowCount;
        }
        if (hasRow(row))
            return row;
    }
    return -1;
}

int VideoPlayOrder::random(int current, int rowCount, const HasRow& hasRow, const Draw& draw)
{
    // The draw loop below can end only if another usable row exists, so that is settled first.
    bool other = false;
    for (int row = 0; row < rowCount && !other; ++row)
        other = row != current && hasRow(row);
    if (!other)
        return current;
    for (;;) {
        const int row = draw(rowCount);
        if (row != current && row >= 0 && row < rowCount && hasRow(row))
            return row;
    }
}

int VideoPlayOrder::next(int current, int rowCount, int mode, bool userAction, const HasRow& hasRow, const Draw& draw)
{
    if (current < 0 || current >= rowCount)
        return -1;
    switch (mode) {
    case VideoOrder:
        return adjacent(current, rowCount, 1, userAction, hasRow);
    case VideoLoop:
        return adjacent(current, rowCount, 1, true, hasRow);
    case VideoShuffle:
        return random(current, rowCount, hasRow, draw);
    case VideoOnce:
        return userAction ? adjacent(current, rowCount, 1, true, hasRow) : -1;
    case VideoSinglecycle:
        return userAction ? adjacent(current, rowCount, 1, true, hasRow) : current;
    default:
        return -1;
    }
}

int VideoPlayOrder::previous(int current, int rowCount, int mode, const HasRow& hasRow, const Draw& draw)
{
    if (current < 0 || current >= rowCount)
        return -1;
    switch (mode) {
    case VideoOrder:
        return adjacent(current, rowCount, -1, false, hasRow);
    case VideoLoop:
        return adjacent(current, rowCount, -1, true, hasRow);
    case VideoShuffle:
        return random(current, rowCount, hasRow, draw);
    case VideoOnce:
        // Going back, Once gives no row and Singlecycle stays put, while a press of next moves on
        // in both.
        return -1;
    case VideoSinglecycle:
        return current;
    default:
        return -1;
    }
}
