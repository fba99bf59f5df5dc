#pragma once

#include <QString>

// Renaming a media file in its own folder under a new base name, the
// suffix kept. The whole name is checked: a name that is empty, starts with
// a dot (a hidden file) or holds a character file names may not hold (a
// slash would move the file into another folder) is refused.
class MediaFileRename {
public:
    enum class Verdict {
        Done,      // the file now has the new name
        Unchanged, // the name equals the present one: nothing to do
        Missing,   // no file at the old path
        Invalid,   // the name is refused
        Taken,     // a file of that name exists
        Failed,    // the file system refused the move
    };

    // The nine characters refused in a name, in the order the tip lists them.
    static const QString kForbidden;

    static bool isValidName(const QString& baseName);
    static QString withoutForbidden(const QString& text);
    // The path the file would get: its folder, the new base name, its last suffix.
    static QString renamedPath(const QString& oldPath, const QString& baseName);
    static Verdict rename(const QString& oldPath, const QString& baseName, QString* newPath);
};
