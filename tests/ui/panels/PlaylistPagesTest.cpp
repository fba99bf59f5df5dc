/*
 * Drives the Media tab's picture and video list pages against a fake engine that records sources,
 * frames and thumbnail requests. A test adds files, acts through the page's methods, then checks
 * rows, signals, engine calls and the list file, read back through a new source_config. Each
 * fixture has a data folder and a media folder of its own, and its lambdas answer the page's
 * questions and take its notices.
 */
#include "tests/ui/panels/FakeMediaPanelEngine.h"
#include "tests/ui/panels/MediaTestFiles.h"
#include "tests/ui/panels/PanelWidgetsSupport.h"

#include "app/settings/source_config.h"
#include "tests/support/ScreenTexts.h"
#include "tests/support/TempXdgEnv.h"
#include "ui/panels/MediaFolders.h"
#include "ui/panels/MediaThumbnails.h"
#include "ui/panels/widgetpagepicture.h"
#include "ui/panels/widgetpagevideo.h"
#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"
#include "widgets/OvBasalTablewidget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTableWidgetItem>
#include <QTemporaryDir>

namespace {

// Up to 11 off per channel, for JPEG loss and scaling; the black bands are compared exactly
// instead.
bool near(QRgb pixel, QColor color)
{
    return qAbs(qRed(pixel) - color.red()) < 12 && qAbs(qGreen(pixel) - color.green()) < 12
        && qAbs(qBlue(pixel) - color.blue()) < 12;
}

// Members are destroyed in reverse order, so `page` goes before the engine it was given and before
// the data folder. Keep that order when adding members.
class PicturePage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApp();
        page = std::make_unique<widgetpagepicture>(engine);
        page->setListFolder(MediaFolders::photoListFolder());
        // Stands in for the user's yes, so that clearing goes ahead.
        page->confirm = [](const QString&) { return true; };
        page->notify = [this](const QString&) { ++notices; };
    }
    QStringList pictures(int count, const char* suffix = "jpg")
    {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            // The base names p0, p1 and so on are what shown() returns, so expected sequences are
            // written with them.
            out << dir.path() + QStringLiteral("/p%1.%2").arg(i).arg(suffix);
            writePicture(out.last(), QColor::fromHsv(i * 40 % 360, 200, 220));
        }
        return out;
    }
    QStringList shown(const QSignalSpy& spy) const
    {
        QStringList out;
        for (const QList<QVariant>& call : spy)
            out << QFileInfo(call.first().toString()).completeBaseName();
        return out;
    }

    TempXdgEnv env;
    QTemporaryDir dir;
    FakeMediaPanelEngine engine;
    std::unique_ptr<widgetpagepicture> page;
    int notices = 0;
};

} // namespace

// A row holds four pictures: index 4 stands at row 4 / 4 = 1, column 4 % 4 = 0. Five pictures take
// two rows of 85 pixels, 170 in all.
TEST_F(PicturePage, AddingFillsRowsAndStopsAtATakenName)
{
    page->addFiles(pictures(5));
    EXPECT_EQ(page->pictureCount(), 5);
    EXPECT_EQ(page->table()->rowCount(), 2);
    EXPECT_EQ(page->table()->height(), 170);
    EXPECT_EQ(page->pictureAt(4)->row(), 1);
    EXPECT_EQ(page->pictureAt(4)->column(), 0);
    EXPECT_FALSE(page->emptyPictureShown());

    // p0.png has the name of p0.jpg: it and everything after it stay out.
    const QString again = dir.path() + "/p0.png";
    const QString fresh = dir.path() + "/fresh.png";
    writePicture(again, Qt::white, {64, 48}, "PNG");
    writePicture(fresh, Qt::white, {64, 48}, "PNG");
    page->addFiles({again, fresh});
    EXPECT_EQ(page->pictureCount(), 5);
    // One notice for the whole batch: adding ends at the refused file, so fresh.png stays out
    // although its name is free.
    EXPECT_EQ(notices, 1);
    saveScreenshot(page.get(), "picture-list");

    // The list file follows every change.
    MediaList stored;
    source_config().loadPhotoList(stored);
    EXPECT_EQ(stored.items.size(), 5);
}

