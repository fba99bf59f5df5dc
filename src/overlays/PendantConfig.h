#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

// The description inside a pendant package ("config.xml", root element
// "PendantDelay"): which archive item holds the picture strip and how long
// each of its frames shows.
class PendantConfig {
public:
    QString imageItem; // archive item of the strip; the last "image" wins
    QList<std::int32_t> delays; // milliseconds per frame; the last "time" wins
    QString error; // empty when the document was read

    static PendantConfig parse(const QByteArray& xml);

    // True for an item name that stays inside the package: relative, with no
    // step up. Packages come from downloads.
    static bool safeItemName(const QString& name);

    // Frame i of n in a strip of the given size: the i-th band of H / n rows.
    static QRect frameRect(int index, int count, int stripWidth, int stripHeight);
};
