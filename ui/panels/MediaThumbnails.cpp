/*
 * Names, stores, decodes and scales the pictures shown in the media lists, keeping no state
 * between calls. The stored name is formed in thumbnailFileName alone, and the path and move
 * functions go through it, so changing it orphans thumbnails already on disk. The thumbnail and
 * slide functions work out a target size for the source and pass it to letterbox, which scales to
 * exactly that size and places the result on black. A null source ends as a plain black canvas.
 */
#include "ui/panels/MediaThumbnails.h"

#include "app/settings/WholeFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QPainter>

#include <algorithm>

QString MediaThumbnails::thumbnailFileName(const QString& mediaPath)
{
    // The media suffix stays in the name so that clip.mp4 and clip.flv in one folder get separate
    // thumbnails.
    return QFileInfo(QDir::fromNativeSeparators(mediaPath)).fileName() + QStringLiteral(".PNG");
}

QString MediaThumbnails::thumbnailPath(const QString& folder, const QString& mediaPath)
{
    return QDir(QDir::fromNativeSeparators(folder)).filePath(thumbnailFileName(mediaPath));
}

bool MediaThumbnails::moveThumbnail(const QString& folder, const QString& oldMediaPath, const QString& newMediaPath)
{
    const QString from = thumbnailPath(folder, oldMediaPath);
    const QString to = thumbnailPath(folder, newMediaPath);
    // Equal paths must stop here: the remove below would otherwise delete the very thumbnail that
    // is to be moved.
    if (from == to || !QFileInfo::exists(from))
        return false;
    // QFile::rename does not overwrite, so a thumbnail already stored under the new name has to go
    // first.
    QFile::remove(to);
    return QFile::rename(from, to);
}

bool MediaThumbnails::store(const QImage& thumbnail, const QString& path)
{
    if (thumbnail.isNull())
        return false;
    // Encoded whole in memory first: Qt's PNG writer, when the file under it
    // fails mid-write (a full disk), leaves its encoder's memory behind.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !thumbnail.save(&buffer, "PNG"))
        return false;
    return WholeFile::write(path, [&png](QIODevice& out) { return out.write(png) == png.size(); });
}

QImage MediaThumbnails::decodePicture(const QString& path, QSize bound)
{
    QImageReader reader(QDir::fromNativeSeparators(path));
    reader.setDecideFormatFromContent(true);
    if (bound.isValid()) {
        const QSize full = reader.size();
        // Decoding at twice the bound keeps the later smooth scale sharp
        // while a 24-megapixel JPEG is read at a fraction of its size.
        const QSize cover = bound * 2;
        // With a bound of 240 x 180 the cover is 480 x 360, so a 6000 x 4000 picture is read at
        // 480 x 320. A reader that cannot tell the size beforehand gives an invalid one, and the
        // picture is then decoded in full.
        if (full.isValid() && (full.width() > cover.width() || full.height() > cover.height()))
            reader.setScaledSize(full.scaled(cover, Qt::KeepAspectRatio));
    }
    return reader.read();
}

QImage MediaThumbnails::blackCanvas(QSize size)
{
    QImage canvas(size, QImage::Format_ARGB32);
    canvas.fill(QColor(0, 0, 0, 255));
    return canvas;
}

QImage MediaThumbnails::letterbox(const QImage& source, QSize canvasSize, QSize scaled)
{
    QImage canvas = blackCanvas(canvasSize);
    // An empty target also covers sizes rounded down to zero: fitting 2000 x 10 into 100 x 75
    // gives a height of 10 * 100 / 2000 = 0, hence plain black.
    if (source.isNull() || scaled.isEmpty())
        return canvas;
    const QImage picture = source.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Offsets stop at zero, so a picture wider than the canvas starts at the left edge and is cut
    // on the right.
    const int x = std::max(0, (canvasSize.width() - scaled.width()) / 2);
    const int y = std::max(0, (canvasSize.height() - scaled.height()) / 2);
    painter.drawImage(QPoint(x, y), picture);
    return canvas;
}

QImage MediaThumbnails::gridThumbnail(const QImage& source)
{
    if (source.isNull() || source.height() <= 0)
        return blackCanvas(kGridSize);
    // Only the height decides the scale: 480 x 640 becomes 56 x 75 and stands at x = 22, while
    // 1920 x 1080 becomes 133 x 75, wider than the canvas.
    const int w = source.width() * kGridSize.height() / source.height();
    return letterbox(source, kGridSize, QSize(w, kGridSize.height()));
}

QImage MediaThumbnails::fitWhole(const QImage& source, QSize canvas)
{
    if (source.isNull())
        return blackCanvas(canvas);
    QSize scaled;
    // For a 100 x 75 canvas, 1920 x 1080 becomes 100 x 56 and 600 x 800 becomes 56 x 75. Square
    // pictures take the height branch.
    if (source.width() > source.height())
        scaled = QSize(canvas.width(), source.height() * canvas.width() / source.width());
    else
        scaled = QSize(source.width() * canvas.height() / source.height(), canvas.height());
    return letterbox(source, canvas, scaled);
}

QImage MediaThumbnails::pictureListThumbnail(const QImage& source)
{
    return fitWhole(source, kGridSize);
}

QImage MediaThumbnails::videoListThumbnail(const QImage& source)
{
    return fitWhole(source, kVideoListSize);
}

QImage MediaThumbnails::slideFrame(const QImage& source)
{
    if (source.isNull())
        return blackCanvas(kSlideSize);
    return letterbox(source, kSlideSize, source.size().scaled(kSlideSize, Qt::KeepAspectRatio));
}
