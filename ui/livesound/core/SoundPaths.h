#pragma once

#include <QString>

#include <optional>

// Names that come from the server's list (group folders and file names)
// decide where a download lands and what a deletion removes: only a plain
// file in a group folder directly below the library folder qualifies.
class SoundPaths {
public:
    // A name that could lead elsewhere ("", ".", "..", or one with a
    // separator) is not plain.
    static bool isPlainName(const QString& name);

    // "group/file" of a sound lying in a group folder of the library
    // folder; nothing for any other path. Backslashes count as slashes.
    static std::optional<QString> libraryRelativePath(const QString& soundPath, const QString& libraryFolder);

    // The address of a sound on the effect server, or nothing when the
    // path is not a library sound.
    static std::optional<QString> downloadUrl(
        const QString& serverBase, const QString& soundPath, const QString& libraryFolder);

    // True for a plain file directly in the library's "local" folder: the
    // only files a deletion of the user's music may remove.
    static bool isUserSoundFile(const QString& soundPath, const QString& libraryFolder);
};