// 1280x720 in 640x480 becomes 640x360 with bands of 60 rows. Row 65 is just inside the picture;
// rows 10 and 470 lie in the bands, the lower of which starts at 420.
TEST_F(PicturePage, SlideFramesAreLetterboxedAndJfifPlays)
{
    const QString jfif = dir.path() + "/wide.jfif";
    writePicture(jfif, QColor(230, 30, 30));
    page->addFiles({jfif});
    ASSERT_EQ(page->pictureCount(), 1);
    page->setPlaying(true);
    ASSERT_EQ(engine.frames.size(), 1);
    const QImage frame = engine.frames.last();
    ASSERT_EQ(frame.size(), QSize(640, 480));
    EXPECT_TRUE(near(frame.pixel(320, 240), QColor(230, 30, 30)));
    EXPECT_TRUE(near(frame.pixel(320, 65), QColor(230, 30, 30)));
    EXPECT_EQ(frame.pixel(320, 10), qRgba(0, 0, 0, 255)); // bars above and below a 16:9 picture
    EXPECT_EQ(frame.pixel(320, 470), qRgba(0, 0, 0, 255));
    EXPECT_EQ(engine.sources, QList<int>{MediaPanelEngine::SourcePictures});
    EXPECT_TRUE(page->playButton()->isChecked());
}

// The first slide is in `expected` too, so n steps show n + 1 pictures unless the run ends: in
// mode 0 the third step finds no further picture. Mode 2 is tried with two pictures, which
// alternate whatever is drawn; mode 3 repeats one.
TEST_F(PicturePage, SequencesByPlayMode)
{
    struct Case {
        int mode;
        int count;
        int steps;
        QStringList expected;
    } cases[] = {
        {0, 3, 3, {"p0", "p1", "p2"}},
        {1, 3, 4, {"p0", "p1", "p2", "p0", "p1"}},
        {2, 2, 3, {"p0", "p1", "p0", "p1"}},
        {3, 3, 2, {"p0", "p0", "p0"}},
    };
    for (const Case& c : cases) {
        // Makes a new page for each case, so no list or mode carries over. The engine stays and
        // its records add up, which is why only the last source is checked.
        SetUp();
        page->addFiles(pictures(c.count));
        page->modeBox()->setCurrentIndex(c.mode);
        // Attached before the start, or the first slide would be missed.
        QSignalSpy spy(page.get(), &widgetpagepicture::eSlideShown);
        page->setPlaying(true);
        for (int i = 0; i < c.steps; ++i)
            page->onCurPicPlayEnd();
        EXPECT_EQ(shown(spy), c.expected) << "mode " << c.mode;
        if (c.mode == 0) {
            // The Order run has ended: no source, button off, the no-source picture.
            EXPECT_EQ(engine.sources.last(), MediaPanelEngine::SourceNone);
            EXPECT_FALSE(page->playButton()->isChecked());
            EXPECT_TRUE(engine.log.contains("no-source picture"));
        }
    }
}

TEST_F(PicturePage, TheTimerStepsTheShow)
{
    page->addFiles(pictures(2));
    QSignalSpy spy(page.get(), &widgetpagepicture::eSlideShown);
    page->setPlaying(true);
    EXPECT_TRUE(page->slideTimerRunning());
    // wait() reports only signals that come while it waits; the size check covers a second slide
    // shown before that.
    ASSERT_TRUE(spy.wait(5000) || spy.size() > 1);
    EXPECT_EQ(shown(spy), QStringList({"p0", "p1"}));
}

