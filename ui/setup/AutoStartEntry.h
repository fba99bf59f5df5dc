#pragma once

#include <QString>

// Starting with the desktop session: an XDG autostart entry named after the
// application ("<name>.desktop" in the autostart folder of the user's
// configuration folder), shown by the desktop under the product's name, whose
// Exec line starts the given program, quoted so that blanks, quotes and other
// special characters in its path stay part of the one program path.
class AutoStartEntry {
public:
    static QString folder();
    static QString filePath(const QString& applicationName);
    // The Exec value that runs `program` with no arguments.
    static QString execLine(const QString& program);
    // The whole entry; empty when the name or the path cannot be written
    // into one (empty, or holding a line break).
    static QString entryText(const QString& applicationName, const QString& shownName, const QString& program);

    // False when nothing could be written (or a name is empty).
    static bool write(const QString& applicationName, const QString& shownName, const QString& program);
    // True when no entry is left afterwards.
    static bool remove(const QString& applicationName);
};
