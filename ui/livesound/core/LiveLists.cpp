/*
 * Edits the live list and the quick list in memory and keeps the quick key of a sound the same in
 * both. The functions work on the maps they are given, hold no state and write no file, so saving
 * is up to the caller. Sounds are matched by name, and a key of -1 means that a sound is on no
 * quick slot. Where slots are filled, swapped or freed, the changes come back as KeyChange entries
 * with group, name, cell and new key, so that the caller can follow them up.
 */
#include "ui/livesound/core/LiveLists.h"

#include "ui/livesound/core/QuickKeys.h"

#include <QSet>

namespace {

QList<MusicItem>* groupOf(MusicMap& map, MusicType type)
{
    // find() is used because operator[] would insert an empty group for a type that is missing.
    // The pointer leads into the map and holds only while that group stays in it.
    auto it = map.find(type);
    return it == map.end() ? nullptr : &it.value();
}

} // namespace

bool LiveLists::setLiveItemKey(MusicMap& live, MusicType type, const QString& name, int key)
{
    QList<MusicItem>* items = groupOf(live, type);
    if (!items)
        return false;
    for (MusicItem& item : *items) {
        if (item.name == name) {
            item.keyValue = key;
            return true;
        }
    }
    return false;
}

// With "A" on key 3, dropping "B" there with `replaced` set removes A from the quick list, sets
// its live key to -1, adds B with key 3 and returns A's entry. Without `replaced` nothing is
// cleared, so the caller must know that the slot is free.
QList<LiveLists::KeyChange> LiveLists::placeInQuick(
    MusicMap& quick, MusicMap& live, MusicType type, const MusicItem& source, int slotKey, bool replaced)
{
    QList<KeyChange> freed;
    if (replaced) {
        for (int t = MusicTypeCommon; t <= MusicTypeLocal; ++t) {
            QList<MusicItem>* items = groupOf(quick, static_cast<MusicType>(t));
            if (!items)
                continue;
            // Going backwards keeps the indexes still to be visited valid after removeAt().
            for (int i = items->size() - 1; i >= 0; --i) {
                const MusicItem& item = items->at(i);
                if (item.keyValue != slotKey)
                    continue;
                // The entry is copied before the removal because `item` refers into the list.
                freed.append({static_cast<MusicType>(t), item.name, item.row, item.column, -1});
                items->removeAt(i);
            }
        }
    }
    MusicItem entry;
    entry.name = source.name;
    entry.path = source.path;
    entry.time = source.time;
    entry.keyValue = slotKey;
    entry.row = source.row;
    entry.column = source.column;
    quick[type].append(entry);
    setLiveItemKey(live, type, source.name, slotKey);
    for (const KeyChange& change : freed)
        setLiveItemKey(live, change.type, change.name, -1);
    return freed;
}

// Each name comes with the key it is to receive, not the one it has: to swap "A" on 2 with "B" on
// 5, pass A with 5 and B with 2. An empty name stands for an empty slot and matches nothing, so a
// sound can also move to a free slot.
QList<LiveLists::KeyChange> LiveLists::swapQuickSlots(
    MusicMap& quick, MusicMap& live, const QString& nameA, int keyA, const QString& nameB, int keyB)
{
    QList<KeyChange> changed;
    for (int t = MusicTypeCommon; t <= MusicTypeLocal; ++t) {
        QList<MusicItem>* items = groupOf(quick, static_cast<MusicType>(t));
        if (!items)
            continue;
        for (MusicItem& item : *items) {
            int key;
            if (!nameB.isEmpty() && item.name == nameB)
                key = keyB;
            else if (!nameA.isEmpty() && item.name == nameA)
                key = keyA;
            else
                continue;
            item.keyValue = key;
            changed.append({static_cast<MusicType>(t), item.name, item.row, item.column, key});
            setLiveItemKey(live, static_cast<MusicType>(t), item.name, key);
        }
    }
    return changed;
}

std::optional<LiveLists::KeyChange> LiveLists::freeQuickSlot(MusicMap& quick, MusicMap& live, const QString& slotName)
{
    if (slotName.isEmpty())
        return std::nullopt;
    for (int t = MusicTypeCommon; t <= MusicTypeLocal; ++t) {
        QList<MusicItem>* items = groupOf(quick, static_cast<MusicType>(t));
        if (!items)
            continue;
        for (int i = 0; i < items->size(); ++i) {
            if (items->at(i).name != slotName)
                continue;
            // Built before removeAt(), which would shift the item out from under the index.
            const KeyChange change {static_cast<MusicType>(t), slotName, items->at(i).row, items->at(i).column, -1};
            items->removeAt(i);
            setLiveItemKey(live, change.type, slotName, -1);
            return change;
        }
    }
    return std::nullopt;
}

