#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// The pictures the media lists make from files: grid thumbnails, list
// thumbnails, slide frames, and the one name under which a video's
// thumbnail is stored, used alike by whoever writes, reads, renames or
// previews it.
class MediaThumbnails {
public:
    static constexpr QSize kGridSize{100, 75};
    static constexpr QSize kVideoListSize{80, 60};
    static constexpr QSize kSlideSize{640, 480};

    // The stored thumbnail's file name: the media file's name, suffix
    // included, followed by ".PNG" (clip.mp4 -> clip.mp4.PNG).
    static QString thumbnailFileName(const QString& mediaPath);
    static QString thumbnailPath(const QString& folder, const QString& mediaPath);
    // Moves a stored thumbnail along with its renamed media file; false when
    // there was none or it could not be moved.
    static bool moveThumbnail(const QString& folder, const QString& oldMediaPath, const QString& newMediaPath);
    // Writes a thumbnail as a PNG picture whole or not at all: a kill or a
    // full disk leaves the old thumbnail (or none) under `path`, never a
    // part of the new one. False when nothing was written.
    static bool store(const QImage& thumbnail, const QString& path);

    // Reads a picture whatever its suffix says (.jpe and .jfif are JPEG
    // files Qt has no format name for). With a bound, large pictures are
    // decoded at a reduced size that still covers the bound.
    static QImage decodePicture(const QString& path, QSize bound = QSize());

    // 100 x 75 on black: scaled to height 75, centred across (Record and
    // Snapshot grids).
    static QImage gridThumbnail(const QImage& source);
    // 100 x 75 on black: the picture fitted whole and centred (picture list).
    static QImage pictureListThumbnail(const QImage& source);
    // 80 x 60 on black: the frame fitted whole and centred (video list).
    static QImage videoListThumbnail(const QImage& source);
    // 640 x 480 on black: the picture fitted whole and centred; a null
    // picture gives an all-black frame.
    static QImage slideFrame(const QImage& source);
    // Opaque black ARGB32 canvas.
    static QImage blackCanvas(QSize size);

private:
    static QImage letterbox(const QImage& source, QSize canvas, QSize scaled);
    // The picture fitted whole into `canvas` by its longer side, centred on black.
    static QImage fitWhole(const QImage& source, QSize canvas);
};
