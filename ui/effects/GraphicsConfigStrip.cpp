/*
 * Keeps a row of snapshot cells in step with the list of saved configurations. The path in a
 * cell's PathRole is what ties it to its list entry, because entries without a picture file get no
 * cell and columns therefore don't match list positions. Cells fill row 0 from the left without
 * gaps, while the paging object decides which page is current and the grid is moved sideways to
 * show it. The applied cell and the right-clicked cell are remembered as raw pointers, so they
 * have to be dropped before their cell is deleted.
 */
#include "ui/effects/GraphicsConfigStrip.h"

#include "ui/effects/store/EffectThumbnails.h"
#include "widgets/OVMenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QTableWidget>
#include <QUrl>

namespace {
constexpr int kMenuStyle = 110;
}

GraphicsConfigStrip::GraphicsConfigStrip(Widgets widgets, Hooks hooks, QString snapshotFolder, QObject* parent)
    : QObject(parent)
    , m_w(widgets)
    , m_hooks(std::move(hooks))
    , m_snapshotFolder(std::move(snapshotFolder))
    , m_list(m_hooks.write)
{
    if (!m_hooks.preview)
        m_hooks.preview = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    if (m_w.left)
        connect(m_w.left, &QAbstractButton::clicked, this, &GraphicsConfigStrip::onMoveConfigs);
    if (m_w.right)
        connect(m_w.right, &QAbstractButton::clicked, this, &GraphicsConfigStrip::onMoveConfigs);
}

QString GraphicsConfigStrip::labelText(int page, int count) const
{
    return QCoreApplication::translate("QObject", "Page%1/Count%2").arg(page).arg(count);
}

// Stops at the first empty column, which is the right count only while the cells have no gap.
// Columns may outnumber cells, so columnCount() can't serve instead.
int GraphicsConfigStrip::cellCount() const
{
    int n = 0;
    while (n < m_w.grid->columnCount() && m_w.grid->item(0, n))
        ++n;
    return n;
}

QTableWidgetItem* GraphicsConfigStrip::makeCell(const QString& picturePath, bool applied) const
{
    auto* cell = new QTableWidgetItem();
    // Just the last suffix is cut off: "night.v2.png" is shown as "night.v2".
    cell->setData(NameRole, QFileInfo(picturePath).completeBaseName());
    cell->setData(PathRole, picturePath);
    cell->setData(AppliedRole, applied);
    cell->setData(SystemRole, false);
    cell->setData(DownloadedRole, true);
    cell->setIcon(QPixmap::fromImage(EffectThumbnails::configThumbnail(picturePath)));
    return cell;
}

void GraphicsConfigStrip::widenTo(int columns)
{
    const int shown = ConfigStripPaging::columnsFor(columns);
    m_w.grid->setColumnCount(shown);
    m_w.grid->setFixedWidth(ConfigStripPaging::kCellWidth * shown);
}

void GraphicsConfigStrip::updateLabel()
{
    if (m_w.pageLabel && m_paging.labelShown())
        m_w.pageLabel->setText(labelText(m_paging.currentPage(), m_paging.pageCount()));
}

void GraphicsConfigStrip::slideToCurrent(int durationIfNew, bool keepRunning)
{
    // The animation is made once and kept after it finishes. The duration of the call that creates
    // it therefore holds for later slides too: if adding a picture comes first, later page moves
    // also take 600 ms.
    if (!m_slide) {
        m_slide = new QPropertyAnimation(m_w.grid, "pos", m_w.page);
        m_slide->setDuration(durationIfNew);
    }
    const QPoint end(ConfigStripPaging::gridX(m_paging.currentPage()), 0);
    if (m_slide->state() == QAbstractAnimation::Running) {
        if (keepRunning) {
            m_slide->setEndValue(end);
            return;
        }
        m_slide->stop();
    }
    m_slide->setStartValue(m_w.grid->pos());
    m_slide->setEndValue(end);
    m_slide->start();
}

// ---- Filling, adding, deleting ----

void GraphicsConfigStrip::loadGraphicsConfigs(std::list<UsedEffectSettings> configs)
{
    m_list.load({});
    m_w.grid->clear();
    // Clearing the grid has deleted its items, so both remembered pointers must go before anything
    // reads them. This comes before the early return because an empty load deletes cells as well.
    setApplied(nullptr);
    m_rclicked = nullptr;
    if (configs.empty())
        return;
    m_list.load(std::move(configs));
    int cells = 0;
    for (const UsedEffectSettings& c : m_list.configs()) {
        if (!QFileInfo::exists(c.camera.EffectPath))
            continue; // kept in the list, without a cell
        // The columns must exist before the item is set, since the table ignores an item placed
        // outside its range. With five cells to a page, the sixth picture finds cells at 5 and
        // widens the grid to 6.
        if (cells + 1 > ConfigStripPaging::kCellsPerPage)
            widenTo(cells + 1);
        m_w.grid->setItem(0, cells, makeCell(c.camera.EffectPath, false));
        ++cells;
    }
    m_paging = ConfigStripPaging();
    m_paging.load(cells);
    updateLabel();
}