// The live list keeps its arrangement by order, so there the two items change places. The quick
// list stores the cell in each entry, so there row and column are rewritten; the cells passed in
// are the new ones.
void LiveLists::swapInGroup(MusicMap& live, MusicMap& quick, MusicType type, const QString& nameA, int rowA,
    int columnA, const QString& nameB, int rowB, int columnB)
{
    if (QList<MusicItem>* items = groupOf(live, type)) {
        int indexA = -1;
        int indexB = -1;
        // An item is taken for B or for A but not for both. If the two names are equal, the first
        // match becomes B and the second A.
        for (int i = 0; i < items->size() && (indexA < 0 || indexB < 0); ++i) {
            if (indexB < 0 && items->at(i).name == nameB)
                indexB = i;
            else if (indexA < 0 && items->at(i).name == nameA)
                indexA = i;
        }
        if (indexA >= 0 && indexB >= 0)
            items->swapItemsAt(indexA, indexB);
    }
    if (QList<MusicItem>* items = groupOf(quick, type)) {
        for (MusicItem& item : *items) {
            if (item.name == nameB) {
                item.row = rowB;
                item.column = columnB;
            } else if (item.name == nameA) {
                item.row = rowA;
                item.column = columnA;
            }
        }
    }
}

int LiveLists::removeLocal(MusicMap& live, MusicMap& quick, const QString& name)
{
    int key = -1;
    if (QList<MusicItem>* items = groupOf(live, MusicTypeLocal)) {
        for (int i = 0; i < items->size(); ++i) {
            if (items->at(i).name == name) {
                key = items->at(i).keyValue;
                items->removeAt(i);
                break;
            }
        }
    }
    // Without a key the sound is on no quick slot, so the quick list needs no change. The caller
    // gets -1 both for this case and for a name that was not found.
    if (key < 0)
        return -1;
    if (QList<MusicItem>* items = groupOf(quick, MusicTypeLocal)) {
        for (int i = 0; i < items->size(); ++i) {
            if (items->at(i).name == name && items->at(i).keyValue == key) {
                items->removeAt(i);
                break;
            }
        }
    }
    return key;
}

void LiveLists::moveQuickCell(MusicMap& quick, MusicType type, const QString& name, int row, int column)
{
    if (QList<MusicItem>* items = groupOf(quick, type)) {
        for (MusicItem& item : *items) {
            if (item.name == name) {
                item.row = row;
                item.column = column;
            }
        }
    }
}

// `rows` is the minimum, and beyond it the count is rounded up to full rows: with 5 columns and 4
// rows, 20 sounds give 4 and 21 give (21 + 4) / 5 = 5. The test for columns also keeps the
// division from dividing by zero.
int LiveLists::rowsFor(int count, int columns, int rows)
{
    if (columns <= 0 || count <= rows * columns)
        return rows;
    return (count + columns - 1) / columns;
}

QStringList LiveLists::quickAreaPaths(const MusicMap& quick)
{
    // The paths go through a grid first so that they come out in slot order, row by row, and not
    // in the order of the groups. Empty slots are left out.
    QString area[QuickKeys::kRows][QuickKeys::kColumns];
    for (auto group = quick.cbegin(); group != quick.cend(); ++group) {
        if (!isSoundGroup(group.key()))
            continue;
        for (const MusicItem& m : group.value()) {
            if (const std::optional<QuickKeys::Cell> cell = QuickKeys::slotForKey(m.keyValue))
                area[cell->row][cell->column] = m.path;
        }
    }
    QStringList paths;
    for (const auto& row : area) {
        for (const QString& path : row) {
            if (!path.isEmpty())
                paths << path;
        }
    }
    return paths;
}

MusicMap LiveLists::mergeUserData(
    const MusicMap& serverLive, const MusicMap& oldLive, const MusicMap& oldQuick, MusicMap& quick)
{
    MusicMap merged = serverLive;
    // The user's own group replaces that of the package as a whole.
    if (oldLive.contains(MusicTypeLocal))
        merged.insert(MusicTypeLocal, oldLive.value(MusicTypeLocal));
    // The user's keys are what the old quick list says, not what the package
    // happens to carry.
    for (auto group = merged.begin(); group != merged.end(); ++group) {
        if (!isSoundGroup(group.key()))
            continue;
        for (MusicItem& item : group.value())
            item.keyValue = -1;
    }
    // `quick` is cleared before `oldQuick` is read, so the two must not be the same map.
    quick.clear();
    QSet<int> usedKeys;
    for (auto group = oldQuick.cbegin(); group != oldQuick.cend(); ++group) {
        if (!isSoundGroup(group.key()))
            continue;
        QList<MusicItem>* items = groupOf(merged, group.key());
        if (!items)
            continue;
        for (const MusicItem& entry : group.value()) {
            // Keys run from 0 to 9, and the first entry to claim one keeps it; a later entry with
            // the same key is dropped.
            if (entry.keyValue < 0 || entry.keyValue > 9 || usedKeys.contains(entry.keyValue))
                continue;
            for (int i = 0; i < items->size(); ++i) {
                MusicItem& item = (*items)[i];
                // An item that already has a key is passed over, so a second entry of the same
                // name goes to the next item of that name, if there is one. An entry whose sound
                // is gone from the new library finds no item and is dropped.
                if (item.name != entry.name || item.keyValue >= 0)
                    continue;
                item.keyValue = entry.keyValue;
                MusicItem kept = entry;
                // Path and time come from the new library, as its files may differ from the old
                // ones.
                kept.path = item.path;
                kept.time = item.time;
                // The cell follows from the item's place in the new list: with five columns, index
                // 7 is row 1, column 2.
                kept.row = i / kGroupColumns;
                kept.column = i % kGroupColumns;
                quick[group.key()].append(kept);
                usedKeys.insert(entry.keyValue);
                break;
            }
        }
    }
    return merged;
}
