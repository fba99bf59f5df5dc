#pragma once

#include "ui/effects/store/UsedEffectSettings.h"

#include <QString>

#include <functional>
#include <list>

// The saved graphics configurations of the effect page, in saving order,
// each identified by its snapshot picture's path. Every change (save,
// delete, rename) is written at once through the writer, so the file never
// names a picture that is no longer there.
class GraphicsConfigList {
public:
    using Writer = std::function<void(const std::list<UsedEffectSettings>&)>;

    explicit GraphicsConfigList(Writer writer);

    // The list as read at start; nothing is written.
    void load(std::list<UsedEffectSettings> configs);
    const std::list<UsedEffectSettings>& configs() const { return m_configs; }
    bool isEmpty() const { return m_configs.empty(); }
    // The first configuration of this picture, or null.
    const UsedEffectSettings* find(const QString& picturePath) const;

    void add(UsedEffectSettings config);
    // The first configuration of the picture leaves the list.
    bool remove(const QString& picturePath);
    // The first configuration of the old picture takes the new one.
    bool rename(const QString& oldPath, const QString& newPath);

    // "effect pictrue<number>.jpg", the snapshot's file name.
    static QString snapshotFileName(int number);
    // The smallest number from cells + 1 on whose snapshot name is neither
    // a file in `folder` nor any configuration's picture, so a new snapshot
    // never overwrites the picture of another configuration.
    int nextSnapshotNumber(const QString& folder, int cells) const;

private:
    void write() const;

    Writer m_writer;
    std::list<UsedEffectSettings> m_configs;
};