void GraphicsConfigStrip::onSaveGraphicsConfig()
{
    // The snapshot is named after n + 1; a number no configuration and no
    // file uses yet, so no other configuration's picture is overwritten.
    const int n = m_list.nextSnapshotNumber(m_snapshotFolder, cellCount()) - 1;
    // The snapshot is numbered n + 1, which is why one was taken off above: a free number 8 is
    // passed as 7.
    if (m_hooks.requestSnapshot)
        m_hooks.requestSnapshot(n);
}

void GraphicsConfigStrip::addEffectPicture(const QString& picturePath)
{
    if (!QFileInfo::exists(picturePath))
        return;
    const int n = cellCount();
    if (n + 1 > ConfigStripPaging::kCellsPerPage)
        widenTo(n + 1);
    QTableWidgetItem* cell = makeCell(picturePath, true);
    m_w.grid->setItem(0, n, cell);
    // The former cell has to be looked up before setApplied() replaces it. The new one is marked
    // without calling the apply hook, as its configuration is captured from the page's present
    // state.
    if (QTableWidgetItem* before = appliedCell())
        before->setData(AppliedRole, false);
    setApplied(cell);
    if (m_paging.add())
        slideToCurrent(kAddSlideMs, false);
    updateLabel();
    // Without a capture hook the picture gets its cell but no entry in the list.
    if (m_hooks.capture)
        m_list.add(m_hooks.capture(picturePath));
}

void GraphicsConfigStrip::DeleteVisualDisplay(QTableWidgetItem* cell)
{
    if (!cell || cell->tableWidget() != m_w.grid)
        return;
    // Forgets the cell wherever it is remembered, and copies its path, before the delete below
    // makes the pointer invalid.
    if (cell == appliedCell())
        setApplied(nullptr);
    if (cell == m_rclicked)
        m_rclicked = nullptr;
    const QString path = cell->data(PathRole).toString();
    QFile::remove(path);
    m_list.remove(path);

    const int column = m_w.grid->column(cell);
    delete m_w.grid->takeItem(0, column);
    int c = column + 1;
    // Closes the gap by moving later cells one column left. Deleting column 1 of 0 to 3 moves 2 to
    // 1 and 3 to 2, leaving column 3 empty. Each item is taken out first because the table won't
    // accept one it already owns.
    for (; c < m_w.grid->columnCount() && m_w.grid->item(0, c); ++c)
        m_w.grid->setItem(0, c - 1, m_w.grid->takeItem(0, c));
    // Drops the column left empty at the end, so seven columns become six. At five or fewer the
    // grid keeps its width and the empty column stays.
    if (m_w.grid->columnCount() > ConfigStripPaging::kCellsPerPage) {
        m_w.grid->setColumnCount(m_w.grid->columnCount() - 1);
        m_w.grid->setFixedWidth(m_w.grid->width() - ConfigStripPaging::kCellWidth);
    }
    if (m_paging.remove())
        slideToCurrent(kSlideMs, true);
    updateLabel();
    m_w.grid->setCurrentItem(nullptr);
    m_w.grid->update();
}

// ---- Paging ----

void GraphicsConfigStrip::onMoveConfigs()
{
    const int x = m_w.grid->pos().x();
    bool moved = false;
    // The arrows are told apart by sender(), so this slot has to be reached through their clicked
    // signals.
    if (sender() == m_w.left)
        moved = m_paging.left(x);
    else if (sender() == m_w.right)
        moved = m_paging.right(x, m_w.grid->width());
    if (!moved)
        return;
    updateLabel();
    slideToCurrent(kSlideMs, false);
}

void GraphicsConfigStrip::selectSavedConfig(const QString& picturePath)
{
    if (picturePath.isEmpty())
        return;
    for (int c = 0; c < m_w.grid->columnCount(); ++c) {
        QTableWidgetItem* cell = m_w.grid->item(0, c);
        if (!cell || cell->data(PathRole).toString() != picturePath)
            continue;
        // The first cell with this path is marked as applied, but the apply hook isn't called. The
        // grid jumps to its page without a slide.
        cell->setData(AppliedRole, true);
        setApplied(cell);
        m_paging.showColumn(c);
        m_w.grid->move(ConfigStripPaging::gridX(m_paging.currentPage()), 0);
        updateLabel();
        return;
    }
}

