#pragma once

#include <QDateTime>
#include <QString>

// Names of the files the main screen writes: recordings, snapshots and
// effect pictures. Every date field is padded to its full width, so that
// different moments never give the same digits (11 January and 1 November
// ran together would otherwise), and a name that already exists in the
// folder gets a "_N" suffix, so an older file is never overwritten.
class MediaFileNames {
public:
    // "yyyyMMddhhmmss" of the local time.
    static QString stamp(const QDateTime& time);

    // Full path of a new recording in `folder`: the stamp, then ".flv" or
    // ".mp4" by the stored format.
    static QString recordingPath(const QString& folder, const QDateTime& time, bool flv);

    // Full path of a new snapshot: the stamp and a random figure 0..999
    // (three digits) with ".jpg".
    static QString snapshotPath(const QString& folder, const QDateTime& time, int random);

    // The first free "<base><number>.jpg" in `folder`, counting up from
    // `number`.
    static QString effectPicturePath(const QString& folder, const QString& base, int number);

    // `folder`/`base``extension` when no such file exists, else the first
    // free `folder`/`base`_N`extension` (N from 1).
    static QString uniquePath(const QString& folder, const QString& base, const QString& extension);
};
