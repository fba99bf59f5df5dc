#pragma once

#include <QString>

// The files behind a catalogue cell: the version file an unpacked effect
// package leaves in its folder, and the picture a cell shows.
class EffectCellFiles {
public:
    static constexpr int kAlwaysPresentId = 65;

    // True when the "version.ini" beside `effectPath` (group "config", key
    // "ver"; 0 when the file or key is missing or not a number) equals
    // `version`.
    static bool checkEffectPackageVersion(const QString& effectPath, int version);

    // Whether a catalogue entry's files are on disk: always for the built-in
    // entry id, else by its version file.
    static bool isDownloaded(const QString& effectPath, int effectId, int version);

    // The picture file a cell shows: the effect's own file for visual
    // effects and the user's own effects, else the picture named after the
    // effect in its category folder ("<category>/<name>.png" for
    // "<category>/<name>/<name>.<extension>"; a file without its own folder
    // takes "<name>.png" beside it).
    static QString thumbnailPath(const QString& effectPath, int type, bool system);
};
