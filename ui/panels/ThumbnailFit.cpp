/*
 * Letterboxes a frame of any shape onto a fixed opaque black canvas: the target size is worked out
 * in whole pixels, then the frame is scaled to it and drawn centred.
 */
#include "ui/panels/ThumbnailFit.h"

#include <QPainter>

#include <algorithm>

QSize ThumbnailFit::scaledSize(const QSize& frame)
{
    const qint64 w = frame.width();
    const qint64 h = frame.height();
    if (w <= 0 || h <= 0)
        return {};
    // Fit the width first; shapes taller than 4:3 would then overflow the
    // height, so they are fitted to the height instead.
    qint64 sw = kWidth;
    qint64 sh = h * kWidth / w;
    // 1920 × 1080 gives 80 × 45 and stays so; 1080 × 1920 gives 80 × 142 and becomes 33 × 60.
    if (sh > kHeight) {
        sh = kHeight;
        sw = w * kHeight / h;
    }
    // A 1000 × 5 strip divides down to a height of 0, raised to 1 here.
    return QSize(int(std::max<qint64>(sw, 1)), int(std::max<qint64>(sh, 1)));
}

QImage ThumbnailFit::make(const QImage& frame)
{
    QImage thumbnail(kWidth, kHeight, QImage::Format_ARGB32);
    thumbnail.fill(QColor(0, 0, 0, 255));
    const QSize size = scaledSize(frame.size());
    if (frame.isNull() || size.isEmpty())
        return thumbnail;
    const QImage scaled = frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRect(QPoint((kWidth - size.width()) / 2, (kHeight - size.height()) / 2), size), scaled);
    return thumbnail;
}
