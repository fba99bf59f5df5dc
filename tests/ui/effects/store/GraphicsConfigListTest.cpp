#include "ui/effects/store/ChipLayout.h"
#include "ui/effects/store/ConfigStripPaging.h"
#include "ui/effects/store/EffectThumbnails.h"
#include "ui/effects/store/GraphicsConfigList.h"
#include "ui/effects/store/effects_config.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/ui/effects/store/StoreTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

UsedEffectSettings configOf(const QString& picture, int contrast)
{
    UsedEffectSettings c;
    c.camera.EffectPath = picture;
    c.camera.DeviceName = QStringLiteral("/dev/video0");
    c.colour = {1, 2, 3, 4, 5, contrast, QString()};
    UsedFilterEntry f;
    f.EffectType = 1;
    f.name = QStringLiteral("warm");
    f.path = QStringLiteral("/e/warm/warm.png");
    c.effects = {f};
    return c;
}

std::list<UsedEffectSettings> readBack()
{
    std::list<UsedEffectSettings> configs;
    effects_config().readUsedGraphicsConfigXml(configs);
    return configs;
}

std::vector<QString> pictures(const std::list<UsedEffectSettings>& configs)
{
    std::vector<QString> out;
    for (const auto& c : configs)
        out.push_back(c.camera.EffectPath);
    return out;
}

} // namespace

TEST(GraphicsConfigList, SaveDeleteAndRenameAreOnFileAtOnceContrastIncluded)
{
    TempXdgEnv env;
    configSubdir(env, "LocalData");
    const QString a = QStringLiteral("/s/effect pictrue1.jpg");
    const QString b = QStringLiteral("/s/effect pictrue2.jpg");
    const QString c = QStringLiteral("/s/effect pictrue3.jpg");
    {
        GraphicsConfigList list([](const auto& configs) { effects_config().writeUsedGraphicsConfigXml(configs); });
        list.add(configOf(a, 11));
        list.add(configOf(b, -22));
        list.add(configOf(c, 33));
        EXPECT_TRUE(list.remove(b));
        EXPECT_FALSE(list.remove(b));
        EXPECT_TRUE(list.rename(c, QStringLiteral("/s/holiday.jpg")));
        EXPECT_FALSE(list.rename(QStringLiteral("/s/none.jpg"), QStringLiteral("/s/x.jpg")));
    }
    // As a restart finds it.
    GraphicsConfigList again(nullptr);
    again.load(readBack());
    EXPECT_EQ(pictures(again.configs()), (std::vector<QString> {a, QStringLiteral("/s/holiday.jpg")}));
    ASSERT_NE(again.find(a), nullptr);
    EXPECT_EQ(again.find(a)->colour.ContrastValue, 11);
    EXPECT_EQ(again.find(QStringLiteral("/s/holiday.jpg"))->colour.ContrastValue, 33);
    EXPECT_EQ(again.find(a)->colour.YellowValue, 5);
    EXPECT_EQ(again.find(c), nullptr);
}

TEST(GraphicsConfigList, ANewSnapshotNeverTakesAnotherConfigurationsPicture)
{
    TempXdgEnv env;
    const QString folder = QString::fromStdString(configSubdir(env, "VideoEffect/EffectPicture"));
    auto touch = [&](int n) {
        const QString path = QDir(folder).filePath(GraphicsConfigList::snapshotFileName(n));
        writeWholeFile(path.toStdString(), "jpg");
        return path;
    };
    GraphicsConfigList list(nullptr);
    std::list<UsedEffectSettings> loaded;
    for (int n = 1; n <= 3; ++n)
        loaded.push_back(configOf(touch(n), 0));
    list.load(loaded);
    EXPECT_EQ(GraphicsConfigList::snapshotFileName(4), "effect pictrue4.jpg");
    EXPECT_EQ(list.nextSnapshotNumber(folder, 3), 4);

    // The first picture is deleted: two cells remain, yet 3 is taken.
    QFile::remove(list.configs().front().camera.EffectPath);
    list.remove(list.configs().front().camera.EffectPath);
    EXPECT_EQ(list.nextSnapshotNumber(folder, 2), 4);
    // A configuration whose picture file went missing keeps its name too.
    QFile::remove(QDir(folder).filePath(GraphicsConfigList::snapshotFileName(3)));
    EXPECT_EQ(list.nextSnapshotNumber(folder, 2), 4);
    // A stray file of that name is not overwritten either.
    touch(4);
    EXPECT_EQ(list.nextSnapshotNumber(folder, 2), 5);
}

