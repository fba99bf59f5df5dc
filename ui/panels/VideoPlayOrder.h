#pragma once

#include <functional>

// The video list's play modes and the choice of the next or previous row.
// Rows without a file are skipped by every search.
enum VideoPlayType {
    VideoOrder = 0,
    VideoLoop = 1,
    VideoShuffle = 2,
    VideoOnce = 3,
    VideoSinglecycle = 4,
};

class VideoPlayOrder {
public:
    using HasRow = std::function<bool(int row)>;
    // Draws a number in [0, bound).
    using Draw = std::function<int(int bound)>;

    // -1 when there is none. `userAction` is a press of the next button, which
    // wraps in every mode but Shuffle.
    static int next(int current, int rowCount, int mode, bool userAction, const HasRow& hasRow, const Draw& draw);
    static int previous(int current, int rowCount, int mode, const HasRow& hasRow, const Draw& draw);
    // A row other than current when there is one, else current.
    static int random(int current, int rowCount, const HasRow& hasRow, const Draw& draw);
    static Draw defaultDraw();

private:
    // The nearest row with a file after (`direction` 1) or before (-1) current.
    static int adjacent(int current, int rowCount, int direction, bool wrap, const HasRow& hasRow);
};
