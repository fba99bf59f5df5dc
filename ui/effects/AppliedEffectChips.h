#pragma once

#include "ui/effects/store/EffectCatalogue.h"
#include "ui/effects/store/EffectMan.h"
#include "ui/effects/store/UsedFilterEntry.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>

class EffectManagement;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

// The effects applied from the catalogue grids of the effect page, shown as
// chips in the chip area, and the rules of applying and removing them: one
// filter, scene, light and spoof effect at a time, any number of pendants, a
// spoof effect bringing its linked scene. Every change leaves as one of the
// three signals. An effect is known by its path everywhere: the chip shows
// a shortened name, but the record kept beside it, sent and saved, is the
// whole one.
class AppliedEffectChips : public QObject {
    Q_OBJECT
public:
    // Item data roles of the catalogue cells.
    enum Role {
        NameRole = 33,
        PathRole = 35,
        ColourRole = 38,
        AppliedRole = 39,
        TypeRole = 41,
        SystemRole = 42,
        SizeRole = 47,
        SceneIdRole = 49,
        DownloadedRole = 51,
    };
    // The catalogue's colour filter: it carries its six colour values.
    static constexpr int kColourFilterId = 65;

    struct Hooks {
        // The catalogue grid of an effect type (1, 5, 6, 7, 8), or null.
        std::function<QTableWidget*(int type)> grid;
        // True when the interface is English (catalogue names are `englishname`).
        std::function<bool()> english;
        // The three visual effects' paths (mirror, horizontal, vertical) and
        // the tick of one of their boxes, for the restore.
        std::function<QStringList()> visualEffectPaths;
        std::function<void(int index)> checkVisualEffect;
        // The system catalogue as the page holds it now; empty: the copy
        // given to setCatalogue.
        std::function<const EffectCatalogue&()> catalogue;
        // Usage event 5 with the restored effects' ids.
        std::function<void(const QString& ids)> usageEvent;
    };

    AppliedEffectChips(QWidget* chipArea, Hooks hooks, QObject* parent = nullptr);
    ~AppliedEffectChips() override;

    void setCatalogue(EffectCatalogue catalogue) { m_catalogue = std::move(catalogue); }

    // A click on a catalogue cell: applies it, or removes it when applied.
    void effectDisplay(QTableWidgetItem* cell);
    // Applies the cell unless it is applied already.
    void vantiroSceneDisplay(QTableWidgetItem* cell);
    void layoutChips();
    void removeChipByPath(const QString& path);
    // "Clear": every chip goes.
    void onClearMgrList();
    void restoreAppliedEffects(std::list<UsedFilterEntry> entries);

    // A saved configuration's filter: the first filter entry whose cell is
    // in the filter grid is applied again (replacing the applied filter).
    void applyFilterOf(const std::list<UsedFilterEntry>& entries);

    // One saved entry per chip, in chip order; only filters with `filtersOnly`.
    std::list<UsedFilterEntry> appliedEntries(bool filtersOnly = false) const;
    std::list<EffectManagement*> chipWidgets() const;
    int chipCount() const { return static_cast<int>(m_chips.size()); }

    int catalogueEffectId(int type, const QString& name) const;

signals:
    void eAddEffectInfo(EffectMan effect);
    void eDeleteEffect(int type);
    void eDeleteAdvancedEffect(EffectMan effect);
    // The chips, their order or a chip's switch changed (after the change).
    void changed();

private slots:
    void effectHide();
    void onCheckEffectValid(bool on);

private:
    struct Chip {
        EffectManagement* widget = nullptr;
        EffectMan record; // the whole record; the widget's copy has the shortened name
    };

    void applyEffect(
        const QString& name, const QString& path, int showtype, const QColor& colour, QTableWidgetItem* cell, int type);
    void replaceAppliedOfType(QTableWidgetItem* cell);
    void applySceneByPath(const QString& path);
    void removeLinkedScene(int sceneId);
    void addChip(const EffectMan& record, bool checked);
    void dropChip(std::list<Chip>::iterator it);
    std::list<Chip>::iterator chipOf(const QObject* widget);
    std::list<Chip>::iterator firstChipWithPath(const QString& path);
    // The removal signal of a chip's effect.
    void sendRemoval(const EffectMan& record);
    const EffectCatalogue& catalogue() const;
    const EffectCatalogueEntry* catalogueEntry(int type, const QString& name) const;
    QString scenePath(int sceneId) const;
    QTableWidgetItem* cellWithPath(QTableWidget* grid, const QString& path) const;
    static bool inGrid(const QTableWidgetItem* cell);
    static UsedFilterEntry entryOf(const EffectMan& record);

    QWidget* m_area;
    Hooks m_hooks;
    EffectCatalogue m_catalogue;
    std::list<Chip> m_chips;
};
