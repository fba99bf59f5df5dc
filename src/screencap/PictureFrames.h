#pragma once

#include <QImage>
#include <QSize>

// The picture work of the still-picture source: fitting a picture to the
// output and drawing the frames of a slide. Frames are bottom row first.
class PictureFrames {
public:
    // Scaled to cover the whole output keeping its aspect ratio, the top-left
    // output-sized part taken, then turned upside down.
    static QImage fit(const QImage& picture, QSize output);
    // An opaque black picture of the output size, what the first picture
    // slides in over.
    static QImage black(QSize output);
    // How far the new picture moves in per tick, at least 1; past the width
    // (no slide) for settings of 0 or less.
    static int slideStep(int pictureWidth, int frameRate, int switchTimeMs);
    // A slide frame: the old picture's columns from `offset` on at the left,
    // the whole new picture from output width − offset on.
    static QImage slideFrame(const QImage& previous, const QImage& current, int offset, QSize output);
};
