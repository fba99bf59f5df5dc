/*
 * Checks the rules that keep two lists in step: the live list, which holds every sound by group,
 * and the quick list, which holds the sounds that have a slot with its key. Each test builds both
 * maps in memory, applies one operation, such as a drop, a swap, a deletion or an update, and then
 * looks at both, because a key changed in one must change in the other. No files or widgets are
 * involved, so paths such as /lib/bell.mp3 need not exist.
 */
#include "tests/ui/livesound/core/MusicMapKeys.h"
#include "ui/livesound/core/LiveLists.h"

#include <gtest/gtest.h>

namespace {

// The default of -1 means no key, or no cell in the table. The path follows from the name, so
// tests can predict it.
MusicItem item(const char* name, int key = -1, int row = -1, int column = -1)
{
    MusicItem m;
    m.name = QString::fromUtf8(name);
    m.path = QStringLiteral("/lib/") + m.name + QStringLiteral(".mp3");
    m.time = 3;
    m.keyValue = key;
    m.row = row;
    m.column = column;
    return m;
}

// Keeps the list order, so a comparison checks the order as well as the content.
QStringList names(const QList<MusicItem>& items)
{
    QStringList out;
    for (const MusicItem& m : items)
        out << m.name;
    return out;
}

} // namespace

TEST(LiveLists, DroppingOnAFilledSlotFreesTheOldSoundEverywhere)
{
    MusicMap live {{MusicTypeCommon, {item("bell"), item("horn", 3)}}, {MusicTypeHost, {item("cheer")}}};
    MusicMap quick {{MusicTypeCommon, {item("horn", 3, 0, 1)}}};

    // Slot 3 holds horn when cheer is dropped on it. Horn loses its key in the live list and its
    // entry in the quick list, and is reported with its cell (0,1) so that its tile can be
    // updated.
    const QList<LiveLists::KeyChange> freed
        = LiveLists::placeInQuick(quick, live, MusicTypeHost, item("cheer", -1, 0, 0), 3, true);

    ASSERT_EQ(freed.size(), 1);
    EXPECT_EQ(freed[0].name, QStringLiteral("horn"));
    EXPECT_EQ(freed[0].type, MusicTypeCommon);
    EXPECT_EQ(freed[0].row, 0);
    EXPECT_EQ(freed[0].column, 1);
    EXPECT_TRUE(quick.value(MusicTypeCommon).isEmpty());
    ASSERT_EQ(quick.value(MusicTypeHost).size(), 1);
    EXPECT_EQ(quick.value(MusicTypeHost)[0].keyValue, 3);
    EXPECT_EQ(keyOf(live, MusicTypeHost, "cheer"), 3);
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "horn"), -1);

    // An empty slot frees nothing.
    EXPECT_TRUE(LiveLists::placeInQuick(quick, live, MusicTypeCommon, item("bell", -1, 0, 0), 7, false).isEmpty());
    // The drop itself still takes effect: bell goes from no key to 7.
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "bell"), 7);
}

TEST(LiveLists, SwappingTwoSlotsSwapsTheKeysOfTheirSounds)
{
    MusicMap live {{MusicTypeCommon, {item("bell", 1), item("horn", 2)}}};
    MusicMap quick {{MusicTypeCommon, {item("bell", 1, 0, 0), item("horn", 2, 0, 1)}}};
    // The drag started on slot 1 and dropped on slot 2: slot 1 now holds
    // horn, slot 2 bell.
    const QList<LiveLists::KeyChange> changed
        = LiveLists::swapQuickSlots(quick, live, QStringLiteral("horn"), 1, QStringLiteral("bell"), 2);
    // Both sounds changed key, so both are reported.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "bell"), 2);
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "horn"), 1);
    EXPECT_EQ(keyOf(quick, MusicTypeCommon, "bell"), 2);
    EXPECT_EQ(keyOf(quick, MusicTypeCommon, "horn"), 1);

    // Moving onto an empty slot.
    LiveLists::swapQuickSlots(quick, live, QString(), 2, QStringLiteral("horn"), 9);
    // An empty name stands for the slot left empty: horn moves from 1 to 9, and bell keeps 2.
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "horn"), 9);
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "bell"), 2);
}

TEST(LiveLists, FreeingASlotAndDeletingAUserSoundDropTheirKeys)
{
    MusicMap live {{MusicTypeCommon, {item("bell", 4)}}, {MusicTypeLocal, {item("mine", 3), item("yours")}}};
    MusicMap quick {{MusicTypeCommon, {item("bell", 4, 0, 0)}}, {MusicTypeLocal, {item("mine", 3, 0, 0)}}};

    // Freeing goes by the sound's name and reports its group. The sound stays in the live list
    // with key -1 but leaves the quick list.
    const auto freed = LiveLists::freeQuickSlot(quick, live, QStringLiteral("bell"));
    ASSERT_TRUE(freed.has_value());
    EXPECT_EQ(freed->type, MusicTypeCommon);
    EXPECT_EQ(keyOf(live, MusicTypeCommon, "bell"), -1);
    EXPECT_TRUE(quick.value(MusicTypeCommon).isEmpty());
    EXPECT_FALSE(LiveLists::freeQuickSlot(quick, live, QString()).has_value());

    // The result is the key the deleted sound held, so 3 for mine and -1 for yours, which had
    // none.
    EXPECT_EQ(LiveLists::removeLocal(live, quick, QStringLiteral("mine")), 3);
    EXPECT_EQ(names(live.value(MusicTypeLocal)), QStringList {QStringLiteral("yours")});
    EXPECT_TRUE(quick.value(MusicTypeLocal).isEmpty());
    EXPECT_EQ(LiveLists::removeLocal(live, quick, QStringLiteral("yours")), -1);
    EXPECT_TRUE(live.value(MusicTypeLocal).isEmpty());
}

