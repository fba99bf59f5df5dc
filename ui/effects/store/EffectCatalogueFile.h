#pragma once

#include "ui/effects/store/EffectCatalogue.h"

#include <QByteArray>
#include <QString>

// The format the three catalogue files share: `GroupEffects`, one `effects`
// group per kind (videoType attribute), one `Effect` per entry.
class EffectCatalogueFile {
public:
    enum class Scope { System, Local };

    // Adds the groups of `bytes` to `catalogue`; a kind the map holds keeps
    // its list. `videoEffectFolder` is where the groups' folders lie. Entries
    // and groups whose file or folder name is not a plain name are dropped.
    static void read(const QByteArray& bytes, Scope scope, const QString& videoEffectFolder,
                     EffectCatalogue& catalogue);
    // `matOnly` names every group "mat" (the backgrounds file).
    static bool write(const QString& path, const EffectCatalogue& catalogue, bool matOnly);

    static int keyOf(const QString& videoType, Scope scope);
    static QString localKindName(int key);
};
