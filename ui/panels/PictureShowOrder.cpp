/*
 * Works out the next slide from its arguments alone, with no state between calls.
 */
#include "ui/panels/PictureShowOrder.h"

int PictureShowOrder::next(int index, int count, int mode, const Draw& draw)
{
    if (index < 0 || index >= count)
        return -1;
    switch (mode) {
    case PictureOrder:
        return index + 1 < count ? index + 1 : -1;
    case PictureLoop:
        return (index + 1) % count;
    case PictureShuffle: {
        if (count < 2)
            return index;
        // Draws until a different, valid number comes, so `draw` must be able to give one. A
        // single picture has already returned above, or this would not end.
        for (;;) {
            const int pick = draw(count);
            if (pick != index && pick >= 0 && pick < count)
                return pick;
        }
    }
    case PictureSingleOnly:
        return index;
    default:
        return -1;
    }
}