TEST(ConfigStripPaging, LoadingAddingDeletingAndArrows)
{
    ConfigStripPaging eleven;
    eleven.load(11);
    EXPECT_EQ(eleven.pageCount(), 3);
    EXPECT_EQ(eleven.currentPage(), 1);
    EXPECT_TRUE(eleven.labelShown());
    EXPECT_EQ(ConfigStripPaging::gridWidthFor(11), 880);
    EXPECT_EQ(ConfigStripPaging::gridWidthFor(3), 400);

    // Nothing saved at start: no label until the sixth picture opens page 2.
    ConfigStripPaging fresh;
    for (int n = 1; n <= 5; ++n) {
        EXPECT_FALSE(fresh.add()) << n;
        EXPECT_FALSE(fresh.labelShown()) << n;
    }
    EXPECT_TRUE(fresh.add());
    EXPECT_EQ(fresh.pageCount(), 2);
    EXPECT_EQ(fresh.currentPage(), 2);
    EXPECT_TRUE(fresh.labelShown());
    EXPECT_EQ(ConfigStripPaging::gridX(2), -400);

    // Arrows: right on the last page and left on page 1 do nothing.
    EXPECT_FALSE(fresh.right(ConfigStripPaging::gridX(2), 480));
    EXPECT_TRUE(fresh.left(ConfigStripPaging::gridX(2)));
    EXPECT_EQ(fresh.currentPage(), 1);
    EXPECT_FALSE(fresh.left(0));
    // Adding while page 1 of 2 is shown slides to page 2.
    EXPECT_TRUE(fresh.add());
    EXPECT_EQ(fresh.currentPage(), 2);
    EXPECT_EQ(fresh.cells(), 7);

    // Deleting down to five cells moves back to page 1.
    EXPECT_FALSE(fresh.remove());
    EXPECT_TRUE(fresh.remove());
    EXPECT_EQ(fresh.pageCount(), 1);
    EXPECT_EQ(fresh.currentPage(), 1);
    // On page 1 a deletion keeps page 1.
    EXPECT_FALSE(fresh.remove());
    EXPECT_EQ(fresh.currentPage(), 1);

    ConfigStripPaging start;
    start.load(12);
    start.showColumn(10);
    EXPECT_EQ(start.currentPage(), 3);
    start.showColumn(4);
    EXPECT_EQ(start.currentPage(), 1);
    EXPECT_EQ(start.pageCount(), 3);
}

TEST(ChipLayout, ThreeChipsToARow)
{
    const std::vector<int> widths(7, 110);
    const std::vector<QPoint> expected = {{25, 0}, {175, 0}, {325, 0}, {25, 40}, {175, 40}, {325, 40}, {25, 80}};
    EXPECT_EQ(ChipLayout::positions(widths), expected);
    EXPECT_EQ(ChipLayout::height(7), 120);
    EXPECT_EQ(ChipLayout::height(6), 80);
    EXPECT_EQ(ChipLayout::height(0), 0);
    EXPECT_EQ(ChipLayout::positions({50, 70}), (std::vector<QPoint> {{25, 0}, {115, 0}}));
}

// A snapshot of the preview appears whole or not at all: a write that the
// disk stops half way leaves no file under its name (a cut JPEG would still
// load, its lower part grey) and nothing beside it.
TEST(EffectThumbnails, ASnapshotIsNeverSeenHalfWritten)
{
    TempXdgEnv env;
    const QString folder = QString::fromStdString(env.root()) + QStringLiteral("/EffectPicture");
    const QString path = folder + QLatin1Char('/') + GraphicsConfigList::snapshotFileName(1);
    ASSERT_TRUE(QDir().mkpath(folder));
    QImage preview(1280, 720, QImage::Format_RGB32);
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            preview.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));

    {
        const FileSizeLimit limit(8192);
        EXPECT_FALSE(EffectThumbnails::storeSnapshot(preview, path));
    }
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());

    EXPECT_TRUE(EffectThumbnails::storeSnapshot(preview, path));
    EXPECT_EQ(QImage(path).size(), QSize(1280, 720));
    EXPECT_EQ(
        QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {GraphicsConfigList::snapshotFileName(1)});
}

TEST(EffectThumbnails, ConfigurationPicturesAreCutFromTheMiddle)
{
    TempXdgEnv env;
    const QString dir = QString::fromStdString(env.root());
    // Left half red, right half blue (landscape) or top half red, bottom blue (portrait).
    auto picture = [&](int w, int h, bool landscape) {
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                img.setPixel(x, y, (landscape ? x < w / 2 : y < h / 2) ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        const QString path = dir + QStringLiteral("/p%1x%2.png").arg(w).arg(h);
        img.save(path);
        return path;
    };
    // 640 x 480 scales to 106 x 80 and is cut at x 23: the red/blue edge at 53 - 23 = 30.
    const QImage land = EffectThumbnails::configThumbnail(picture(640, 480, true));
    ASSERT_EQ(land.size(), QSize(60, 80));
    EXPECT_EQ(land.pixel(28, 40), qRgb(255, 0, 0));
    EXPECT_EQ(land.pixel(31, 40), qRgb(0, 0, 255));
    // 360 x 640 scales to 60 x 106 and is cut at y 13: the edge at 53 - 13 = 40.
    const QImage portrait = EffectThumbnails::configThumbnail(picture(360, 640, false));
    EXPECT_EQ(portrait.pixel(30, 38), qRgb(255, 0, 0));
    EXPECT_EQ(portrait.pixel(30, 41), qRgb(0, 0, 255));
    // A square picture leaves black bands of 10 pixels above and below.
    const QImage square = EffectThumbnails::configThumbnail(picture(200, 200, false));
    EXPECT_EQ(square.pixel(30, 9), qRgb(0, 0, 0));
    EXPECT_EQ(square.pixel(30, 10), qRgb(255, 0, 0));
    EXPECT_EQ(square.pixel(30, 69), qRgb(0, 0, 255));
    EXPECT_EQ(square.pixel(30, 70), qRgb(0, 0, 0));
    // Unreadable: all black.
    const QImage none = EffectThumbnails::configThumbnail(dir + QStringLiteral("/missing.jpg"));
    EXPECT_EQ(none.size(), QSize(60, 80));
    EXPECT_EQ(none.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(none.pixel(59, 79), qRgb(0, 0, 0));
}
