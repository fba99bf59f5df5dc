#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QString>

// Files the Media tab's tests put in its folders; the folders are made first.

// An empty file.
inline void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// A picture of one colour, written in `format` whatever the suffix says.
inline void writePicture(const QString& path, QColor color, QSize size = {1280, 720}, const char* format = "JPEG")
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, format));
}
