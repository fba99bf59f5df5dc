/*
 * Tests the playlist logic of VideoPlaylist alone, with a FakeHost in the place of the player. The
 * list decides on a row and asks its host to reset, play, pause or switch away; the fake writes
 * each request into a log and changes its state as a player would. The rows point to empty files
 * in a temporary folder, because the list looks at whether a file exists while the fake never
 * opens it. Cases compare the playing row, the mark and the order of the requests.
 */
#include "ui/panels/VideoPlaylist.h"
#include "ui/panels/VideoPlaylistHost.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace {

// Records what the list asked for; plays whatever file it is given.
class FakeHost : public VideoPlaylistHost {
public:
    int state = Stopped;
    QStringList log;
    QStringList unplayable;
    bool stopOnReset = true; // false: the player is still winding down after a reset

    int playerState() override { return state; }
    void pausePlayer() override { log << "pause"; state = Paused; }
    void resumePlayer() override { log << "resume"; state = Playing; }
    void resetPlayback() override
    {
        log << "reset";
        // With stopOnReset false the state stays as it was, so the list sees a player that is
        // still busy after it asked for the reset.
        if (stopOnReset)
            state = Stopped;
    }
    bool playMediaFile(const QString& path) override
    {
        const QString name = path.section('/', -1);
        // Written before the refusal below, so an attempt on an unplayable file is in the log too.
        log << "play " + name;
        if (unplayable.contains(name))
            return false;
        state = Playing;
        return true;
    }
    void switchToNoSource() override { log << "none"; }
    void listEnded() override { log << "ended"; }
};

class VideoPlaylistTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    FakeHost host;
    // Built from host, which must therefore be declared above it.
    VideoPlaylist list{host};
    QList<quint64> ids;

    void fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            const QString path = dir.path() + QStringLiteral("/v%1.mp4").arg(i);
            QFile(path).open(QIODevice::WriteOnly);
            // The row goes in with id 0 and add returns the id it was given; ids keeps them in row
            // order, so ids[1] is v1.
            ids << list.add({0, QStringLiteral("v%1").arg(i), path, true, false});
        }
    }
    QString playingName() const
    {
        const VideoPlaylist::Row* row = list.row(list.playing());
        return row ? row->name : QString();
    }
};

} // namespace

TEST_F(VideoPlaylistTest, EndOfMediaFollowsEachMode)
{
    struct Case {
        int mode;
        int start;
        const char* after; // the row playing after the end of the file, "" for none
    } cases[] = {
        {VideoOrder, 1, "v2"}, {VideoOrder, 2, ""}, {VideoLoop, 2, "v0"}, {VideoOnce, 0, ""},
        {VideoSinglecycle, 1, "v1"}, {VideoShuffle, 0, "v2"},
    };
    fill(3);
    // Every draw gives 2, so shuffle from v0 must land on v2.
    list.setDraw([](int) { return 2; });
    for (const Case& c : cases) {
        host.state = FakeHost::Stopped;
        // Without a playing row the next click answers StartedFirst; otherwise it would be a
        // change of row or a pause.
        list.clearPlaying();
        list.setMode(c.mode);
        ASSERT_EQ(list.click(ids[c.start]), VideoPlaylist::ClickResult::StartedFirst);
        host.log.clear();
        list.endOfMedia();
        EXPECT_EQ(playingName(), QString::fromLatin1(c.after)) << "mode " << c.mode;
        if (!*c.after) {
            // The order matters here: the playback is reset, then the source is switched away, and
            // only then is the end of the list reported.
            EXPECT_EQ(host.log, QStringList({"reset", "none", "ended"})) << "mode " << c.mode;
            EXPECT_EQ(list.mark(), VideoPlaylist::MarkNone);
        } else {
            EXPECT_EQ(list.mark(), VideoPlaylist::MarkPlay);
        }
    }
}

TEST_F(VideoPlaylistTest, MissingOrUnplayableNextFileIsSkipped)
{
    fill(4);
    list.setMode(VideoLoop);
    list.click(ids[0]);
    QFile::remove(dir.path() + "/v1.mp4");
    // From v0 two different obstacles follow: v1 is gone from the disk, and v2 exists but is
    // refused by the host. The search has to pass both to reach v3.
    host.unplayable << "v2.mp4";
    list.endOfMedia();
    EXPECT_EQ(playingName(), "v3");
    // Nothing left that plays: the list stops instead of stalling.
    QFile::remove(dir.path() + "/v0.mp4");
    QFile::remove(dir.path() + "/v3.mp4");
    host.log.clear();
    // v0, v1 and v3 are now missing and v2 is still refused, so a looping search must give up
    // after one round instead of running on.
    list.endOfMedia();
    EXPECT_EQ(list.playing(), 0u);
    EXPECT_TRUE(host.log.endsWith("ended"));
}

TEST_F(VideoPlaylistTest, ClicksPauseResumeAndWaitForTheEnd)
{
    fill(3);
    EXPECT_EQ(list.click(ids[0]), VideoPlaylist::ClickResult::StartedFirst);
    EXPECT_EQ(list.click(ids[0]), VideoPlaylist::ClickResult::Paused);
    EXPECT_EQ(list.mark(), VideoPlaylist::MarkPause);
    EXPECT_EQ(list.click(ids[0]), VideoPlaylist::ClickResult::Resumed);
    EXPECT_EQ(list.click(ids[1]), VideoPlaylist::ClickResult::Started); // reset first, then plays
    EXPECT_EQ(playingName(), "v1");

    // From v1 the argument 1 gives v0, the row before it.
    EXPECT_EQ(list.playAdjacent(1), ids[0]);
    EXPECT_EQ(playingName(), "v0");

    // A row chosen while the player is still busy waits for the end of the file.
    host.stopOnReset = false;
    EXPECT_EQ(list.click(ids[2]), VideoPlaylist::ClickResult::Nothing);
    // The choice is kept as pending while the host does not report Stopped. The end of the file
    // then starts v2, although the row after v0 would be v1, and clears the pending id to 0.
    EXPECT_EQ(list.pending(), ids[2]);
    list.endOfMedia();
    EXPECT_EQ(playingName(), "v2");
    EXPECT_EQ(list.pending(), 0u);
}

TEST_F(VideoPlaylistTest, RemovingThePlayingRowMovesOnOrStops)
{
    fill(2);
    list.setMode(VideoOrder);
    list.click(ids[0]);
    list.remove(ids[0]);
    EXPECT_EQ(playingName(), "v1");
    // After v0 went, v1 is the only row left; removing it leaves nothing to move on to, so the
    // source must be switched away.
    host.log.clear();
    list.remove(ids[1]);
    EXPECT_EQ(list.playing(), 0u);
    EXPECT_TRUE(host.log.contains("none"));
    EXPECT_TRUE(list.rows().isEmpty());
}

TEST_F(VideoPlaylistTest, ListRoundTripKeepsModeAndRows)
{
    fill(2);
    list.setMode(VideoOnce);
    MediaList built = list.build();
    EXPECT_TRUE(built.is_full);
    EXPECT_EQ(built.play_type, VideoOnce);
    ASSERT_EQ(built.items.size(), 2);
    // Changed between build and load, so that a true flag is seen to travel and not just the
    // default.
    built.items[1].from_record_photo = true;
    VideoPlaylist other(host);
    other.load(built);
    EXPECT_EQ(other.mode(), VideoOnce);
    ASSERT_EQ(other.rows().size(), 2);
    EXPECT_EQ(other.rows()[1].name, "v1");
    EXPECT_TRUE(other.rows()[1].fromRecord);
}
