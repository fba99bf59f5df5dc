#pragma once

#include <functional>

// The slide show's play modes over the packed picture grid, whose pictures
// are numbered in reading order.
enum PicturePlayType {
    PictureOrder = 0,
    PictureLoop = 1,
    PictureShuffle = 2,
    PictureSingleOnly = 3,
};

class PictureShowOrder {
public:
    using Draw = std::function<int(int bound)>;

    // The picture after `index` among `count`; -1 for none (the end of an
    // Order run, no current picture, an unknown mode). Shuffle never gives
    // the same picture twice in a row unless it is the only one.
    static int next(int index, int count, int mode, const Draw& draw);
};
