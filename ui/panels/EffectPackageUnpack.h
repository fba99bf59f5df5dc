#pragma once

#include <QString>

// The file side of the effect package: unpacking the downloaded archive
// into the configuration folder and clearing the download folder.
class EffectPackageUnpack {
public:
    // Unpacks `archive` into `folder` through a staging folder beside it, so
    // that a damaged archive, or one with an item that would land outside,
    // leaves the folder as it was. True when every item is in place.
    static bool unpack(const QString& archive, const QString& folder);
    // Deletes every entry of `folder` (files and folders) whose complete
    // suffix, everything after the first dot of its name, is exactly "zip".
    static void removeArchives(const QString& folder);

private:
    static bool moveInto(const QString& from, const QString& to);
};