TEST_F(PicturePage, DeletingThePictureOnShowMovesOnOrStops)
{
    page->addFiles(pictures(3));
    QSignalSpy spy(page.get(), &widgetpagepicture::eSlideShown);
    page->setPlaying(true);
    // Deleting the picture on show brings up its successor p1 at once, which then moves to index
    // 0.
    page->DeletePictureItem(page->currentPicture());
    EXPECT_EQ(shown(spy), QStringList({"p0", "p1"}));
    EXPECT_EQ(page->pictureCount(), 2);
    EXPECT_EQ(page->currentPicture(), page->pictureAt(0));
    // This is p2, which is not on show; after it p1 is the last picture and has no successor.
    page->DeletePictureItem(page->pictureAt(1));
    page->DeletePictureItem(page->currentPicture());
    EXPECT_EQ(page->currentPicture(), nullptr);
    EXPECT_EQ(engine.sources.last(), MediaPanelEngine::SourceNone);
    EXPECT_TRUE(page->emptyPictureShown());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/p%1.jpg").arg(i)));
}

// An empty table keeps the height of one row, 85. The list file is written even without items, so
// that the old entries are not loaded again.
TEST_F(PicturePage, ClearingLeavesThePicturesAndWritesTheEmptyList)
{
    page->addFiles(pictures(2));
    touch(MediaFolders::photoListFolder() + "other.txt");
    page->onShowClearTip();
    EXPECT_EQ(page->pictureCount(), 0);
    EXPECT_EQ(page->table()->height(), 85);
    EXPECT_TRUE(page->emptyPictureShown());
    EXPECT_TRUE(QFile::exists(dir.path() + "/p0.jpg"));
    EXPECT_TRUE(QFile::exists(MediaFolders::photoListFolder() + "other.txt"));
    EXPECT_TRUE(QFile::exists(source_config::photoListPath()));
    MediaList stored;
    source_config().loadPhotoList(stored);
    EXPECT_TRUE(stored.items.isEmpty());
}

namespace {

// Built like PicturePage, with the same rule on member order. The clips are empty files: durations
// and frames come from the fake engine, so nothing has to be decoded.
class VideoPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApp();
        page = std::make_unique<widgetpagevideo>(engine);
        page->setVideoListDir(MediaFolders::videoListFolder());
        page->confirm = [](const QString&) { return true; };
        page->notify = [this](const QString&) { ++notices; };
    }
    QString clip(const char* name)
    {
        const QString path = dir.path() + "/" + name;
        touch(path);
        return path;
    }

    TempXdgEnv env;
    QTemporaryDir dir;
    FakeMediaPanelEngine engine;
    std::unique_ptr<widgetpagevideo> page;
    int notices = 0;
};

} // namespace

TEST_F(VideoPage, AddedFilesGetRowsDurationsAndThumbnails)
{
    // 3600 + 120 + 5 seconds, shown as 01:02:05; set before the files are added, as the rows are
    // filled then.
    engine.seconds = 3725;
    page->addFiles({clip("one.mp4"), clip("two.mkv"), clip("one.avi")});
    ASSERT_EQ(page->table()->rowCount(), 2);
    EXPECT_EQ(notices, 1); // one.avi has the name of one.mp4
    QTableWidgetItem* second = page->itemAt(1);
    EXPECT_EQ(second->data(33).toString(), "two");
    // Counted from 1: the row at index 1 holds 2.
    EXPECT_EQ(second->data(92).toInt(), 2);
    EXPECT_EQ(second->data(93).toString(), "two.mkv");
    EXPECT_EQ(second->data(94).toString(), "01:02:05");
    EXPECT_EQ(page->table()->height(), 176);
    EXPECT_EQ(engine.thumbnailRequests, QStringList({"one.mp4 0", "two.mkv 0"}));
    const QString stored = MediaThumbnails::thumbnailPath(page->videoListDir(), dir.path() + "/two.mkv");
    // A thumbnail file is there before the engine has delivered a frame; the one below replaces
    // it.
    EXPECT_TRUE(QFile::exists(stored));

    QImage frame(1280, 720, QImage::Format_ARGB32);
    frame.fill(QColor(20, 200, 40));
    // The engine's answer for two.mkv. Fitted to 80x60 it is 45 rows high with 7 black rows above,
    // so row 2 is black and row 30 green.
    engine.listThumbnail(dir.path() + "/two.mkv", frame);
    const QImage saved(stored);
    ASSERT_EQ(saved.size(), QSize(80, 60));
    EXPECT_TRUE(near(saved.pixel(40, 30), QColor(20, 200, 40)));
    EXPECT_EQ(saved.pixel(40, 2), qRgba(0, 0, 0, 255));

    MediaList list;
    source_config().loadVideoList(list);
    EXPECT_EQ(list.items.size(), 2);
}

