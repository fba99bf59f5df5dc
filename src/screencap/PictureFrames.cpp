/*
 * Turns pictures into upside-down frames of the output size and joins two such frames into one
 * step of a slide.
 */
#include "src/screencap/PictureFrames.h"

#include <QPainter>

QImage PictureFrames::fit(const QImage& picture, QSize output)
{
    if (picture.isNull() || output.isEmpty())
        return QImage();
    const QImage scaled = picture.scaled(output, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // For a 1920 by 1080 output, a 1000 by 1000 picture is scaled to 1920 by 1920 and its top 1080
    // rows are kept. Flipping before the cut would keep the bottom rows instead.
    return scaled.copy(QRect(QPoint(0, 0), output)).convertToFormat(QImage::Format_ARGB32).mirrored(false, true);
}

QImage PictureFrames::black(QSize output)
{
    QImage image(output, QImage::Format_ARGB32);
    image.fill(QColor(0, 0, 0, 255));
    return image;
}

int PictureFrames::slideStep(int pictureWidth, int frameRate, int switchTimeMs)
{
    // Settings that cannot pace a slide skip it; a step that rounds down to
    // nothing still moves, or the old picture would stay for good.
    if (frameRate <= 0 || switchTimeMs <= 0)
        return pictureWidth + 1;
    // Width 1920 at 25 frames a second and 1000 ms gives 1920000 / 25000 = 76 pixels.
    const long long step
        = static_cast<long long>(pictureWidth) * 1000 / (static_cast<long long>(frameRate) * switchTimeMs);
    return step > 0 ? static_cast<int>(step) : 1;
}

QImage PictureFrames::slideFrame(const QImage& previous, const QImage& current, int offset, QSize output)
{
    QImage frame(output, QImage::Format_ARGB32);
    frame.fill(0);
    QPainter painter(&frame);
    if (!previous.isNull())
        painter.drawImage(QPoint(0, 0), previous, QRect(offset, 0, output.width() - offset, output.height()));
    // At output width 1920 and offset 76, the old picture fills x 0 to 1843 and the new one starts
    // at 1844.
    painter.drawImage(QPoint(output.width() - offset, 0), current);
    return frame;
}
