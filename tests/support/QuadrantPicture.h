#pragma once

#include <QImage>

// Four flat quadrants as a camera client shows them: light top-left, mid-grey
// top-right, dark bottom-left, black bottom-right. Rows are stored bottom-up,
// as the engine keeps its frames, so an upright delivery is easy to tell.
inline QImage quadrantPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int row = 0; row < h; ++row) {
        const bool shownTop = row >= h / 2; // the last rows in memory are the top
        for (int x = 0; x < w; ++x) {
            const bool left = x < w / 2;
            const int level = shownTop ? (left ? 230 : 128) : (left ? 64 : 0);
            image.setPixel(x, row, qRgba(level, level, level, 255));
        }
    }
    return image;
}