// The list deletes the thumbnail it made for own.mp4, but not the one that was already there for a
// recording. That the recording left the list is told through eDeleteFromPlayingList, once and
// with its path; own.mp4 causes no such signal.
TEST_F(VideoPage, ClearRemovesOnlyTheListsOwnFilesAndWritesTheList)
{
    const QString folder = page->videoListDir();
    page->addFiles({clip("own.mp4")});
    QTableWidgetItem recording;
    const QString rec = clip("rec.mp4");
    recording.setData(35, rec);
    touch(MediaThumbnails::thumbnailPath(folder, rec));
    page->addFromRecord(&recording);
    touch(folder + "unrelated.PNG");
    QSignalSpy left(page.get(), &widgetpagevideo::eDeleteFromPlayingList);
    page->onShowClearTip();
    EXPECT_EQ(page->table()->rowCount(), 0);
    EXPECT_TRUE(page->emptyPictureShown());
    EXPECT_FALSE(QFile::exists(MediaThumbnails::thumbnailPath(folder, dir.path() + "/own.mp4")));
    EXPECT_TRUE(QFile::exists(MediaThumbnails::thumbnailPath(folder, rec)));
    EXPECT_TRUE(QFile::exists(folder + "unrelated.PNG"));
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().at(0).toString(), rec);
    EXPECT_TRUE(QFile::exists(source_config::videoListPath()));
    MediaList list;
    source_config().loadVideoList(list);
    EXPECT_TRUE(list.items.isEmpty());
}

// A stored entry keeps its row whatever became of its thumbnail; one that is
// gone or does not load (cut short by an earlier run) shows the default
// picture and is asked for again, a whole one is shown as it is.
TEST_F(VideoPage, StoredEntryWithoutThumbnailKeepsItsRow)
{
    const QString folder = page->videoListDir();
    QDir().mkpath(folder);
    const QString whole = clip("whole.mp4");
    QImage green(MediaThumbnails::kGridSize, QImage::Format_RGB32);
    green.fill(QColor(20, 200, 40));
    ASSERT_TRUE(MediaThumbnails::store(green, MediaThumbnails::thumbnailPath(folder, whole)));
    const QString cut = clip("cut.mp4");
    QFile png(MediaThumbnails::thumbnailPath(folder, whole));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    QFile half(MediaThumbnails::thumbnailPath(folder, cut));
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    // Half of a valid PNG: it begins like a picture but does not load whole.
    half.write(png.read(png.size() / 2));
    half.close();

    MediaList list;
    list.play_type = 3;
    list.items.append({"kept", true, clip("kept.mp4"), false});
    list.items.append({"cut", false, cut, false});
    list.items.append({"whole", false, whole, false});
    page->loadMediaList(list);
    ASSERT_EQ(page->table()->rowCount(), 3);
    EXPECT_EQ(page->itemAt(0)->data(33).toString(), "kept");
    // whole.mp4 is not in the list: a thumbnail that loads is not asked for again.
    EXPECT_EQ(engine.thumbnailRequests, QStringList({"kept.mp4 0", "cut.mp4 0"}));
    const QSize size = MediaThumbnails::kGridSize;
    const QImage shownWhole = page->itemAt(2)->icon().pixmap(size).toImage();
    EXPECT_TRUE(near(shownWhole.pixel(size.width() / 2, size.height() / 2), QColor(20, 200, 40)));
    // Row 0 has no thumbnail file, so its icon is the default picture and serves as the measure
    // for row 1.
    for (int row : {0, 1}) {
        ASSERT_FALSE(page->itemAt(row)->icon().isNull()) << row;
        EXPECT_EQ(page->itemAt(row)->icon().pixmap(size).toImage(), page->itemAt(0)->icon().pixmap(size).toImage())
            << "row " << row << " shows the default picture";
    }
    EXPECT_EQ(page->modeBox()->currentIndex(), 3);
}

