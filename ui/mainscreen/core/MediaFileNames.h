#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Names of the files the main screen writes: recordings, snapshots and
// effect pictures. Every date field is padded to its full width, so that
// different moments never give the same digits (11 January and 1 November
// ran together would otherwise), and a name that is taken in the folder
// gets a "_N" suffix, so an older file is never overwritten. A name is
// taken by whatever holds it, a link too, dangling or not: a link in a
// folder that others can write to never redirects the user's file.
class MediaFileNames {
public:
    // "yyyyMMddhhmmss" of the local time.
    static QString stamp(const QDateTime& time);

    // Full path of a new recording in `folder`: the stamp, then ".flv" or
    // ".mp4" by the stored format. The recorder creates the file.
    static QString recordingPath(const QString& folder, const QDateTime& time, bool flv);

    // Puts `bytes` into a new snapshot file, named by the stamp and a random
    // figure 0..999 (three digits) with ".jpg", as writeUnique does.
    static QString writeSnapshot(const QString& folder, const QDateTime& time, int random, const QByteArray& bytes);

    // The first free "<base><number>.jpg" in `folder`, counting up from
    // `number`.
    static QString effectPicturePath(const QString& folder, const QString& base, int number);

    // `folder`/`base``extension` when the name is free, else the first free
    // `folder`/`base`_N`extension` (N from 1).
    static QString uniquePath(const QString& folder, const QString& base, const QString& extension);

    // Puts `bytes` into a new file under the first free name as uniquePath
    // gives it, and returns its path. The file appears whole or not at all:
    // the bytes go first into a hidden temporary beside it (".<base><ext>
    // .part-" and six letters or figures, a name no media list shows) and
    // onto the disk, and only then does the temporary take the name, in one
    // step that never replaces a file and never follows a link: a name that
    // someone takes meanwhile moves on to the next. A kill meanwhile leaves
    // at most the temporary. An empty path, and nothing left in the folder,
    // when the folder takes no new file or the bytes do not fit (a full
    // disk).
    static QString writeUnique(
        const QString& folder, const QString& base, const QString& extension, const QByteArray& bytes);

    // Something holds the name: a file, a folder, a link.
    static bool taken(const QString& path);
};
