#pragma once

#include <QImage>
#include <QSize>

// The picture a background video shows in the grid: the video's frame
// scaled to fit 80 × 60 whole, centred on opaque black.
class ThumbnailFit {
public:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 60;

    // The largest size of the frame's shape that fits 80 × 60 on both sides
    // (at least 1 × 1 for any non-empty frame).
    static QSize scaledSize(const QSize& frame);
    // The 80 × 60 thumbnail; a null frame gives the black picture.
    static QImage make(const QImage& frame);
};
