#pragma once

#include <QImage>
#include <QString>

// The pictures of the effect page's cells.
class EffectThumbnails {
public:
    static constexpr int kConfigWidth = 60;
    static constexpr int kConfigHeight = 80;

    // A saved configuration's snapshot filling 60 x 80 on opaque black: the
    // short side scaled to fit, the middle cut out. Unreadable: all black.
    static QImage configThumbnail(const QString& path);
    // The picture file of a catalogue cell: the effect's own file for visual
    // effects and the user's effects, else "<path up to the first occurrence
    // of the base name><base name>.png", the category's picture of it.
    static QString effectPicturePath(const QString& path, int type, bool systemEntry);
};
