#pragma once

#include <QDateTime>
#include <QString>

// Temporary files that an earlier run left beside the lists when it was
// killed or crashed in the middle of a save or a download: a list being
// replaced ("name.ini.tmp", "name.ini.AbC123", or Qt's "name.xml.AbC123"),
// a list's thumbnail being replaced ("clip.mp4.PNG.AbC123") and a download
// not yet in place (".name.part-AbC123"), and a snapshot not yet in place in
// the photo folder. The start removes them before any list is read.
class StaleTempFiles {
public:
    // Whether a file of this name is one of those temporary files.
    static bool isTempName(const QString& fileName);

    // Removes them in `folder` and, unless `subfolders` is false, its
    // sub-folders (links are removed, never followed). A file changed at or
    // after `startedAt` belongs to a save at work now and stays. Returns how
    // many were removed.
    static int removeBelow(const QString& folder, const QDateTime& startedAt, bool subfolders = true);

    // Whether a file of this name is the hidden temporary of a snapshot
    // being written (".20260111020304005.jpg.part-AbC123"): the only kind
    // removed in the photo folder, which holds the user's own files too.
    static bool isSnapshotTempName(const QString& fileName);

    // Removes those in the photo folder `folder` (not in its sub-folders),
    // as removeBelow does.
    static int removeSnapshotTemps(const QString& folder, const QDateTime& startedAt);

    // Folders and files looked at, at most: a start never walks for long.
    static constexpr int kMaxEntries = 20000;
};
