/*
 * Turns a stored snapshot into a small picture of fixed size by scaling and cutting out the
 * middle, and stores new snapshots as files.
 */
#include "ui/effects/store/EffectThumbnails.h"

#include "app/settings/WholeFile.h"

#include <QIODevice>
#include <QPainter>

QImage EffectThumbnails::configThumbnail(const QString& path)
{
    QImage out(kConfigWidth, kConfigHeight, QImage::Format_ARGB32);
    out.fill(QColor(0, 0, 0, 255));
    const QImage picture(path);
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return out;
    // A landscape picture keeps the full height and overflows in width: 640 x 480 gives w = 640 *
    // 80 / 480 = 106 and h = 80, and the cut below starts at x = (106 - 60) / 2 = 23.
    int w = kConfigWidth;
    int h = kConfigHeight;
    if (picture.height() < picture.width())
        w = picture.width() * kConfigHeight / picture.height();
    else
        h = picture.height() * kConfigWidth / picture.width();
    const QImage scaled
        = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
    const QImage cut = scaled.copy((w - kConfigWidth) / 2, (h - kConfigHeight) / 2, kConfigWidth, kConfigHeight);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.drawImage(0, 0, cut);
    return out;
}

bool EffectThumbnails::storeSnapshot(const QImage& snapshot, const QString& path)
{
    // A null snapshot returns false before the file is touched.
    return !snapshot.isNull()
        && WholeFile::write(path, [&snapshot](QIODevice& out) { return snapshot.save(&out, "JPG"); });
}
