#pragma once

#include <QString>

#include <optional>

// The finished recording as the record-finished dialog shows and renames it.
class RecordedFile {
public:
    // "%1 %2": the size in B, KB, MB or GB, 1024 a step, two decimals
    // above bytes.
    static QString sizeText(qint64 bytes);
    // The file's name between its folder and its last ".".
    static QString baseName(const QString& path);
    // The path the file gets when the user types `name`: same folder, same
    // extension. Names that are empty or would leave the folder (a
    // separator, "." or "..") give no path.
    static std::optional<QString> renamedPath(const QString& path, const QString& name);
};
