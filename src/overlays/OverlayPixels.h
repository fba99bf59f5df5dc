#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

// The pixel work of overlay pictures: transparency from brightness or from a
// key colour, and the cover fit.
class OverlayPixels {
public:
    // Pixels closer than this to the key colour become transparent.
    static constexpr int kKeyDistance = 60;

    // A 32-bit ARGB (not premultiplied) copy of `source` with the
    // transparency the flags ask for. Per pixel, c is the alpha when it is
    // below 255, else the brightest channel. Luma alpha spreads the colour
    // back to full strength (r * 255 / c) and takes c as alpha; the key makes
    // pixels within kKeyDistance of `key` transparent and the others opaque.
    static QImage transparency(const QImage& source, bool lumaAlpha, bool keyTransparent, const QColor& key);

    // The frame's pixels as a picture to paint on. Frames are opaque, and an
    // opaque 32-bit pixel reads the same premultiplied or not: painting in
    // the premultiplied format takes the painter's fast path and writes the
    // frame's own pixels.
    static QImage paintable(QImage& frame);

    // Scales `source` to cover `target` and keeps the centre rows or columns.
    static QImage coverFit(const QImage& source, const QSize& target);
};
