/*
 * Checks that a save request writes at once by default, while requests made during a restore or a
 * drag collapse into one write at its end: thirty requests in a drag add one.
 */
#include "app/settings/SaveCoalescer.h"

#include <gtest/gtest.h>

TEST(SaveCoalescer, WritesOnceAfterRestoreAndOncePerDrag)
{
    int writes = 0;
    SaveCoalescer saver([&] { ++writes; });
    saver.requestSave();
    EXPECT_EQ(writes, 1);

    saver.beginRestore();
    for (int i = 0; i < 5; ++i)
        saver.requestSave();
    EXPECT_EQ(writes, 1);
    saver.endRestore();
    EXPECT_EQ(writes, 2);

    saver.beginDrag();
    for (int i = 0; i < 30; ++i)
        saver.requestSave();
    EXPECT_EQ(writes, 2);
    saver.endDrag();
    EXPECT_EQ(writes, 3);

    // A press and release without a change writes nothing.
    saver.beginDrag();
    saver.endDrag();
    EXPECT_EQ(writes, 3);
}
