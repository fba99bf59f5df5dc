/*
 * Checks three small pieces of logic that need no window: the mapping between digits and table
 * cells, the decision between click and drag, and the test of whether a path belongs to the sound
 * library. Most checks are tables of input and expected result, with the cases on either side of a
 * limit next to each other. A ClickGesture holds state from press to release, so its calls must
 * come in the order press, move, release.
 */
#include "ui/livesound/core/ClickGesture.h"
#include "ui/livesound/core/QuickKeys.h"
#include "ui/livesound/core/SoundPaths.h"

#include <gtest/gtest.h>

#include <optional>

TEST(QuickKeys, SlotsAndDigitsMapBothWays)
{
    // The key is row * 5 + column + 1, with 10 written as 0: cell (1,0) gives 6 and cell (1,4)
    // gives 0.
    const int keys[2][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 0}};
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 5; ++column) {
            const int key = QuickKeys::keyForSlot(row, column);
            EXPECT_EQ(key, keys[row][column]);
            const QuickKeys::Cell expected {row, column};
            // Mapping the key back must return the cell it came from, so no two cells may share a
            // key.
            EXPECT_EQ(QuickKeys::slotForKey(key), expected) << "key " << key;
        }
    }
    for (int outside : {-1, 10, 42})
        EXPECT_FALSE(QuickKeys::slotForKey(outside).has_value()) << outside;
    // Row 2 and column 5 are the first values outside the grid, and they give -1 instead of a
    // wrapped key.
    EXPECT_EQ(QuickKeys::keyForSlot(2, 0), -1);
    EXPECT_EQ(QuickKeys::keyForSlot(0, 5), -1);
}

TEST(QuickKeys, AnimationsAnswerToOneToFourOnly)
{
    struct Case {
        int digit;
        std::optional<QuickKeys::Cell> cell;
    };
    // Animations sit three to a row, so digit 4 is the first cell of the second row. Digits from 5
    // on, and 0, reach no cell.
    const Case cases[] = {{1, QuickKeys::Cell {0, 0}}, {2, QuickKeys::Cell {0, 1}}, {3, QuickKeys::Cell {0, 2}},
        {4, QuickKeys::Cell {1, 0}}, {5, std::nullopt}, {9, std::nullopt}, {0, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(QuickKeys::animationCellForDigit(c.digit), c.cell) << c.digit;
    // The numbers shown: the second row reads 4, 5, 6.
    EXPECT_EQ(QuickKeys::animationKeyNumber(0, 2), 3);
    EXPECT_EQ(QuickKeys::animationKeyNumber(1, 0), 4);
    EXPECT_EQ(QuickKeys::animationKeyNumber(1, 2), 6);
    // Row 2 is numbered like the second row: 3 + 1 + 1 = 5.
    EXPECT_EQ(QuickKeys::animationKeyNumber(2, 1), 5);
}

TEST(ClickGesture, SmallMovesStillClickAndLargerOnesDrag)
{
    using Press = ClickGesture::Press;
    using Release = ClickGesture::Release;
    struct Case {
        const char* what;
        Press press;
        int moveX, moveY; // where the pointer goes before the release
        bool leftHeld;
        bool dragStarts;
        Release release;
    };
    const int distance = 10;
    // The distance is the sum of both directions: 5 + 4 = 9 is still a click, while 6 + 4 = 10
    // starts a drag. Moving 30 without the left button starts no drag, yet it is too far for a
    // click. A press on the download button does not start a drag at any distance tried here.
    const Case cases[] = {
        {"still", Press::Item, 0, 0, true, false, Release::Click},
        {"one pixel", Press::Item, 1, 0, true, false, Release::Click},
        {"just below the distance", Press::Item, 5, 4, true, false, Release::Click},
        {"at the distance", Press::Item, 6, 4, true, true, Release::Nothing},
        {"far without the left button", Press::Item, 30, 0, false, false, Release::Nothing},
        {"download button, one pixel", Press::DownloadButton, 0, 1, false, false, Release::Download},
        {"download button, far", Press::DownloadButton, 0, 20, true, false, Release::Nothing},
        {"press elsewhere", Press::Nothing, 0, 0, true, false, Release::Nothing},
    };
    for (const Case& c : cases) {
        ClickGesture gesture(distance);
        gesture.press(100, 100, c.press);
        EXPECT_EQ(gesture.move(100 + c.moveX, 100 + c.moveY, c.leftHeld), c.dragStarts) << c.what;
        // A drag starts once per press.
        EXPECT_FALSE(gesture.move(100 + c.moveX, 100 + c.moveY, c.leftHeld)) << c.what;
        EXPECT_EQ(gesture.release(100 + c.moveX, 100 + c.moveY), c.release) << c.what;
        // A release ends the gesture whatever its outcome, so the next press starts afresh.
        EXPECT_FALSE(gesture.armed()) << c.what;
    }
}

TEST(ClickGesture, AReleaseFarFromThePressIsNoClick)
{
    // No move event between press and release (a fast flick) still counts
    // the distance.
    ClickGesture gesture(10);
    gesture.press(10, 10, ClickGesture::Press::Item);
    // The pointer went from 10 to 40, and 30 is past the limit of 10.
    EXPECT_EQ(gesture.release(40, 10), ClickGesture::Release::Nothing);
}

TEST(SoundPaths, OnlyPlainNamesInAGroupFolderQualify)
{
    const QString lib = QStringLiteral("/home/u/.local/share/vantiro/config/LiveEffect");
    struct Case {
        QString path;
        std::optional<QString> relative;
        bool userSound;
    };
    // A path qualifies as library folder, one group folder and a file name. Backslashes count as
    // slashes and come back as slashes. Any "..", a deeper folder, or a missing group or file name
    // disqualifies it. The last case starts with the same characters as the library but lies in a
    // different folder, so comparing the start of the text is not enough.
    const Case cases[] = {
        {lib + "/common/bell.mp3", QStringLiteral("common/bell.mp3"), false},
        {lib + "\\host\\cheer one.mp3", QStringLiteral("host/cheer one.mp3"), false},
        {lib + "/local/mine.mp3", QStringLiteral("local/mine.mp3"), true},
        {lib + "/common/", std::nullopt, false},
        {lib + "/common/../../settingConfig.ini", std::nullopt, false},
        {lib + "/../config/x.mp3", std::nullopt, false},
        {lib + "/a/b/c.mp3", std::nullopt, false},
        {lib + "/bell.mp3", std::nullopt, false},
        {QStringLiteral("/etc/passwd"), std::nullopt, false},
        {lib + "Other/common/x.mp3", std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SoundPaths::libraryRelativePath(c.path, lib), c.relative) << c.path.toStdString();
        // Only the sound in the local group counts as the user's own.
        EXPECT_EQ(SoundPaths::isUserSoundFile(c.path, lib), c.userSound) << c.path.toStdString();
    }
    // The slash that ends the base address is not doubled, and the space becomes %20.
    EXPECT_EQ(SoundPaths::downloadUrl(QStringLiteral("http://127.0.0.1:8080/"), lib + "/host/cheer one.mp3", lib),
        QStringLiteral("http://127.0.0.1:8080/static/config/LiveEffectSource/host/cheer%20one.mp3"));
    // A path outside the library rules gives no address at all.
    EXPECT_FALSE(SoundPaths::downloadUrl(QStringLiteral("http://h"), lib + "/common/../x.mp3", lib).has_value());
}