TEST(LiveLists, ASwapInAGroupKeepsTableOrderAndQuickCells)
{
    MusicMap live {{MusicTypeHost, {item("a"), item("b", 6), item("c"), item("d")}}};
    // Only b is in the quick area, so only its stored cell has to follow the swap.
    MusicMap quick {{MusicTypeHost, {item("b", 6, 0, 1)}}};
    // b (0,1) dragged onto d (0,3): the cells now hold d at (0,1), b at (0,3).
    LiveLists::swapInGroup(live, quick, MusicTypeHost, QStringLiteral("d"), 0, 1, QStringLiteral("b"), 0, 3);
    // The two sounds trade places in the list and the others stay: a, b, c, d becomes a, d, c, b.
    EXPECT_EQ(names(live.value(MusicTypeHost)), (QStringList {"a", "d", "c", "b"}));
    EXPECT_EQ(quick.value(MusicTypeHost)[0].column, 3);

    // Changes the cell stored in the quick list; the live list is not passed in.
    LiveLists::moveQuickCell(quick, MusicTypeHost, QStringLiteral("b"), 1, 2);
    EXPECT_EQ(quick.value(MusicTypeHost)[0].row, 1);
    EXPECT_EQ(quick.value(MusicTypeHost)[0].column, 2);
}

TEST(LiveLists, TablesGrowToHoldTheirItems)
{
    struct Case {
        int count, columns, rows, expected;
    };
    // The result is the count divided by the columns, rounded up, but at least the given rows. So
    // 21 sounds in 5 columns need 5 rows, 20 fit exactly in 4, and 0 still give the minimum of 3.
    const Case cases[] = {{23, 5, 4, 5}, {20, 5, 4, 4}, {21, 5, 4, 5}, {0, 5, 3, 3}, {16, 5, 3, 4}, {9, 3, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(LiveLists::rowsFor(c.count, c.columns, c.rows), c.expected) << c.count;
}

TEST(LiveLists, TheQuickAreaPlaysItsFilesSlotBySlot)
{
    MusicItem noPath = item("nopath", 7);
    noPath.path.clear();
    // The quick list mixes sounds that play with ones to skip: nopath has no file, outside and
    // none have keys beyond 0 to 9, and flash is an animation. Both old and new claim key 5, and
    // the one in the host group wins.
    const MusicMap quick {{MusicTypeCommon, {item("zero", 0), item("three", 3), item("old", 5), noPath}},
        {MusicTypeHost, {item("one", 1), item("new", 5), item("outside", 10), item("none", -1)}},
        {MusicTypeAnimate, {item("flash", 2)}}};
    // Slot order is 1 to 9 and then 0, so zero comes last although its key is the lowest.
    const QStringList expected {QStringLiteral("/lib/one.mp3"), QStringLiteral("/lib/three.mp3"),
        QStringLiteral("/lib/new.mp3"), QStringLiteral("/lib/zero.mp3")};
    EXPECT_EQ(LiveLists::quickAreaPaths(quick), expected);
    EXPECT_TRUE(LiveLists::quickAreaPaths({}).isEmpty());
}

TEST(LiveLists, AnUpdateKeepsTheUsersGroupAndKeys)
{
    const MusicMap oldLive {
        {MusicTypeCommon, {item("bell", 1), item("gone", 2)}}, {MusicTypeLocal, {item("mine", 5), item("yours")}}};
    const MusicMap oldQuick {
        {MusicTypeCommon, {item("bell", 1, 0, 0), item("gone", 2, 0, 1)}}, {MusicTypeLocal, {item("mine", 5, 0, 0)}}};
    // The package reorders the group, drops "gone" and carries keys of its own.
    const MusicMap server {{MusicTypeCommon, {item("new", 7), item("bell")}}, {MusicTypeHost, {item("cheer", 2)}},
        {MusicTypeAnimate, {item("fire")}}};

    // Filled by the merge with the new quick area; it starts out empty.
    MusicMap quick;
    const MusicMap merged = LiveLists::mergeUserData(server, oldLive, oldQuick, quick);

    EXPECT_EQ(names(merged.value(MusicTypeCommon)), (QStringList {"new", "bell"}));
    // The package has no local group at all, and the user's is still carried over whole and in
    // order.
    EXPECT_EQ(names(merged.value(MusicTypeLocal)), (QStringList {"mine", "yours"}));
    EXPECT_EQ(names(merged.value(MusicTypeAnimate)), QStringList {QStringLiteral("fire")});
    EXPECT_EQ(keyOf(merged, MusicTypeCommon, "bell"), 1);
    // Keys sent by the package are dropped: 7 for new and 2 for cheer both become -1.
    EXPECT_EQ(keyOf(merged, MusicTypeCommon, "new"), -1);
    EXPECT_EQ(keyOf(merged, MusicTypeHost, "cheer"), -1);
    EXPECT_EQ(keyOf(merged, MusicTypeLocal, "mine"), 5);

    // Of the two old common entries only bell is left, since gone is not in the package.
    ASSERT_EQ(quick.value(MusicTypeCommon).size(), 1);
    EXPECT_EQ(quick.value(MusicTypeCommon)[0].name, QStringLiteral("bell"));
    EXPECT_EQ(quick.value(MusicTypeCommon)[0].column, 1); // its cell in the new order
    ASSERT_EQ(quick.value(MusicTypeLocal).size(), 1);
    EXPECT_EQ(quick.value(MusicTypeLocal)[0].keyValue, 5);
}
