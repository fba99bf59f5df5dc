/*
 * Turns the cells of the effect grids back into catalogue entries, leaving out those flagged as
 * system ones. One list is collected per grid and filed under its effect type, and the grids
 * themselves are not changed.
 */
#include "ui/effects/LocalEffectCells.h"

#include "ui/effects/AppliedEffectChips.h"
#include "ui/effects/store/EffectType.h"

#include <QFileInfo>
#include <QTableWidget>

namespace {
constexpr int kColumns = 4;
constexpr int kShowTypeRole = 37;
} // namespace

std::list<EffectCatalogueEntry> LocalEffectCells::collect(const QTableWidget* grid)
{
    std::list<EffectCatalogueEntry> out;
    if (!grid)
        return out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QTableWidgetItem* cell = grid->item(r, c);
            // An empty position ends the whole walk, not just its row, so the grid must be filled
            // without gaps. With row 0 full and two cells in row 1, six cells are read.
            if (!cell)
                return out;
            if (cell->data(AppliedEffectChips::SystemRole).toBool())
                continue;
            EffectCatalogueEntry e;
            e.name = cell->data(AppliedEffectChips::NameRole).toString();
            // The folder is dropped: a cell path "effects/user/hat.png" is stored as "hat.png".
            e.path = QFileInfo(cell->data(AppliedEffectChips::PathRole).toString()).fileName();
            // A picture the user added has neither: the entry keeps its defaults.
            if (const QVariant showType = cell->data(kShowTypeRole); showType.isValid())
                e.ShowType = showType.toInt();
            if (const QVariant colour = cell->data(AppliedEffectChips::ColourRole); colour.isValid())
                e.ColorTransparent = colour.value<QColor>();
            out.push_back(e);
        }
    }
    return out;
}

EffectCatalogue LocalEffectCells::catalogue(
    const QTableWidget* scenes, const QTableWidget* lights, const QTableWidget* pendants)
{
    EffectCatalogue out;
    out[EffectScene] = collect(scenes);
    out[EffectLight] = collect(lights);
    out[EffectPendant] = collect(pendants);
    return out;
}
