#pragma once

#include "src/base/XmlBounds.h"
#include "ui/effects/store/EffectCatalogue.h"

#include <QByteArray>
#include <QString>

// The format the three catalogue files share: `GroupEffects`, one `effects`
// group per kind (videoType attribute), one `Effect` per entry.
//
// The system catalogue comes from the effect server, so every catalogue is
// held to bounds before it is parsed: a file larger than any catalogue, an
// element with more attributes or a text longer than any entry needs, or
// elements nested deeper or more in number than any catalogue has, is
// refused whole, and the catalogue read before stays as it was.
class EffectCatalogueFile {
public:
    enum class Scope { System, Local };

    // The bounds of every XML file the program reads.
    static constexpr qint64 kMaxFileBytes = XmlBounds::kMaxFileBytes;
    static constexpr int kMaxAttributes = XmlBounds::kFileLimits.attributes;
    static constexpr qsizetype kMaxTextBytes = XmlBounds::kFileLimits.textBytes;
    static constexpr int kMaxDepth = XmlBounds::kFileLimits.depth;
    static constexpr int kMaxElements = XmlBounds::kFileLimits.elements;

    enum class Load { Read, Missing, Refused };
    // The file's bytes, its size checked before anything is read. Refused
    // (with `problem` saying why) when it is larger than kMaxFileBytes or
    // cannot be read.
    static Load load(const QString& path, QByteArray& bytes, QString& problem);
    // Empty when `bytes` keep within the bounds above (UTF-8 text, see read);
    // else why not.
    static QString refusal(const QByteArray& bytes);

    // Adds the groups of `bytes` to `catalogue`; a kind the map holds keeps
    // its list. `videoEffectFolder` is where the groups' folders lie. Entries
    // and groups whose file or folder name is not a plain name are dropped.
    // The bytes are read as UTF-8. False, with nothing added, when they are
    // refused (`problem`, when given, says why).
    static bool read(const QByteArray& bytes, Scope scope, const QString& videoEffectFolder, EffectCatalogue& catalogue,
        QString* problem = nullptr);
    // `matOnly` names every group "mat" (the backgrounds file).
    static bool write(const QString& path, const EffectCatalogue& catalogue, bool matOnly);

    static int keyOf(const QString& videoType, Scope scope);
    static QString localKindName(int key);
};
