#pragma once

#include <QDateTime>
#include <QString>

// Temporary files that an earlier run left beside the lists when it was
// killed or crashed in the middle of a save or a download: a list being
// replaced ("name.ini.tmp", or Qt's "name.xml.AbC123" where the file system
// has no unnamed files) and a download not yet in place
// (".name.part-AbC123"). The start removes them before any list is read.
class StaleTempFiles {
public:
    // Whether a file of this name is one of those temporary files.
    static bool isTempName(const QString& fileName);

    // Removes them in `folder` and its sub-folders (links are removed, never
    // followed). A file changed at or after `startedAt` belongs to a save at
    // work now and stays. Returns how many were removed.
    static int removeBelow(const QString& folder, const QDateTime& startedAt);

    // Folders and files looked at, at most: a start never walks for long.
    static constexpr int kMaxEntries = 20000;
};
