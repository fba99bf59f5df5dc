#pragma once

#include <QString>

// Texts of the play bar that need no widget.
class PlayBarText {
public:
    // The file name of a path (either separator), split before its last dot:
    // the extension keeps the dot and is empty for a name without one.
    struct NameParts {
        QString base;
        QString extension;
    };
    static NameParts fileNameParts(const QString& path);
};
