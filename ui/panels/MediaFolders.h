#pragma once

#include <QString>

// The Media tab's folders below the user's application data folder, each
// ending in a slash.
class MediaFolders {
public:
    static QString recordFolder();
    static QString snapshotFolder();
    static QString videoListFolder();
    static QString photoListFolder();
};
