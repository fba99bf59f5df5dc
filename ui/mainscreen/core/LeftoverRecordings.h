#pragma once

#include <QString>
#include <QStringList>

// Recordings that a kill or a crash left with nothing playable in them: the
// file was made, but no picture reached the disk (0 bytes, or the
// container's header alone). They are never listed; the next start removes
// them from the recording folder, but only files the program itself named
// (the stamp of 14 figures, perhaps "_N", then ".flv" or ".mp4") that are
// plain files: a user's own file, a link or anything the check does not
// recognise stays.
class LeftoverRecordings {
public:
    static bool namedByProgram(const QString& fileName);
    // Whether the file holds nothing a player can play: empty, or an FLV or
    // MP4 header without a single picture or sound after it. A file of
    // another kind, or too large to be a header alone, holds something.
    static bool holdsNothing(const QString& path);
    // Removes the leftovers in `folder`; the paths removed.
    static QStringList removeIn(const QString& folder);
};
