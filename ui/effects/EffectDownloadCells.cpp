/*
 * Ties package downloads to the catalogue cells that asked for them. The key returned by start()
 * maps to its cell in m_pending, which also answers isLoading, until onFinished takes the entry
 * out again.
 */
#include "ui/effects/EffectDownloadCells.h"

#include <QTableWidgetItem>

EffectDownloadCells::EffectDownloadCells(EffectPackageDownloads* downloads, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_downloads(downloads)
    , m_hooks(std::move(hooks))
{
    connect(m_downloads, &EffectPackageDownloads::finished, this, &EffectDownloadCells::onFinished);
}

void EffectDownloadCells::downloadEffect(QTableWidgetItem* cell)
{
    if (!cell || cell->data(kPathRole).toString().isEmpty() || isLoading(cell))
        return;
    EffectPackageDownloads::Outcome refused = EffectPackageDownloads::Outcome::Refused;
    // A negative key means that nothing was started: the reason is in refused, no animation begins
    // and no finish is awaited.
    const int key = m_downloads->start(cell->data(kPathRole).toString(), &refused);
    if (key < 0) {
        emit downloadFailed(cell, refused);
        return;
    }
    m_pending.insert(key, cell);
    if (m_hooks.startLoading)
        m_hooks.startLoading(cell);
}

bool EffectDownloadCells::isLoading(const QTableWidgetItem* cell) const
{
    for (const QTableWidgetItem* c : m_pending) {
        if (c == cell)
            return true;
    }
    return false;
}

void EffectDownloadCells::onFinished(int key, const QString&, EffectPackageDownloads::Outcome outcome)
{
    // take() gives null for a key that isn't pending, so a cell's end is handled once.
    QTableWidgetItem* cell = m_pending.take(key);
    if (!cell)
        return;
    if (m_hooks.stopLoading)
        m_hooks.stopLoading(cell);
    if (outcome != EffectPackageDownloads::Outcome::Installed) {
        emit downloadFailed(cell, outcome);
        return;
    }
    // Marked before the hook runs, so that code called from it already reads the cell as
    // downloaded.
    cell->setData(kDownloadedRole, true);
    if (m_hooks.downloaded)
        m_hooks.downloaded(cell);
}
