#pragma once

#include "ui/effects/store/EffectCatalogue.h"

class QTableWidget;

// The pictures the user added to the scene, light and pendant grids, as
// localEffect.xml lists them: name and file name, never the catalogue's own.
class LocalEffectCells {
public:
    // Row by row, four to a row, up to the first empty position.
    static std::list<EffectCatalogueEntry> collect(const QTableWidget* grid);
    static EffectCatalogue catalogue(
        const QTableWidget* scenes, const QTableWidget* lights, const QTableWidget* pendants);
};
