/*
 * Keeps the list of applied effects in step with the marks on the grid cells, the chip widgets in
 * the chip area and the signals that add or delete effects. A grid click enters through
 * effectDisplay and applyEffect; a chip's own buttons enter through effectHide and
 * onCheckEffectValid, which find their chip by the signal's sender. Saved entries are turned into
 * chips by restoreAppliedEffects and read back by appliedEntries. Grids, catalogue and other
 * surroundings are reached through hooks, each tested before it is called. Changes to the list end
 * in layoutChips, which places the chips and reports the change.
 */
#include "ui/effects/AppliedEffectChips.h"

#include "ui/effects/EffectManagement.h"
#include "ui/effects/store/ChipLayout.h"
#include "ui/effects/store/EffectType.h"
#include "widgets/KitUtils.h"

#include <QApplication>
#include <QTableWidget>

AppliedEffectChips::AppliedEffectChips(QWidget* chipArea, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_area(chipArea)
    , m_hooks(std::move(hooks))
{
}

AppliedEffectChips::~AppliedEffectChips() = default;

// A cell taken out of its table has no tableWidget and counts as gone. The cell must still exist,
// since the test reads it; a chip therefore has to go before its cell is deleted.
bool AppliedEffectChips::inGrid(const QTableWidgetItem* cell)
{
    return cell && cell->tableWidget();
}

// ---- Applying and removing from the grids ----

void AppliedEffectChips::effectDisplay(QTableWidgetItem* cell)
{
    // Does nothing while the right mouse button is down.
    if (!cell || (QApplication::mouseButtons() & Qt::RightButton))
        return;
    if (!cell->data(DownloadedRole).toBool())
        return;
    const QString name = cell->data(NameRole).toString();
    const QString path = cell->data(PathRole).toString();
    const QColor colour = cell->data(ColourRole).value<QColor>();
    const int type = cell->data(TypeRole).toInt();
    // The click is a toggle: an unmarked cell is applied, a marked one runs through the removal
    // below.
    if (!cell->data(AppliedRole).toBool()) {
        applyEffect(name, path, 1, colour, cell, type);
        return;
    }

    cell->setData(AppliedRole, false);
    // An effect of this type can bring a scene with it, named by its scene id; 0 means none. The
    // scene leaves together with the effect.
    if (type == EffectWeird) {
        const int sceneId = cell->data(SceneIdRole).toInt();
        if (sceneId != 0 && !scenePath(sceneId).isNull())
            removeLinkedScene(sceneId);
    }
    EffectMan removal;
    removal.name = name;
    removal.path = path;
    removal.type = type;
    sendRemoval(removal);
    // Looked up only now, because removing the linked scene and the slots behind the signal can
    // change the list.
    const auto it = firstChipWithPath(path);
    if (it != m_chips.end())
        dropChip(it);
    layoutChips();
}

// Only ever applies: a scene that is already marked stays as it is, where effectDisplay would
// switch it off. This lets a linked scene be requested without checking its state first.
void AppliedEffectChips::vantiroSceneDisplay(QTableWidgetItem* cell)
{
    if (!cell || cell->data(AppliedRole).toBool())
        return;
    cell->setData(AppliedRole, true);
    applyEffect(cell->data(NameRole).toString(), cell->data(PathRole).toString(), 1,
        cell->data(ColourRole).value<QColor>(), cell, cell->data(TypeRole).toInt());
}

void AppliedEffectChips::applyEffect(
    const QString& name, const QString& path, int showtype, const QColor& colour, QTableWidgetItem* cell, int type)
{
    if (!cell)
        return;
    // The old effect of the type goes first, along with its linked scene; only then is the new
    // linked scene applied. The other way round, removing the old effect could take away a scene
    // both share.
    replaceAppliedOfType(cell);
    if (cell->data(TypeRole).toInt() == EffectWeird && cell->data(SceneIdRole).toInt() != 0) {
        const QString scene = scenePath(cell->data(SceneIdRole).toInt());
        // Comes back into applyEffect with the scene's cell, so the scene replaces the applied one
        // and its chip stands before this effect's chip.
        if (!scene.isNull())
            applySceneByPath(scene);
    }

    EffectMan record;
    record.name = name;
    record.realname = name;
    record.type = type;
    record.showtype = showtype;
    record.transparentColor = colour;
    record.path = path;
    record.cell = cell;
    const EffectCatalogueEntry* entry = catalogueEntry(type, name);
    record.EffectId = entry ? entry->EffectId : 0;
    // Only the colour filter takes its six values from the catalogue; for other effects the record
    // keeps what it was constructed with.
    if (entry && record.EffectId == kColourFilterId) {
        record.HueValue = entry->HueValue;
        record.ContrastValue = entry->ContrastValue;
        record.SaturationValue = entry->SaturationValue;
        record.CyanValue = entry->CyanValue;
        record.MagentaValue = entry->MagentaValue;
        record.YellowValue = entry->YellowValue;
    }
    emit eAddEffectInfo(record);
    // Set after the replacement above, which clears the mark when the replaced chip belongs to
    // this very cell, as when applyFilterOf applies a filter again.
    cell->setData(AppliedRole, true);
    addChip(record, true);
    layoutChips();
}

// One filter, scene, light and spoof effect at a time; pendants add up.
void AppliedEffectChips::replaceAppliedOfType(QTableWidgetItem* cell)
{
    const int type = cell->data(TypeRole).toInt();
    if (type == EffectPendant || type == EffectVisual)
        return;
    auto it = m_chips.begin();
    while (it != m_chips.end() && it->record.type != type)
        ++it;
    if (it == m_chips.end())
        return;
    // Widget and record are copied because the signals and the scene removal below can change the
    // list. The iterator is not used across them; the chip is looked up again by its widget.
    EffectManagement* widget = it->widget;
    const EffectMan record = it->record;
    if (inGrid(record.cell)) {
        record.cell->setData(AppliedRole, false);
        const int sceneId = record.cell->data(SceneIdRole).toInt();
        if (sceneId != 0)
            removeLinkedScene(sceneId);
    }
    if (type == EffectWeird)
        emit eDeleteAdvancedEffect(record);
    else
        emit eDeleteEffect(type);
    it = chipOf(widget);
    if (it != m_chips.end())
        dropChip(it);
}

// Without a grid, or when no cell has the path, nothing is applied.
void AppliedEffectChips::applySceneByPath(const QString& path)
{
    if (QTableWidgetItem* cell = cellWithPath(m_hooks.grid ? m_hooks.grid(EffectScene) : nullptr, path))
        vantiroSceneDisplay(cell);
}

void AppliedEffectChips::removeLinkedScene(int sceneId)
{
    const QString path = scenePath(sceneId);
    if (path.isEmpty())
        return;
    QTableWidgetItem* cell = cellWithPath(m_hooks.grid ? m_hooks.grid(EffectScene) : nullptr, path);
    // A scene that is no longer applied needs no removal. If another scene has taken its place,
    // that one stays.
    if (!cell || !cell->data(AppliedRole).toBool())
        return;
    cell->setData(AppliedRole, false);
    emit eDeleteEffect(cell->data(TypeRole).toInt());
    const auto it = firstChipWithPath(path);
    if (it != m_chips.end())
        dropChip(it);
    layoutChips();
}

// ---- The chips' own buttons ----

void AppliedEffectChips::effectHide()
{
    // sender() is set only while a slot runs for a signal, so a direct call finds no chip and does
    // nothing.
    auto it = chipOf(sender());
    if (it == m_chips.end())
        return;
    // Copied for the same reason as in replaceAppliedOfType: the signals below can change the
    // list.
    EffectManagement* widget = it->widget;
    const EffectMan record = it->record;
    if (inGrid(record.cell))
        record.cell->setData(AppliedRole, false);
    switch (record.type) {
    case EffectFilter:
    case EffectMat:
    case EffectScene:
    case EffectLight:
        emit eDeleteEffect(record.type);
        break;
    case EffectWeird:
        // The scene id is read from the cell, so a chip whose cell has left the grid removes only
        // itself.
        if (inGrid(record.cell) && record.cell->data(SceneIdRole).toInt() != 0)
            removeLinkedScene(record.cell->data(SceneIdRole).toInt());
        emit eDeleteAdvancedEffect(record);
        break;
    case EffectPendant:
        emit eDeleteAdvancedEffect(record);
        break;
    // No signal for other types, but their chip is still dropped below.
    default:
        break;
    }
    it = chipOf(widget);
    if (it != m_chips.end())
        dropChip(it);
    layoutChips();
}

void AppliedEffectChips::onCheckEffectValid(bool on)
{
    const auto it = chipOf(sender());
    if (it == m_chips.end())
        return;
    // Written to the list's own record first, so that both the copy sent out and a later
    // appliedEntries carry the new state.
    it->record.switchedOn = on;
    // Switching off keeps the chip and the cell's mark; only the effect is withdrawn, and
    // switching on sends the stored record again.
    const EffectMan record = it->record;
    if (on) {
        emit eAddEffectInfo(record);
        emit changed();
        return;
    }
    switch (record.type) {
    case EffectFilter:
    case EffectScene:
    case EffectLight:
        emit eDeleteEffect(record.type);
        break;
    case EffectWeird:
    case EffectPendant:
        emit eDeleteAdvancedEffect(record);
        break;
    default:
        break;
    }
    // The number of chips is unchanged, so nothing is laid out and the change is reported
    // directly.
    emit changed();
}

// ---- The chip list ----

void AppliedEffectChips::addChip(const EffectMan& record, bool checked)
{
    // The chip area is the widget's parent and owns it; the list holds a plain pointer beside it.
    auto* chip = new EffectManagement(m_area);
    chip->setEffectInfo(record);
    // Before the connections: restoring a switched-off chip sends nothing.
    chip->setChecked(checked);
    // The stored state follows the check box and not the record handed in.
    EffectMan kept = record;
    kept.switchedOn = checked;
    m_chips.push_back(Chip {chip, kept});
    connect(chip, &EffectManagement::deleteEffect, this, &AppliedEffectChips::effectHide);
    connect(chip, &EffectManagement::checkEffectValid, this, &AppliedEffectChips::onCheckEffectValid);
}

void AppliedEffectChips::dropChip(std::list<Chip>::iterator it)
{
    // Taken out before the erase, which makes the iterator invalid.
    EffectManagement* widget = it->widget;
    m_chips.remove_if([widget](const Chip& c) { return c.widget == widget; });
    if (widget) {
        widget->hide();
        // Deleted later and not at once, because effectHide gets here from a signal of this same
        // widget. Until then it is hidden.
        widget->deleteLater();
    }
}

void AppliedEffectChips::layoutChips()
{
    std::vector<int> widths;
    // A chip without a widget still adds a width of 0, so that position i keeps belonging to chip
    // i in the loop below.
    for (const Chip& c : m_chips)
        widths.push_back(c.widget ? c.widget->width() : 0);
    const std::vector<QPoint> at = ChipLayout::positions(widths);
    int i = 0;
    for (const Chip& c : m_chips) {
        if (c.widget) {
            c.widget->move(at[static_cast<std::size_t>(i)]);
            c.widget->show();
        }
        ++i;
    }
    if (m_area)
        m_area->setFixedHeight(ChipLayout::height(static_cast<int>(m_chips.size())));
    // Every change of the list ends here.
    emit changed();
}

void AppliedEffectChips::removeChipByPath(const QString& path)
{
    // Every chip of the file goes, not only the first: a list saved twice
    // over (a crash mid-session) can hold one effect twice, and a chip left
    // behind would keep the cell that is about to be deleted.
    auto it = firstChipWithPath(path);
    // One removal is sent for the file, however many chips it has.
    if (it != m_chips.end())
        sendRemoval(it->record);
    // Each drop makes the iterator invalid, so the search starts again from the front until no
    // chip has the path.
    for (; it != m_chips.end(); it = firstChipWithPath(path))
        dropChip(it);
    layoutChips();
}

void AppliedEffectChips::onClearMgrList()
{
    // The list is emptied before any signal goes out. A slot that calls back in finds no chips and
    // cannot disturb the loop, which runs over the local copy.
    std::list<Chip> chips;
    chips.swap(m_chips);
    for (const Chip& c : chips) {
        if (inGrid(c.record.cell))
            c.record.cell->setData(AppliedRole, false);
        sendRemoval(c.record);
        if (c.widget) {
            c.widget->hide();
            c.widget->deleteLater();
        }
    }
    layoutChips();
}

// An empty list leaves the present chips alone; it does not clear them.
void AppliedEffectChips::restoreAppliedEffects(std::list<UsedFilterEntry> entries)
{
    if (entries.empty())
        return;
    // The old chips go without removal signals, unlike in onClearMgrList.
    for (const Chip& c : m_chips) {
        if (inGrid(c.record.cell))
            c.record.cell->setData(AppliedRole, false);
        if (c.widget) {
            c.widget->hide();
            c.widget->deleteLater();
        }
    }
    m_chips.clear();

    QString ids;
    for (const UsedFilterEntry& entry : entries) {
        // These entries get no chip. The position of the path among the three hook paths is the
        // number to check, so any other count of paths skips the entry.
        if (entry.EffectType == EffectVisual) {
            const QStringList visual = m_hooks.visualEffectPaths ? m_hooks.visualEffectPaths() : QStringList();
            if (visual.size() != 3)
                continue;
            for (int i = 0; i < 3; ++i) {
                if (entry.path == visual.at(i)) {
                    if (m_hooks.checkVisualEffect)
                        m_hooks.checkVisualEffect(i);
                    break;
                }
            }
            continue;
        }
        // Joins the ids with commas: 12 and then 40 give "12,40".
        ids = ids.isEmpty() ? QString::number(entry.EffectId) : QStringLiteral("%1,%2").arg(ids).arg(entry.EffectId);
        EffectMan record;
        record.type = entry.EffectType;
        record.name = entry.name;
        record.realname = entry.realname;
        record.showtype = entry.showtype;
        record.transparentColor = kitRgbToColor(entry.transparentColor);
        record.path = entry.path;
        record.EffectId = entry.EffectId;
        record.CyanValue = entry.CyanValue;
        record.MagentaValue = entry.MagentaValue;
        record.YellowValue = entry.YellowValue;
        record.ContrastValue = entry.ContrastValue;
        record.SaturationValue = entry.SaturationValue;
        record.HueValue = entry.HueValue;
        record.switchedOn = entry.EffectChecked;
        switch (entry.EffectType) {
        case EffectFilter:
        case EffectWeird:
        case EffectScene:
        case EffectPendant:
        case EffectLight:
            // The cell is marked even when the entry is switched off. An entry without a cell in
            // the grid still gets its chip.
            if (QTableWidgetItem* cell
                = cellWithPath(m_hooks.grid ? m_hooks.grid(entry.EffectType) : nullptr, entry.path)) {
                cell->setData(AppliedRole, true);
                record.cell = cell;
            }
            break;
        default:
            break;
        }
        addChip(record, entry.EffectChecked);
        // Show types 0 and 3 and switched-off entries come back as chips only; nothing is sent for
        // them.
        if (record.showtype != 0 && record.showtype != 3 && entry.EffectChecked)
            emit eAddEffectInfo(record);
    }
    layoutChips();
    if (m_hooks.usageEvent)
        m_hooks.usageEvent(ids);
}

// Applies the first filter entry that has a cell in the grid; filter entries without one are
// passed over.
void AppliedEffectChips::applyFilterOf(const std::list<UsedFilterEntry>& entries)
{
    QTableWidget* grid = m_hooks.grid ? m_hooks.grid(EffectFilter) : nullptr;
    for (const UsedFilterEntry& entry : entries) {
        if (entry.EffectType != EffectFilter)
            continue;
        if (QTableWidgetItem* cell = cellWithPath(grid, entry.path)) {
            // Clearing the mark makes effectDisplay take its applying branch. Left set, the call
            // would switch the filter off. The chip it may already have is replaced on the way.
            cell->setData(AppliedRole, false);
            effectDisplay(cell);
            return;
        }
    }
}

// ---- Records ----

UsedFilterEntry AppliedEffectChips::entryOf(const EffectMan& e)
{
    // Turns a chip's record into the form that is saved, the reverse of the copy in
    // restoreAppliedEffects.
    UsedFilterEntry entry;
    entry.EffectType = e.type;
    entry.name = e.name;
    entry.realname = e.realname;
    entry.showtype = e.showtype;
    entry.transparentColor = kitColorToRgb(e.transparentColor);
    entry.path = e.path;
    entry.EffectId = e.EffectId;
    entry.EffectChecked = e.switchedOn;
    // For other types the entry's colour values stay as constructed.
    if (e.type == EffectFilter) {
        entry.HueValue = e.HueValue;
        entry.ContrastValue = e.ContrastValue;
        entry.SaturationValue = e.SaturationValue;
        entry.CyanValue = e.CyanValue;
        entry.MagentaValue = e.MagentaValue;
        entry.YellowValue = e.YellowValue;
    }
    // The size comes from the cell and not from the record, so it is filled in only while the cell
    // is in its grid.
    if (e.type == EffectPendant && inGrid(e.cell) && e.cell->data(SystemRole).toBool()) {
        const QSize size = e.cell->data(SizeRole).toSize();
        entry.width = size.width();
        entry.height = size.height();
    }
    return entry;
}

std::list<UsedFilterEntry> AppliedEffectChips::appliedEntries(bool filtersOnly) const
{
    std::list<UsedFilterEntry> out;
    for (const Chip& c : m_chips) {
        // Switched-off chips are included; their state travels in EffectChecked.
        if (!filtersOnly || c.record.type == EffectFilter)
            out.push_back(entryOf(c.record));
    }
    return out;
}

std::list<EffectManagement*> AppliedEffectChips::chipWidgets() const
{
    std::list<EffectManagement*> out;
    for (const Chip& c : m_chips)
        out.push_back(c.widget);
    return out;
}

// Pendants can be applied several at a time, so the type alone would not say which one goes and
// the whole record is sent. For the types sent by number alone the receiver gets nothing else to
// go by.
void AppliedEffectChips::sendRemoval(const EffectMan& record)
{
    if (record.type == EffectWeird || record.type == EffectPendant)
        emit eDeleteAdvancedEffect(record);
    else
        emit eDeleteEffect(record.type);
}

// Compares addresses only and never reads the object passed in.
std::list<AppliedEffectChips::Chip>::iterator AppliedEffectChips::chipOf(const QObject* widget)
{
    for (auto it = m_chips.begin(); it != m_chips.end(); ++it) {
        if (it->widget == widget)
            return it;
    }
    return m_chips.end();
}

std::list<AppliedEffectChips::Chip>::iterator AppliedEffectChips::firstChipWithPath(const QString& path)
{
    for (auto it = m_chips.begin(); it != m_chips.end(); ++it) {
        if (QString::compare(it->record.path, path, Qt::CaseSensitive) == 0)
            return it;
    }
    return m_chips.end();
}

const EffectCatalogue& AppliedEffectChips::catalogue() const
{
    return m_hooks.catalogue ? m_hooks.catalogue() : m_catalogue;
}

const EffectCatalogueEntry* AppliedEffectChips::catalogueEntry(int type, const QString& name) const
{
    // The iterator is compared with the end of a second catalogue() call, so the hook has to give
    // the same object each time.
    const auto list = catalogue().find(type);
    if (list == catalogue().end())
        return nullptr;
    const bool english = m_hooks.english && m_hooks.english();
    for (const EffectCatalogueEntry& e : list->second) {
        // As the cells are named: an entry without an English name keeps its own.
        if ((english && !e.englishname.isEmpty() ? e.englishname : e.name) == name)
            return &e;
    }
    return nullptr;
}

// Returns 0 when the catalogue has no such entry, the same value applyEffect stores in that case.
int AppliedEffectChips::catalogueEffectId(int type, const QString& name) const
{
    const EffectCatalogueEntry* e = catalogueEntry(type, name);
    return e ? e->EffectId : 0;
}

// The path of the catalogue scene with this id; null when there is none.
QString AppliedEffectChips::scenePath(int sceneId) const
{
    const auto list = catalogue().find(EffectScene);
    if (list == catalogue().end())
        return QString();
    for (const EffectCatalogueEntry& e : list->second) {
        if (e.EffectId == sceneId)
            return e.path.isNull() ? QStringLiteral("") : e.path;
    }
    return QString();
}

QTableWidgetItem* AppliedEffectChips::cellWithPath(QTableWidget* grid, const QString& path) const
{
    // An empty path never matches; otherwise a scene without a file would hit the first cell that
    // has none either.
    if (!grid || path.isEmpty())
        return nullptr;
    for (int r = 0; r < grid->rowCount(); ++r) {
        for (int c = 0; c < grid->columnCount(); ++c) {
            QTableWidgetItem* cell = grid->item(r, c);
            if (!cell)
                continue;
            // Rows are searched from the top and each from the left, so with duplicates the first
            // cell wins.
            const QString p = cell->data(PathRole).toString();
            if (!p.isEmpty() && p == path)
                return cell;
        }
    }
    return nullptr;
}
