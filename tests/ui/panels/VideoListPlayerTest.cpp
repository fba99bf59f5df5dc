/*
 * Plays short generated clips through the real PlayFileControl and checks how the video list page
 * reacts when a file ends. The player feeds a HalvaneMediaPanelEngine and the page works on that
 * engine, whose hooks the tests wrap to learn when something has been handled. Because the ends
 * arrive while events are processed, a case starts a clip, calls nextEnd to run an event loop, and
 * only then looks at the playing row. The last case follows the thumbnail of an added clip in the
 * same way.
 */
#include "tests/ui/panels/PanelWidgetsSupport.h"

#include "src/media/PlayFileControl.h"
#include "src/screencap/PictureSource.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempXdgEnv.h"
#include "ui/panels/HalvaneMediaPanelEngine.h"
#include "ui/panels/MediaFolders.h"
#include "ui/panels/widgetpagevideo.h"
#include "widgets/OVComboBox.h"
#include "widgets/OvBasalTablewidget.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTableWidgetItem>
#include <QTimer>

namespace {

// The video list on the engine's real player, with short clips made by
// ffmpeg at 1280 x 720, 30 frames a second.
class VideoListPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureWidgetApp();
        folder = QString::fromStdString(env.root()) + "/clips";
        QDir().mkpath(folder);
        player.start();
        engine = std::make_unique<HalvaneMediaPanelEngine>(player, PictureSource());
        page = std::make_unique<widgetpagevideo>(*engine);
        page->setVideoListDir(MediaFolders::videoListFolder());
        // The page's messages are swallowed; no case looks at them.
        page->notify = [](const QString&) {};
        // Every end of a file is counted once the page has handled it.
        auto handled = engine->endOfMedia;
        // The hook is replaced as a whole, so the copy taken after the page was made must be
        // called first. Counting before it would let a test look at the playing row before the
        // page has moved on.
        engine->endOfMedia = [this, handled] {
            handled();
            ++ends;
            if (waiting)
                waiting->quit();
        };
    }
    void TearDown() override
    {
        // The page refers to the engine and the engine to the player, so they go in that order and
        // the player stops last.
        page.reset();
        engine.reset();
        player.stopPlay();
    }

    // Half a second at 30 frames a second is 15 frames, enough for a real end to come quickly. The
    // path is returned even when ffmpeg failed, since a failed EXPECT lets the test go on; its
    // output is then in the message.
    QString clip(const char* name)
    {
        const QString path = folder + "/" + name;
        std::string log;
        EXPECT_EQ(ChildProcess::run("/usr/bin/ffmpeg",
                      {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=1280x720:r=30:d=0.5", "-c:v", "libx264",
                          "-preset", "ultrafast", "-pix_fmt", "yuv420p", path.toStdString()},
                      &log),
            0)
            << log;
        return path;
    }

    // Waits for the page to handle the next end of a file; false when none came.
    bool nextEnd()
    {
        const int before = ends;
        QEventLoop loop;
        waiting = &loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a bound only, should the player hang
        if (ends == before)
            loop.exec();
        // The loop is local, so the pointer must be cleared before returning; a later end would
        // otherwise call quit on a destroyed object.
        waiting = nullptr;
        return ends > before;
    }

    QString playingName() const
    {
        const QTableWidgetItem* item = page->playingItem();
        // The item's data under 33 is the name without its suffix, "c0" for c0.mp4; an empty
        // string stands for no playing row.
        return item ? item->data(33).toString() : QString();
    }

    TempXdgEnv env;
    QString folder;
    PlayFileControl player;
    std::unique_ptr<HalvaneMediaPanelEngine> engine;
    std::unique_ptr<widgetpagevideo> page;
    int ends = 0;
    QEventLoop* waiting = nullptr;
};

} // namespace

TEST_F(VideoListPlayer, EachModeChoosesWhatPlaysAfterTheEnd)
{
    page->addFiles({clip("c0.mp4"), clip("c1.mp4")});
    ASSERT_EQ(page->table()->rowCount(), 2);
    EXPECT_NE(page->itemAt(0)->data(94).toString(), QString()); // a duration was read
    struct Case {
        int mode;
        int start;
        // With two rows: mode 0 goes on to c1 and stops after it, mode 1 wraps from c1 to c0, mode
        // 3 stops at once, and mode 4 plays c1 again. In mode 2 only the other row can come.
        const char* next;
    } cases[] = {
        {0, 0, "c1"}, {0, 1, ""}, {1, 1, "c0"}, {2, 0, "c1"}, {3, 0, ""}, {4, 1, "c1"},
    };
    for (const Case& c : cases) {
        // Each row starts from rest, so that the click starts a file and does not act on the one
        // left playing by the row before.
        page->clearPlayingItem();
        player.stopPlay();
        page->modeBox()->setCurrentIndex(c.mode);
        page->ClickedMediaItem(page->itemAt(c.start));
        ASSERT_EQ(page->playingItem(), page->itemAt(c.start)) << "mode " << c.mode;
        ASSERT_TRUE(nextEnd()) << "mode " << c.mode;
        EXPECT_EQ(playingName(), QString::fromLatin1(c.next)) << "mode " << c.mode;
    }
}

TEST_F(VideoListPlayer, MissingNextFileIsSkippedNotStalled)
{
    page->addFiles({clip("m0.mp4"), clip("m1.mp4"), clip("m2.mp4")});
    page->modeBox()->setCurrentIndex(0);
    page->ClickedMediaItem(page->itemAt(0));
    ASSERT_EQ(playingName(), "m0");
    // Removed while m0 plays, when the list already holds the row: the gap is found only at the
    // moment of moving on.
    QFile::remove(folder + "/m1.mp4");
    ASSERT_TRUE(nextEnd());
    EXPECT_EQ(playingName(), "m2");
    ASSERT_TRUE(nextEnd());
    EXPECT_EQ(page->playingItem(), nullptr);
}

TEST_F(VideoListPlayer, ThumbnailOfAnAddedClipArrivesAndIsStored)
{
    int arrived = 0;
    auto handled = engine->listThumbnail;
    QEventLoop loop;
    engine->listThumbnail = [&](const QString& path, const QImage& picture) {
        handled(path, picture);
        ++arrived;
        loop.quit();
    };
    const QString path = clip("thumb.mp4");
    page->addFiles({path});
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a bound only, should the player hang
    // The picture may have come during addFiles. Its quit would then have been lost on a loop not
    // yet running, and exec would last until the timer.
    if (!arrived)
        loop.exec();
    ASSERT_EQ(arrived, 1);
    const QImage stored(page->videoListDir() + "thumb.mp4.PNG");
    // 1280 x 720 fitted into 80 x 60 is 80 x 45 with bars of about 7 rows, so row 2 is bar and row
    // 30 is picture.
    ASSERT_EQ(stored.size(), QSize(80, 60));
    // The test pattern's bars, letterboxed: black above, colour in the middle.
    EXPECT_EQ(stored.pixel(40, 2), qRgba(0, 0, 0, 255));
    EXPECT_NE(stored.pixel(10, 30) & 0xFFFFFF, 0u);
    const QImage shown = page->itemAt(0)->icon().pixmap(80, 60).toImage();
    EXPECT_EQ(shown.pixel(10, 30), stored.pixel(10, 30));
}
