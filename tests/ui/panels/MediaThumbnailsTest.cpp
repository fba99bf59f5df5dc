/*
 * Checks how thumbnails and slide frames are named, moved, shaped, decoded and stored. Apart from
 * one noise image the pictures are of one colour, so a few pixels tell picture from black band.
 * Expected names, rectangles and sizes are written out rather than computed, and files go to a
 * temporary folder of the test's own.
 */
#include "ui/panels/MediaThumbnails.h"

#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

QImage solid(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// Exact, alpha included: a canvas left transparent does not pass as a black band.
bool isBlack(const QImage& image, int x, int y)
{
    return image.pixel(x, y) == qRgba(0, 0, 0, 255);
}

// Each channel may be off by up to 7, which absorbs scaling and JPEG loss.
bool isNear(QRgb pixel, QColor color)
{
    return qAbs(qRed(pixel) - color.red()) < 8 && qAbs(qGreen(pixel) - color.green()) < 8
        && qAbs(qBlue(pixel) - color.blue()) < 8;
}

} // namespace

TEST(MediaThumbnails, OneCanonicalNameForEveryUser)
{
    EXPECT_EQ(MediaThumbnails::thumbnailFileName("/r/clip.mp4"), "clip.mp4.PNG");
    EXPECT_EQ(MediaThumbnails::thumbnailFileName("/r/a.b.mp4"), "a.b.mp4.PNG");
    EXPECT_EQ(MediaThumbnails::thumbnailPath("/v/", "/r/a.b.mp4"), "/v/a.b.mp4.PNG");

    QTemporaryDir dir;
    const QString folder = dir.path();
    // Opening for writing creates an empty file, closed at the end of the statement; the move
    // needs the name, not a valid picture.
    QFile(MediaThumbnails::thumbnailPath(folder, "/r/a.mp4")).open(QIODevice::WriteOnly);
    EXPECT_TRUE(MediaThumbnails::moveThumbnail(folder, "/r/a.mp4", "/r/b.mp4"));
    EXPECT_TRUE(QFile::exists(folder + "/b.mp4.PNG"));
    EXPECT_FALSE(QFile::exists(folder + "/a.mp4.PNG"));
    EXPECT_FALSE(MediaThumbnails::moveThumbnail(folder, "/r/none.mp4", "/r/c.mp4"));
}

