/*
 * Cuts frames out of resource strips and measures how much of an overlay shows in a rendered
 * canvas.
 */
#include "tests/ui/panels/PanelWidgetsSupport.h"

QImage resourceFrame(const QString& path, int frame, int frames)
{
    const QImage strip = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (strip.isNull())
        return {};
    // Multiplying before dividing spreads the rounding: in a strip 11 pixels wide with 4 frames,
    // frame 3 starts at 8, not 6.
    return strip.copy(strip.width() * frame / frames, 0, strip.width() / frames, strip.height());
}

double overlayMatch(const QImage& canvas, QPoint at, const QImage& overlay)
{
    const QImage c = canvas.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    int same = 0;
    for (int y = 0; y < overlay.height(); ++y) {
        for (int x = 0; x < overlay.width(); ++x) {
            const QRgb o = overlay.pixel(x, y);
            if (qAlpha(o) != 255)
                continue;
            ++opaque;
            const QPoint p = at + QPoint(x, y);
            // A pixel outside the canvas counts as different; the canvas's alpha is ignored.
            if (c.rect().contains(p) && (c.pixel(p) & 0xFFFFFF) == (o & 0xFFFFFF))
                ++same;
        }
    }
    // -1 marks an overlay without opaque pixels, as 0 means that none matched.
    return opaque ? double(same) / opaque : -1.0;
}
