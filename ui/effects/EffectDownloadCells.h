#pragma once

#include "ui/effects/store/EffectPackageDownloads.h"

#include <QHash>
#include <QObject>

#include <functional>

class QTableWidgetItem;

// The catalogue cells whose packages are being fetched: a click on a cell's
// download mark starts its download and its loading animation; the end of
// the download stops the animation of that same cell, and only a package
// that was put in place marks the cell downloaded and applies the effect.
class EffectDownloadCells : public QObject {
    Q_OBJECT
public:
    static constexpr int kPathRole = 35;
    static constexpr int kDownloadedRole = 51;

    struct Hooks {
        std::function<void(QTableWidgetItem*)> startLoading;
        std::function<void(QTableWidgetItem*)> stopLoading;
        // The effect is on disk: apply it (unless applied) and update the
        // tab's red point.
        std::function<void(QTableWidgetItem*)> downloaded;
    };

    EffectDownloadCells(EffectPackageDownloads* downloads, Hooks hooks, QObject* parent = nullptr);

    void downloadEffect(QTableWidgetItem* cell);
    bool isLoading(const QTableWidgetItem* cell) const;

signals:
    // A download that ended without its package in place.
    void downloadFailed(QTableWidgetItem* cell, EffectPackageDownloads::Outcome outcome);

private:
    void onFinished(int key, const QString& effectPath, EffectPackageDownloads::Outcome outcome);

    EffectPackageDownloads* m_downloads;
    Hooks m_hooks;
    QHash<int, QTableWidgetItem*> m_pending;
};
