#pragma once

#include <QImage>
#include <QString>

// The pictures of the configuration strip's cells, and the snapshots they
// are made from.
class EffectThumbnails {
public:
    static constexpr int kConfigWidth = 60;
    static constexpr int kConfigHeight = 80;

    // A saved configuration's snapshot filling 60 x 80 on opaque black: the
    // short side scaled to fit, the middle cut out. Unreadable: all black.
    static QImage configThumbnail(const QString& path);

    // Writes a configuration's snapshot as a JPEG picture whole or not at
    // all: a kill or a full disk never leaves a part of it under `path`.
    static bool storeSnapshot(const QImage& snapshot, const QString& path);
};
