/*
 * Keeps the saved configurations in memory and passes the whole list to the writer after each
 * successful change. Lookup, removal and renaming share one rule: the first entry whose picture
 * path matches exactly counts, and a miss changes and writes nothing.
 */
#include "ui/effects/store/GraphicsConfigList.h"

#include <QDir>
#include <QFileInfo>

GraphicsConfigList::GraphicsConfigList(Writer writer)
    : m_writer(std::move(writer))
{
}

void GraphicsConfigList::load(std::list<UsedEffectSettings> configs)
{
    m_configs = std::move(configs);
}

// The pointer refers to the list's own element. It survives add() and the removal of other
// entries, but not the removal of this one or a load().
const UsedEffectSettings* GraphicsConfigList::find(const QString& picturePath) const
{
    for (const UsedEffectSettings& c : m_configs) {
        if (c.camera.EffectPath == picturePath)
            return &c;
    }
    return nullptr;
}

void GraphicsConfigList::add(UsedEffectSettings config)
{
    m_configs.push_back(std::move(config));
    write();
}

bool GraphicsConfigList::remove(const QString& picturePath)
{
    for (auto it = m_configs.begin(); it != m_configs.end(); ++it) {
        if (it->camera.EffectPath == picturePath) {
            m_configs.erase(it);
            write();
            return true;
        }
    }
    return false;
}

bool GraphicsConfigList::rename(const QString& oldPath, const QString& newPath)
{
    for (UsedEffectSettings& c : m_configs) {
        if (c.camera.EffectPath == oldPath) {
            c.camera.EffectPath = newPath;
            write();
            return true;
        }
    }
    return false;
}

QString GraphicsConfigList::snapshotFileName(int number)
{
    return QStringLiteral("effect pictrue%1.jpg").arg(number);
}

// With 3 cells the search starts at 4; if that file exists and a configuration names picture 5,
// the result is 6. Configurations are compared by file name alone, so a picture in another folder
// blocks its number too.
int GraphicsConfigList::nextSnapshotNumber(const QString& folder, int cells) const
{
    for (int number = cells + 1;; ++number) {
        const QString path = QDir(folder).filePath(snapshotFileName(number));
        if (QFileInfo::exists(path))
            continue;
        bool taken = false;
        for (const UsedEffectSettings& c : m_configs)
            taken = taken || QFileInfo(c.camera.EffectPath).fileName() == snapshotFileName(number);
        if (!taken)
            return number;
    }
}

void GraphicsConfigList::write() const
{
    // Calling an empty std::function would throw; without a writer the changes stay in memory.
    if (m_writer)
        m_writer(m_configs);
}
