/*
 * Exercises the overlay pictures at two levels: single elements, still or animated, that turn a
 * size and a time into a picture, and the OverlayImages list that creates them from entries and
 * paints them onto a frame. Time comes from clocks the tests move by hand, so frame changes are
 * checked to the millisecond without sleeping. Test pictures are plain colours, so one pixel tells
 * which frame, row or layer was drawn. Finished pictures and frames are stored bottom row first,
 * except in the scale-only mode, and the expected rows are given in that order.
 */
#include "src/overlays/MyAnimationImage.h"
#include "src/overlays/MyStaticImage.h"
#include "src/overlays/OverlayImages.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>

#include <minizip/zip.h>

#include <memory>

namespace {

const QString kData = QStringLiteral(OVERLAY_TEST_DATA);

QImage solid(int w, int h, QRgb colour)
{
    // A new QImage has undefined pixels, so the fill is needed. qRgb colours are fully opaque.
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A picture whose top half is red and bottom half blue, as shown.
QImage topRedBottomBlue(int w, int h)
{
    QImage image = solid(w, h, qRgb(0, 0, 255));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer must be open for writing before save; the encoded file then lands in bytes
    // without touching the disk.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void writeZip(const QString& path, const std::vector<std::pair<std::string, QByteArray>>& items)
{
    // The ASSERT checks need a void function and leave just this helper, not the calling test.
    // Item names are stored exactly as given, which the package cases below depend on.
    zipFile zf = zipOpen(path.toLocal8Bit().constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(zf, nullptr);
    for (const auto& [name, bytes] : items) {
        zip_fileinfo info {};
        ASSERT_EQ(zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6), ZIP_OK);
        zipWriteInFileInZip(zf, bytes.constData(), unsigned(bytes.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
}

// A clock that stands still until a test changes *now. The returned function shares ownership of
// the number, so it sees later changes and stays valid after this object is gone. It starts at
// 1000, not 0, which shows whether an animation counts from its load: with a 600 ms cycle,
// counting from 0 would begin at 400, in the wrong frame.
struct FakeTicks {
    std::shared_ptr<std::int64_t> now = std::make_shared<std::int64_t>(1000);
    MyImageElement::Ticks ticks() const
    {
        auto n = now;
        return [n] { return *n; };
    }
};

QRgb centreOf(const QImage* picture)
{
    // No picture gives 0, which none of the expected colours equals.
    return picture ? picture->pixel(picture->width() / 2, picture->height() / 2) : 0;
}

} // namespace

class OverlayElements : public testing::Test { };

TEST_F(OverlayElements, StaticPictureIsMirroredCachedAndBounded)
{
    // Rows 0 to 9 are red and 10 to 19 blue. Once flipped, row 0 in memory is source row 19.
    MyStaticImage element(topRedBottomBlue(40, 20));
    bool first = true;
    const QImage* own = element.draw(first, 0, 0, false, false, Qt::black, false, false, 0);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(first);
    EXPECT_EQ(own->size(), QSize(40, 20)) << "0 x 0 draws the picture in its own size";
    EXPECT_EQ(qRed(own->pixel(5, 0)), 0) << "first row in memory is the bottom: blue";
    EXPECT_EQ(qRed(own->pixel(5, 19)), 255);
    // Compares addresses, not pixels: the same request must return the very same picture.
    EXPECT_EQ(element.draw(first, 0, 0, false, false, Qt::black, false, false, 0), own) << "a cache hit";

    // Scale-only mode: top-down and not cached.
    const QImage* scaled = element.draw(first, 80, 40, false, false, Qt::black, false, true, 0);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->size(), QSize(80, 40));
    EXPECT_EQ(qRed(scaled->pixel(5, 0)), 255);

    // Thirty different widths make thirty different requests, yet the count ends at the limit, so
    // older pictures are dropped rather than piling up.
    for (int w = 1; w <= 30; ++w)
        element.draw(first, w, 10, true, false, Qt::black, false, false, 0);
    EXPECT_EQ(element.cachedCount(), MyStaticImage::kCacheLimit);
}

TEST_F(OverlayElements, ClockIsRedrawnEverySecond)
{
    auto when = std::make_shared<QDateTime>(QDate(2026, 12, 13), QTime(11, 22, 33));
    // The clock reads the time through a shared pointer, so advancing *when below is what it sees
    // at its next draw.
    MyStaticImage clock(solid(200, 100, qRgb(255, 255, 255)), [when] { return *when; });
    bool first = false;
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        // Kept as QImage values, not pointers, so the earlier picture stays unchanged when the
        // clock is drawn again.
        const QImage a = *clock.draw(first, 200, 100, false, false, Qt::black, false, false, kind);
        const QImage same = *clock.draw(first, 200, 100, false, false, Qt::black, false, false, kind);
        *when = when->addSecs(1);
        const QImage b = *clock.draw(first, 200, 100, false, false, Qt::black, false, false, kind);
        EXPECT_EQ(a.size(), QSize(200, 100));
        EXPECT_EQ(a, same);
        EXPECT_NE(a, b) << "the next second draws other digits";
        // QImage's comparison also takes the format into account. Without the conversion a blank
        // picture in another format would count as different and prove nothing.
        EXPECT_NE(a, solid(200, 100, qRgb(255, 255, 255)).convertToFormat(a.format())) << "digits are drawn";
    }
}

TEST_F(OverlayElements, GifFramesFollowTheirDelaysFromTheLoadTime)
{
    FakeTicks t;
    QImageReader reader(kData + "/rgb.gif");
    MyAnimationImage gif(t.ticks());
    ASSERT_TRUE(gif.load(reader));
    ASSERT_EQ(gif.frameCount(), 3u);
    EXPECT_EQ(gif.totalMs(), 600);
    struct Case {
        std::int64_t after;
        QRgb colour;
        bool firstCycle;
    };
    // The frames last 100, 200 and 300 ms, and the last millisecond still belongs to the old
    // frame: 100 is red, 101 green. Later times wrap at 600, so 650 is 50 into the cycle (red) and
    // 1150 is 550 (blue).
    const Case cases[] = {
        {0, qRgb(255, 0, 0), true},
        {100, qRgb(255, 0, 0), true},
        {101, qRgb(0, 255, 0), true},
        {300, qRgb(0, 255, 0), true},
        {301, qRgb(0, 0, 255), true},
        {650, qRgb(255, 0, 0), false}, // the second cycle
        {1150, qRgb(0, 0, 255), false},
    };
    // The clock has not moved since load, so this is also the animation's start time.
    const std::int64_t start = *t.now;
    for (const Case& c : cases) {
        *t.now = start + c.after;
        // Set to the opposite of the expected value, so the check passes only if draw writes it.
        bool first = !c.firstCycle;
        const QImage* picture = gif.draw(first, 0, 0, false, false, Qt::black, false, false, 0);
        SCOPED_TRACE(c.after);
        EXPECT_EQ(centreOf(picture) & 0xFFFFFFu, c.colour & 0xFFFFFFu);
        EXPECT_EQ(first, c.firstCycle);
    }
}

TEST_F(OverlayElements, StripWithDelaysAndOverlayListBuildsElementsByKind)
{
    // A strip 300 rows high with three delays of 100 ms: three frames 100 rows high.
    QImage strip(40, 300, QImage::Format_ARGB32);
    strip.fill(qRgb(255, 0, 0));
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 40; ++x)
            strip.setPixel(x, y, qRgb(0, 255, 0));
    FakeTicks t;
    MyAnimationImage animation(t.ticks());
    ASSERT_TRUE(animation.loadStrip(strip, {100, 100, 100}));
    EXPECT_EQ(animation.totalMs(), 300);
    EXPECT_EQ(animation.frame(1).picture->source().height(), 100);
    bool first = false;
    *t.now += 150;
    // 150 ms after loading falls in the second frame, which was cut from the green rows 100 to
    // 199.
    EXPECT_EQ(centreOf(animation.draw(first, 0, 0, false, false, Qt::black, false, false, 0)) & 0xFFFFFFu, 0x00FF00u);
    MyAnimationImage still(t.ticks());
    // Strips with no delay at all still load; it is drawing that yields no picture.
    ASSERT_TRUE(still.loadStrip(strip, {0, 0, 0}));
    EXPECT_EQ(still.draw(first, 0, 0, false, false, Qt::black, false, false, 0), nullptr) << "all delays 0";

    QTemporaryDir dir;
    const QString package = dir.path() + "/pendant.zip";
    // Both names differ in case from what is looked for: the configuration is stored in capitals,
    // and it asks for Strip.png while the item is strip.png. The package must still load.
    writeZip(package, {{"CONFIG.XML", "<PendantDelay><image>Strip.png</image><time>100,100,100</time></PendantDelay>"},
                          {"strip.png", png(strip)}});
    const QString climbing = dir.path() + "/climbing.zip";
    // The archive does hold strip.png, but the configuration asks for it by a path that climbs
    // out. No element may be built, so the path must not be shortened to its file name.
    writeZip(climbing, {{"config.xml", "<PendantDelay><image>../strip.png</image><time>100</time></PendantDelay>"},
                           {"strip.png", png(strip)}});
    const QString noConfig = dir.path() + "/empty.zip";
    writeZip(noConfig, {{"strip.png", png(strip)}});

    OverlayImages list(OverlayImages::Clocks {t.ticks(), {}});
    VideoDataProcess::ImageInfo info;
    struct Case {
        QString path;
        std::int32_t kind;
        bool packaged;
        bool built;
        std::size_t frames; // 0: a static element
    };
    // A GIF with several frames becomes an animation and one with a single frame a static element.
    // With kind -1 the packaged flag does not stop rgb.gif from loading as a plain picture file.
    const Case cases[] = {
        {package, 5, true, true, 3},
        {package, 7, true, true, 3},
        {kData + "/rgb.gif", 7, false, true, 3},
        {kData + "/one.gif", 8, false, true, 0},
        {kData + "/rgb.gif", -1, true, true, 3},
        {climbing, 7, true, false, 0},
        {noConfig, 8, true, false, 0},
        {dir.path() + "/missing.png", -1, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString() + " kind " + std::to_string(c.kind));
        info.path = c.path;
        info.kind = c.kind;
        info.packaged = c.packaged;
        const std::int32_t id = list.add(info, QImage(), false);
        // The entry was added at the end, so back() is the new one. The element is used before
        // remove, which takes its entry away.
        MyImageElement* element = list.overlayElementFor(list.entries().back());
        EXPECT_EQ(element != nullptr, c.built);
        const auto* animated = dynamic_cast<MyAnimationImage*>(element);
        // An element that was not built also counts 0 frames; the check before this one tells it
        // from a static picture.
        EXPECT_EQ(animated ? animated->frameCount() : 0u, c.frames);
        list.remove(id);
    }
}

TEST_F(OverlayElements, ListIdsOrderAndBlendFlags)
{
    OverlayImages list;
    VideoDataProcess::ImageInfo info;
    EXPECT_EQ(list.add(info, solid(4, 4, qRgb(1, 1, 1)), false), 0);
    EXPECT_EQ(list.add(info, QImage(), false), 1);
    EXPECT_EQ(list.add(info, QImage(), true), 2);
    list.remove(1);
    EXPECT_EQ(list.add(info, QImage(), false), 1) << "a removed id comes back";
    std::vector<std::int32_t> order;
    for (const OverlayEntry& e : list.entries())
        order.push_back(e.id);
    // Id 2 was put at the front, giving 2, 0, 1. Removing 1 and adding again reuses the number but
    // appends the entry at the end.
    EXPECT_EQ(order, (std::vector<std::int32_t> {2, 0, 1}));
    list.remove(42); // unknown ids are ignored
    list.modify(42, info, QImage());
    list.replacePicture(42, QImage());
    EXPECT_EQ(list.entries().size(), 3u);

    VideoDataProcess::ImageInfo blend;
    blend.blendImage = true;
    const std::int32_t b = list.add(blend, solid(4, 4, qRgb(9, 9, 9)), true);
    EXPECT_TRUE(list.blendPresent());
    // Taking the flag also clears it, so the second call returns false until another blend picture
    // is handed over.
    EXPECT_TRUE(list.takeBlendChanged());
    EXPECT_FALSE(list.takeBlendChanged());
    list.modify(b, blend, solid(4, 4, qRgb(8, 8, 8)));
    EXPECT_FALSE(list.takeBlendChanged()) << "changing the entry does not hand the pass a new picture";
    list.remove(b);
    EXPECT_FALSE(list.blendPresent());

    VideoDataProcess::ImageInfo pendant;
    pendant.facePendant = true;
    pendant.kind = 5;
    EXPECT_FALSE(list.hasFacePendant());
    const std::int32_t p = list.add(pendant, solid(4, 4, qRgb(7, 7, 7)), false);
    ASSERT_TRUE(list.hasFacePendant());
    EXPECT_EQ(list.firstFacePendantEntry()->id, p);
    EXPECT_NE(list.overlayElementFor(*list.firstFacePendantEntry()), nullptr);
    // The face step's view of it: its file and fractions, and the upright picture.
    EXPECT_EQ(list.firstFacePendant()->widthScale, pendant.pendantWidthScale);
    // The 4 x 4 picture is scaled to the size asked for.
    const QImage upright = list.renderFacePendant(QSize(20, 10));
    EXPECT_EQ(upright.size(), QSize(20, 10));
}

TEST_F(OverlayElements, PlacedOverlaysLandOnBottomUpRowsAndFrontIsBelow)
{
    OverlayImages list;
    VideoDataProcess::ImageInfo placed;
    placed.fullFrame = false;
    struct Case {
        int x, y, w, h;
        int firstRow, lastRow; // rows in memory the picture covers
    };
    // y counts down from the top as shown, while memory row 0 is the bottom, so shown row r is row
    // 719 - r. At y 0, 50 rows cover 670 to 719. At y 700 the picture is moved up, not cut: it
    // keeps its 50 rows and fills 0 to 49. At y 100, its own 40 rows cover 580 to 619.
    const Case cases[] = {
        {10, 0, 100, 50, 670, 719}, // touches the top edge
        {10, 700, 100, 50, 0, 49}, // would pass the bottom edge: ends at it
        {10, 100, 0, 0, 580, 619}, // own size 30 x 40
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        QImage frame = solid(1280, 720, qRgb(0, 0, 0));
        placed.x = c.x;
        placed.y = c.y;
        placed.width = c.w;
        placed.height = c.h;
        const std::int32_t id = list.add(placed, solid(30, 40, qRgb(255, 255, 255)), false);
        list.draw(frame, true);
        list.remove(id);
        int first = -1, last = -1;
        for (int row = 0; row < 720; ++row) {
            // Column x + 1 lies inside the picture in each case, so its white run gives the rows
            // covered.
            if (frame.pixel(c.x + 1, row) == qRgb(255, 255, 255)) {
                if (first < 0)
                    first = row;
                last = row;
            }
        }
        EXPECT_EQ(first, c.firstRow);
        EXPECT_EQ(last, c.lastRow);
    }

    // An entry added at the front is drawn below the others.
    VideoDataProcess::ImageInfo full;
    // Without fullFrame switched off, the 8 x 8 pictures are stretched over the frame and both
    // cover the tested pixel. Green, added at the end, is drawn last and hides red.
    list.add(full, solid(8, 8, qRgb(0, 255, 0)), false);
    list.add(full, solid(8, 8, qRgb(255, 0, 0)), true);
    QImage frame = solid(64, 48, qRgb(0, 0, 0));
    list.draw(frame, true);
    EXPECT_EQ(frame.pixel(30, 20), qRgb(0, 255, 0));
}

TEST_F(OverlayElements, MissingFileIsNotReadAgainUntilTheEntryChanges)
{
    QTemporaryDir dir;
    OverlayImages list;
    VideoDataProcess::ImageInfo info;
    info.path = dir.path() + "/later.png";
    const std::int32_t id = list.add(info, QImage(), false);
    QImage frame = solid(64, 48, qRgb(0, 0, 0));
    for (int i = 0; i < 5; ++i)
        list.draw(frame, true);
    // The failed read is remembered: five draws make one attempt and leave the frame black.
    EXPECT_EQ(list.fileLoads(), 1);
    EXPECT_EQ(frame.pixel(10, 10), qRgb(0, 0, 0));

    solid(8, 8, qRgb(0, 0, 255)).save(info.path, "PNG");
    // The info is unchanged, yet modify is enough to allow a new read. The first draw after it
    // loads the file and the second reuses it, which makes two loads in total.
    list.modify(id, info, QImage());
    list.draw(frame, true);
    list.draw(frame, true);
    EXPECT_EQ(list.fileLoads(), 2);
    EXPECT_EQ(frame.pixel(10, 10), qRgb(0, 0, 255));
}
