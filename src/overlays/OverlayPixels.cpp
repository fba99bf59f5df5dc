/*
 * Prepares pictures to be laid over a frame: one step derives an alpha channel from brightness or
 * a key colour, another scales and crops a picture to fill a target size. Both return new images
 * and leave the source alone. paintable instead returns a second QImage over the frame's own
 * memory, so the frame must outlive that view and keep its buffer. No state is kept between calls.
 */
#include "src/overlays/OverlayPixels.h"

#include <algorithm>
#include <cstdint>

QImage OverlayPixels::transparency(const QImage& source, bool lumaAlpha, bool keyTransparent, const QColor& key)
{
    const QImage in = source.convertToFormat(QImage::Format_ARGB32);
    QImage out(in.size(), QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const int kr = key.red(), kg = key.green(), kb = key.blue();
    constexpr int kKeySquared = kKeyDistance * kKeyDistance;
    for (int y = 0; y < in.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(in.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < in.width(); ++x) {
            const QRgb p = src[x];
            const int a = qAlpha(p), r = qRed(p), g = qGreen(p), b = qBlue(p);
            const int c = a < 255 ? a : std::max({r, g, b});
            int nr = r, ng = g, nb = b;
            if (lumaAlpha) {
                // A zero c would be the divisor below.
                if (c == 0) {
                    nr = ng = nb = 0;
                } else {
                    // An opaque (100, 50, 0) has c = 100 and becomes (255, 127, 0). When c is the
                    // source alpha, a channel can be larger than it, hence the cap at 255.
                    nr = std::min(255, r * 255 / c);
                    ng = std::min(255, g * 255 / c);
                    nb = std::min(255, b * 255 / c);
                }
            }
            int alpha = 0;
            if (keyTransparent) {
                const int dr = r - kr, dg = g - kg, db = b - kb;
                // Comparing squares avoids a root: the limit is 60 * 60 = 3600, so a difference of
                // (59, 0, 0) gives 3481 and is transparent, while (60, 0, 0) stays opaque. The
                // test uses the source colour, not the one spread above.
                alpha = dr * dr + dg * dg + db * db < kKeySquared ? 0 : 255;
            } else {
                alpha = a != 0 ? c : 0;
            }
            dst[x] = qRgba(nr, ng, nb, alpha);
        }
    }
    return out;
}

QImage OverlayPixels::coverFit(const QImage& source, const QSize& target)
{
    const int sw = source.width(), sh = source.height();
    const int tw = target.width(), th = target.height();
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return QImage();
    // Cross products compare the two aspect ratios exactly, and 64 bits hold them without
    // overflow.
    const std::int64_t lhs = std::int64_t(sw) * th, rhs = std::int64_t(tw) * sh;
    QImage fitted;
    if (lhs == rhs) {
        fitted = source.scaled(tw, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (lhs < rhs) {
        // Relatively taller: full width, keep the centre rows.
        const int h = std::max<int>(th, static_cast<int>(std::int64_t(tw) * sh / sw));
        // A 100 x 200 source for a 50 x 50 target becomes 50 x 100 here, and the copy then starts
        // at row 25.
        const QImage scaled = source.scaled(tw, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        fitted = scaled.copy(0, (h - th) / 2, tw, th);
    } else {
        const int w = std::max<int>(tw, static_cast<int>(std::int64_t(sw) * th / sh));
        const QImage scaled = source.scaled(w, th, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        fitted = scaled.copy((w - tw) / 2, 0, tw, th);
    }
    return fitted.convertToFormat(QImage::Format_RGB32);
}

QImage OverlayPixels::paintable(QImage& frame)
{
    // bits() detaches a frame whose pixels are shared, so painting does not reach other copies of
    // it.
    if (frame.format() != QImage::Format_ARGB32)
        return QImage(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
    return QImage(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(),
        QImage::Format_ARGB32_Premultiplied);
}