// Scaled sides and margins round down. 300x600 in 100x75 gets the width 75 * 300 / 600 = 37.5, so
// 37, and the left margin (100 - 37) / 2 = 31.5, so 31. The grid lets 1280x720 fill the canvas,
// while the list keeps its shape: 100 * 720 / 1280 = 56 rows, starting at row 9.
TEST(MediaThumbnails, LetterboxGeometryTable)
{
    const QColor red(220, 20, 20);
    struct Case {
        const char* what;
        QImage (*make)(const QImage&);
        QSize source;
        QSize canvas;
        QRect picture; // where the picture lands; black elsewhere
    } cases[] = {
        {"grid, 1280x720", &MediaThumbnails::gridThumbnail, {1280, 720}, {100, 75}, {0, 0, 100, 75}},
        {"grid, portrait 300x600", &MediaThumbnails::gridThumbnail, {300, 600}, {100, 75}, {31, 0, 37, 75}},
        {"list, 1280x720", &MediaThumbnails::pictureListThumbnail, {1280, 720}, {100, 75}, {0, 9, 100, 56}},
        {"list, portrait 300x600", &MediaThumbnails::pictureListThumbnail, {300, 600}, {100, 75}, {31, 0, 37, 75}},
        {"video, 1280x720", &MediaThumbnails::videoListThumbnail, {1280, 720}, {80, 60}, {0, 7, 80, 45}},
        {"slide, 1280x720", &MediaThumbnails::slideFrame, {1280, 720}, {640, 480}, {0, 60, 640, 360}},
        {"slide, portrait 720x1280", &MediaThumbnails::slideFrame, {720, 1280}, {640, 480}, {185, 0, 270, 480}},
        {"slide, small 64x48", &MediaThumbnails::slideFrame, {64, 48}, {640, 480}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        const QImage out = c.make(solid(c.source.width(), c.source.height(), red));
        ASSERT_EQ(out.size(), c.canvas) << c.what;
        EXPECT_EQ(out.format(), QImage::Format_ARGB32) << c.what;
        // Two pixels in from each edge, since scaling may blend the outermost ones with the black.
        const QRect inner = c.picture.adjusted(2, 2, -2, -2);
        EXPECT_TRUE(isNear(out.pixel(inner.center()), red)) << c.what;
        EXPECT_TRUE(isNear(out.pixel(inner.topLeft()), red)) << c.what;
        EXPECT_TRUE(isNear(out.pixel(inner.bottomRight()), red)) << c.what;
        // A band is probed only where the table expects one; a picture touching this edge has no
        // black there.
        if (c.picture.left() > 1) {
            EXPECT_TRUE(isBlack(out, 0, c.canvas.height() / 2)) << c.what;
        }
        if (c.picture.top() > 1) {
            EXPECT_TRUE(isBlack(out, c.canvas.width() / 2, 0)) << c.what;
        }
        // QRect::bottom() is the last row inside: for {0, 9, 100, 56} it is 64, below 73, so row
        // 74 is checked.
        if (c.picture.bottom() < c.canvas.height() - 2) {
            EXPECT_TRUE(isBlack(out, c.canvas.width() / 2, c.canvas.height() - 1)) << c.what;
        }
    }
    EXPECT_TRUE(isBlack(MediaThumbnails::slideFrame(QImage()), 320, 240));
}

TEST(MediaThumbnails, PicturesAreDecodedByContentWhateverTheSuffix)
{
    QTemporaryDir dir;
    const QImage picture = solid(1280, 720, QColor(20, 200, 40));
    for (const char* name : {"a.jfif", "b.jpe", "c.JPG", "d.png.jpg"}) {
        const QString path = dir.path() + "/" + name;
        // The format is given outright, so d.png.jpg holds PNG data behind a suffix that names
        // another format.
        QImageWriter writer(path, QString(name).startsWith("d") ? "png" : "jpeg");
        ASSERT_TRUE(writer.write(picture)) << name;
        const QImage read = MediaThumbnails::decodePicture(path);
        ASSERT_EQ(read.size(), QSize(1280, 720)) << name;
        EXPECT_TRUE(isNear(read.pixel(640, 360), QColor(20, 200, 40))) << name;
    }
    // Large pictures are read at a size that still covers the bound.
    const QImage reduced = MediaThumbnails::decodePicture(dir.path() + "/a.jfif", QSize(160, 120));
    // Together the two bounds show that the picture was reduced, but not below the 160 asked for.
    EXPECT_GE(reduced.width(), 160);
    EXPECT_LT(reduced.width(), 1280);
    EXPECT_TRUE(MediaThumbnails::decodePicture(dir.path() + "/missing.jpg").isNull());
}

// A thumbnail is replaced whole or not at all: a write that the disk stops
// half way leaves the old thumbnail readable under its name, and nothing
// beside it.
TEST(MediaThumbnails, AStoredThumbnailIsNeverSeenHalfWritten)
{
    QTemporaryDir dir;
    const QString path = MediaThumbnails::thumbnailPath(dir.path(), "/r/clip.mp4");
    const QImage old = MediaThumbnails::gridThumbnail(solid(1280, 720, QColor(200, 30, 30)));
    ASSERT_TRUE(MediaThumbnails::store(old, path));
    QFile stored(path);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = stored.readAll();
    stored.close();
    // Noise does not compress: its PNG is far larger than the room left.
    QImage noise(MediaThumbnails::kGridSize, QImage::Format_ARGB32);
    // A fixed seed gives the same noise on each run.
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, random.generate() | 0xff000000u);
    // The old thumbnail must fit below the limit, so that only the noise can run into it.
    ASSERT_LT(oldBytes.size(), 4096);

    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(MediaThumbnails::store(noise, path));
    }
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), oldBytes);
    stored.close();
    // Hidden files are listed too, so a leftover temporary file with a dot name is noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"clip.mp4.PNG"});

    // The same image is stored once the limit's block has ended, so the failure came from the
    // limit and not from the image.
    EXPECT_TRUE(MediaThumbnails::store(noise, path));
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32), noise);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {"clip.mp4.PNG"});
}
