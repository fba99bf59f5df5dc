/*
 * Checks that a path loses its directories, with either slash, before the name is split: the dot
 * in "/tmp/dir.d/plain" gives no extension, while "holiday.clip.mp4" gives "holiday.clip" and
 * ".mp4", dot included.
 */
#include "ui/mainscreen/PlayBarText.h"

#include <gtest/gtest.h>

TEST(PlayBarText, FileNameSplitsAtTheLastDot)
{
    struct {
        const char* path;
        const char* base;
        const char* extension;
    } cases[] = {
        {"/home/u/Videos/holiday.clip.mp4", "holiday.clip", ".mp4"},
        {"C:\\media\\intro.flv", "intro", ".flv"},
        {"/tmp/noextension", "noextension", ""},
        {"/tmp/dir.d/plain", "plain", ""},
    };
    for (const auto& c : cases) {
        const PlayBarText::NameParts parts = PlayBarText::fileNameParts(QString::fromLatin1(c.path));
        EXPECT_EQ(parts.base, QString::fromLatin1(c.base)) << c.path;
        EXPECT_EQ(parts.extension, QString::fromLatin1(c.extension)) << c.path;
    }
}
