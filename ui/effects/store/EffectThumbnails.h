#pragma once

#include <QImage>
#include <QString>

// The pictures of the configuration strip's cells.
class EffectThumbnails {
public:
    static constexpr int kConfigWidth = 60;
    static constexpr int kConfigHeight = 80;

    // A saved configuration's snapshot filling 60 x 80 on opaque black: the
    // short side scaled to fit, the middle cut out. Unreadable: all black.
    static QImage configThumbnail(const QString& path);
};
