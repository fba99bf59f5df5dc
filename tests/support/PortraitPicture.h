#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

// A camera frame with a portrait in its middle: the photo as a square as
// tall as the frame on a flat blue-grey, rows stored bottom-up as the engine
// keeps its frames.
inline QImage portraitPicture(const QString& photoPath, int width = 1280, int height = 720)
{
    const QImage photo(photoPath);
    QImage frame(width, height, QImage::Format_ARGB32);
    frame.fill(QColor(90, 100, 110));
    QPainter p(&frame);
    p.drawImage(QRect((width - height) / 2, 0, height, height), photo);
    p.end();
    return frame.mirrored(false, true);
}