void GraphicsConfigStrip::clearSelection()
{
    if (QTableWidgetItem* cell = appliedCell())
        cell->setData(AppliedRole, false);
    setApplied(nullptr);
}

QTableWidgetItem* GraphicsConfigStrip::appliedCell() const
{
    // The selected and select hooks belong together: with just one of them set, setApplied() would
    // write to one place and this would read from another.
    return m_hooks.selected ? m_hooks.selected() : m_applied;
}

void GraphicsConfigStrip::setApplied(QTableWidgetItem* cell)
{
    if (m_hooks.select)
        m_hooks.select(cell);
    else
        m_applied = cell;
}

// ---- Applying ----

void GraphicsConfigStrip::onVisualDisplay(QTableWidgetItem* cell)
{
    // The button state is checked here because a right click is meant for the menu and mustn't
    // apply the configuration.
    if (!cell || (QApplication::mouseButtons() & Qt::RightButton))
        return;
    // A second click on the applied cell takes the mark off; the apply hook isn't called, so
    // nothing is restored through it.
    if (cell->data(AppliedRole).toBool()) {
        setApplied(nullptr);
        cell->setData(AppliedRole, false);
        return;
    }
    if (const UsedEffectSettings* config = m_list.find(cell->data(PathRole).toString())) {
        if (m_hooks.apply)
            m_hooks.apply(*config);
    }
    // After the colour values, whose change clears the selection.
    if (QTableWidgetItem* before = appliedCell())
        before->setData(AppliedRole, false);
    // Set after the former cell is unmarked: if the selection still points to this very cell, the
    // mark just removed is put back.
    cell->setData(AppliedRole, true);
    setApplied(cell);
}

// ---- Menu and rename ----

void GraphicsConfigStrip::showRClickedMenu(QTableWidgetItem* cell)
{
    m_rclicked = cell;
    auto* menu = new OVMenu(m_w.page, kMenuStyle);
    menu->addAction(QIcon(QStringLiteral(":/Resources/submainui_image/menu_preview.png")),
        QCoreApplication::translate("VideoEffectWidget", "Preview"));
    menu->addAction(QIcon(QStringLiteral(":/Resources/submainui_image/menu_rename.png")),
        QCoreApplication::translate("VideoEffectWidget", "Rename"));
    connect(menu, &QMenu::triggered, this, &GraphicsConfigStrip::menuCmd);
    menu->move(m_w.page ? m_w.page->mapToParent(QCursor::pos()) : QCursor::pos());
    // Blocks until the menu closes, with menuCmd() running inside it through the triggered signal,
    // so the menu can be deleted straight after.
    menu->exec();
    delete menu;
}

void GraphicsConfigStrip::menuCmd(QAction* action)
{
    const QString text = action ? action->text() : QString();
    // Commands are recognised by their translated text, so the context and source strings here
    // must stay the same as in showRClickedMenu().
    if (text == QCoreApplication::translate("VideoEffectWidget", "Preview")) {
        if (m_rclicked && m_hooks.preview)
            m_hooks.preview(QDir::toNativeSeparators(m_rclicked->data(PathRole).toString()));
        m_rclicked = nullptr;
    } else if (text == QCoreApplication::translate("VideoEffectWidget", "Rename")) {
        // The cell stays remembered after the hook is called, since onRenameSlot() needs it when
        // the dialog answers.
        if (m_rclicked && m_hooks.rename)
            m_hooks.rename(m_rclicked->data(PathRole).toString());
        else
            m_rclicked = nullptr;
    } else {
        m_rclicked = nullptr;
    }
}

void GraphicsConfigStrip::onRenameSlot(const QString& newPath)
{
    if (QFileInfo::exists(newPath) && m_rclicked) {
        // The list finds the entry by its old path, which has to be read before the cell's data is
        // overwritten. The file itself is not renamed here; it must already exist under the new
        // path.
        const QString oldPath = m_rclicked->data(PathRole).toString();
        m_rclicked->setData(PathRole, newPath);
        m_rclicked->setData(NameRole, QFileInfo(newPath).completeBaseName());
        // On file at once: after a restart the configuration still finds
        // its picture.
        m_list.rename(oldPath, newPath);
    }
    m_rclicked = nullptr;
}
