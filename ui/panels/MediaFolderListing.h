#pragma once

#include <QString>
#include <QStringList>

// Lists the media files below a folder for the Record and Snapshot grids:
// depth first, entries of each folder by name without regard to case,
// subfolders at their place among the files. A file belongs to a grid when
// its last suffix is one of the grid's types. A folder reached a second time
// (a symbolic link back up the tree) is not entered again.
class MediaFolderListing {
public:
    static const QString kRecordTypes;   // ".avi.mp4.mov.wmv.rmvb.mkv.flv"
    static const QString kSnapshotTypes; // ".BMP.JPG.GIF.JPEG.JPE.JFIF.TIF.TIFF.PNG"

    struct Result {
        QStringList files;     // full paths with forward slashes, in listing order
        bool anyEntry = false; // the top folder held at least one entry
    };

    static Result list(const QString& folder, const QString& types);
    // True when the file name's last suffix is one of the dot-separated types.
    static bool typeMatches(const QString& fileName, const QString& types);
};
