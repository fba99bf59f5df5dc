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

// A recording the Record grid lists, as small as one can be: an MP4 or MOV
// whose index names one picture, an FLV with one key frame's tag, anything
// else a few bytes. None of them decodes: the grid judges only the layout.
inline void writeRecording(const QString& path)
{
    const auto box = [](const char* type, const QByteArray& body) {
        const quint32 size = quint32(8 + body.size());
        QByteArray out;
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char(size >> shift));
        return out + QByteArray(type, 4) + body;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    QByteArray bytes("recording");
    if (suffix == QLatin1String("mp4") || suffix == QLatin1String("mov")) {
        QByteArray trackHeader(84, '\0');
        trackHeader[15] = 1; // track 1
        QByteArray handler(24, '\0');
        handler.replace(8, 4, "vide");
        QByteArray sampleSizes(12, '\0');
        sampleSizes[11] = 1; // one sample
        bytes = box("ftyp", QByteArray("isom\0\0\0\0isom", 12))
            + box("moov",
                box("trak",
                    box("tkhd", trackHeader)
                        + box("mdia", box("hdlr", handler) + box("minf", box("stbl", box("stsz", sampleSizes))))));
    } else if (suffix == QLatin1String("flv")) {
        // Header, the first previous-tag size, one video tag holding an
        // H.264 key frame's picture (not the decoder set-up), its size.
        bytes = QByteArray("FLV\x01\x01\0\0\0\x09\0\0\0\0", 13) + QByteArray("\x09\0\0\x05\0\0\0\0\0\0\0", 11)
            + QByteArray("\x17\x01\0\0\0", 5) + QByteArray("\0\0\0\x10", 4);
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}
