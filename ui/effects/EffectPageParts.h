#pragma once

#include "ui/effects/store/CameraConfigData.h"
#include "ui/effects/store/EffectPackageDownloads.h"
#include "ui/effects/store/GraphicsConfigList.h"
#include "ui/effects/store/UsedEffectSettings.h"

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <list>

class AppliedEffectChips;
class QTableWidgetItem;
class EffectDownloadCells;
class GraphicsConfigStrip;
class VideoEffectWidget;

// The parts of the effect page that act on its grids and strip: the
// applied-effect chips with the rules of applying and removing effects, the
// effect package downloads, and the saved graphics configurations. Made
// once the page is built; they hold on to its widgets and hooks.
class EffectPageParts : public QObject {
    Q_OBJECT
public:
    using CameraProperties = std::array<CameraConfigData::Property, CameraConfigData::kPropertyCount>;

    struct Options {
        EffectPackageDownloads::Settings downloads;
        EffectPackageDownloads::Hooks net;
        QString snapshotFolder; // where the main screen saves the snapshots
        GraphicsConfigList::Writer writeConfigs;
        // The webcam's driver settings (read when saving, set when applying).
        std::function<CameraProperties()> readCameraProperties;
        std::function<void(const CameraProperties&)> writeCameraProperties;
        // Opens the rename dialog on a snapshot; its answer goes to the strip.
        std::function<void(const QString& picturePath)> rename;
        // Shows a snapshot; empty: the desktop's viewer.
        std::function<void(const QString& picturePath)> preview;
        // Starts and stops a cell's loading animation.
        std::function<void(QTableWidgetItem*)> startLoading;
        std::function<void(QTableWidgetItem*)> stopLoading;
    };

    // The application's: the effect store, the user's folders, the effect
    // server of the settings, the HTTP library and the engine's webcam.
    static Options applicationOptions();

    EffectPageParts(VideoEffectWidget* page, Options options);
    ~EffectPageParts() override;

    AppliedEffectChips* chips() const { return m_chips; }
    EffectDownloadCells* downloadCells() const { return m_cells; }
    GraphicsConfigStrip* strip() const { return m_strip; }

    // The start-up restore: the saved configurations, the applied effects,
    // the page's own values, then the selected configuration.
    void restore(std::list<UsedEffectSettings> configs, const UsedEffectSettings& saved);
    // The main screen saved the snapshot the page asked for.
    void addEffectPicture(const QString& picturePath);

private:
    UsedEffectSettings capture(const QString& picturePath) const;
    void apply(const UsedEffectSettings& config);

    VideoEffectWidget* m_page;
    Options m_options;
    EffectPackageDownloads* m_downloads = nullptr;
    AppliedEffectChips* m_chips = nullptr;
    EffectDownloadCells* m_cells = nullptr;
    GraphicsConfigStrip* m_strip = nullptr;
};