// Clicks on the same row start, pause and resume it. Role 96 holds the playing row's state and is
// unset on a row that has finished, so moving on must clear it on the row left behind.
TEST_F(VideoPage, ClickPlaysAndTheEndMovesTheMark)
{
    page->addFiles({clip("a.mp4"), clip("b.mp4")});
    // Mode 0 stops after the last clip, which the second endOfMedia() relies on.
    page->modeBox()->setCurrentIndex(0);
    QSignalSpy reset(page.get(), &widgetpagevideo::eResetPlaySetting);
    QSignalSpy paused(page.get(), &widgetpagevideo::eChangeVideoPlayState);
    page->ClickedMediaItem(page->itemAt(0));
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(page->playingItem(), page->itemAt(0));
    EXPECT_EQ(page->itemAt(0)->data(96).toString(), "video_is_play");
    page->ClickedMediaItem(page->itemAt(0));
    ASSERT_EQ(paused.size(), 1);
    EXPECT_FALSE(paused.first().first().toBool());
    EXPECT_EQ(page->itemAt(0)->data(96).toString(), "video_is_pause");
    page->ClickedMediaItem(page->itemAt(0));
    engine.endOfMedia();
    EXPECT_EQ(page->playingItem(), page->itemAt(1));
    // The row shown as playing (selected, with its mark) follows the list.
    EXPECT_EQ(page->table()->selectedItems(), QList<QTableWidgetItem*> {page->itemAt(1)});
    EXPECT_FALSE(page->itemAt(0)->data(96).isValid());
    engine.endOfMedia();
    EXPECT_EQ(page->playingItem(), nullptr);
    EXPECT_EQ(engine.sources.last(), MediaPanelEngine::SourceNone);
    // After the end no row looks as if it still played.
    EXPECT_TRUE(page->table()->selectedItems().isEmpty());
    EXPECT_FALSE(page->itemAt(1)->data(96).isValid());
    saveScreenshot(page.get(), "video-list");
}

// A second clip or picture of a name the list holds is refused in words of
// what it is, each sentence ended, in the user's language.
TEST(MediaListsRefuseASameName, SayingWhetherAVideoOrAPictureHasTheName)
{
    ensureWidgetApp();
    QTemporaryDir dir;
    FakeMediaPanelEngine engine;
    const QString clip = dir.path() + "/clip.mp4";
    touch(clip);
    const QString picture = dir.path() + "/back.png";
    writePicture(picture, Qt::white, {64, 48}, "PNG");
    struct Case {
        int language;
        const char* video;
        const char* picture;
    };
    for (const Case c : {Case {1, "A video of this name exists.\nRename it before adding it.",
                             "A picture of this name exists.\nRename it before adding it."},
             Case {0, "已存在同名视频。\n请重命名后再添加。", "已存在同名图片。\n请重命名后再添加。"}}) {
        SCOPED_TRACE(c.language);
        // A new data folder and new pages for each language, so the names are free again.
        TempXdgEnv env;
        const ScreenTexts texts(c.language);
        ASSERT_TRUE(texts.loaded());
        QString said;
        widgetpagevideo videos(engine);
        videos.setVideoListDir(MediaFolders::videoListFolder());
        videos.notify = [&](const QString& text) { said = text; };
        // The same path twice in one call: the first takes the name, the second is refused.
        videos.addFiles({clip, clip});
        EXPECT_EQ(said, QString::fromUtf8(c.video));
        // Cleared so that the video's sentence cannot stand in for a picture notice that never
        // came.
        said.clear();
        widgetpagepicture pictures(engine);
        pictures.setListFolder(MediaFolders::photoListFolder());
        pictures.notify = [&](const QString& text) { said = text; };
        pictures.addFiles({picture, picture});
        EXPECT_EQ(said, QString::fromUtf8(c.picture));
    }
}
