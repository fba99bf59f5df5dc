/*
 * Saves a video list inside a temporary environment, loads it into a fresh list and compares the
 * list's two settings and the four fields of each item.
 */
#include "app/settings/source_config.h"

#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

TEST(MediaListFile, VideoListRoundTrip)
{
    TempXdgEnv env;
    MediaList written;
    written.is_full = true;
    written.play_type = 4;
    written.items.append({QStringLiteral("clip"), true, QStringLiteral("/r/clip.mp4"), false});
    // The name holds characters that markup would have to escape. Both flags are the reverse of
    // the first item's, so a flag that is swapped or stuck at one value shows up.
    written.items.append({QStringLiteral("rec <1> & \"x\""), false, QStringLiteral("/r/rec.mkv"), true});
    source_config().saveVideoList(written);
    ASSERT_TRUE(QFile::exists(source_config::videoListPath()));

    MediaList read;
    source_config().loadVideoList(read);
    EXPECT_TRUE(read.is_full);
    EXPECT_EQ(read.play_type, 4);
    ASSERT_EQ(read.items.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.items[i].name, written.items[i].name);
        EXPECT_EQ(read.items[i].path, written.items[i].path);
        EXPECT_EQ(read.items[i].in_play, written.items[i].in_play);
        EXPECT_EQ(read.items[i].from_record_photo, written.items[i].from_record_photo);
    }
}
