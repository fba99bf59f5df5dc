#pragma once

#include "app/settings/MusicItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The two lists of the live-effect window and what the window's gestures do
// to them. The live list holds every sound and animation by group, in table
// order; the quick list holds, per group, the sounds placed in the quick
// area with their key and their cell in the group's table.
class LiveLists {
public:
    // A sound of a group table whose quick key changed.
    struct KeyChange {
        MusicType type = MusicTypeCommon;
        QString name;
        int row = -1;
        int column = -1;
        int key = -1;
    };

    static constexpr int kGroupColumns = 5;

    // The first live item of the group with that name takes the key.
    static bool setLiveItemKey(MusicMap& live, MusicType type, const QString& name, int key);

    // A sound without a key (`source`: name, path, time and its cell) was
    // dropped on the slot of `slotKey`. When the slot held a sound before,
    // its quick entries go and their sounds lose the key: those are
    // returned (key -1).
    static QList<KeyChange> placeInQuick(
        MusicMap& quick, MusicMap& live, MusicType type, const MusicItem& source, int slotKey, bool replaced);

    // Two slots swapped their sounds and kept their keys: the slot where the
    // drag started now holds `nameA` under `keyA`, the drop slot `nameB`
    // under `keyB`. Returns the group sounds whose key changed.
    static QList<KeyChange> swapQuickSlots(
        MusicMap& quick, MusicMap& live, const QString& nameA, int keyA, const QString& nameB, int keyB);

    // A slot was emptied: its sound's quick entry goes and the sound loses
    // its key. Returns that sound, when one was found.
    static std::optional<KeyChange> freeQuickSlot(MusicMap& quick, MusicMap& live, const QString& slotName);

    // Two cells of a group table swapped their sounds: the cell A (drag
    // start) now holds `nameA`, the cell B (drop) `nameB`. The live list
    // keeps table order and the quick entries follow their sounds.
    static void swapInGroup(MusicMap& live, MusicMap& quick, MusicType type, const QString& nameA, int rowA,
        int columnA, const QString& nameB, int rowB, int columnB);

    // A user's sound is deleted: out of the live list's local group and,
    // when it had a key, out of the quick list. Returns that key or -1.
    static int removeLocal(MusicMap& live, MusicMap& quick, const QString& name);

    // The quick entry of a sound follows it to another cell of its table.
    static void moveQuickCell(MusicMap& quick, MusicType type, const QString& name, int row, int column);

    // Rows a table needs for `count` items: more than it has, never fewer.
    static int rowsFor(int count, int columns, int rows);

    // After a library update: the server's list with the user's own group
    // and quick keys of the old lists. Quick entries whose sound the new
    // list no longer holds are dropped; every entry gets its sound's cell
    // in the new order. `quick` receives the new quick list.
    static MusicMap mergeUserData(
        const MusicMap& serverLive, const MusicMap& oldLive, const MusicMap& oldQuick, MusicMap& quick);

    // The files the quick area plays, slot by slot (keys 1..9, then 0), as
    // the area shows them: a later entry on a key replaces an earlier one;
    // animations, keys outside the area and empty paths are left out.
    static QStringList quickAreaPaths(const MusicMap& quick);

    static bool isSoundGroup(int type) { return type >= MusicTypeCommon && type <= MusicTypeLocal; }
};
