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

    // The folder an add dialog opens in for a remembered folder: that one
    // when it is there, else the nearest folder above it that is, else the
    // home folder. (A folder that is not there would be taken by the dialog
    // as a file name to fill in.)
    static QString dialogFolder(const QString& remembered);
};
