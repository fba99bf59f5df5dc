#pragma once

#include "app/settings/CameraChoice.h"
#include "app/settings/SaveCoalescer.h"
#include "ui/effects/Ui_VideoEffectWidget.h"
#include "ui/effects/store/CameraFormatList.h"
#include "ui/effects/store/CatalogueLoadState.h"
#include "ui/effects/store/EffectCatalogue.h"
#include "ui/effects/store/EffectMan.h"
#include "ui/effects/store/EffectPageState.h"
#include "ui/effects/store/FaceAdjustSettings.h"
#include "ui/effects/store/SmartBeautySettings.h"
#include "ui/effects/store/UsedEffectSettings.h"
#include "ui/effects/store/video_setting_effect.h"

#include <QPixmap>
#include <QVector>
#include <QWidget>

#include <array>
#include <functional>
#include <list>
#include <memory>

class CameraPanelDevice;
class QAbstractItemDelegate;
class QFont;
class EffectPagePipeline;
class MenuButton;
class MoreVideoSetting;
class OVButton;
class MessageTipWidget;
class OVSlider;
class EmptyPageNotice;
class QLabel;
class QMovie;
class QTableWidget;
class QTableWidgetItem;

// The effect page of the right-hand panel: camera and beauty settings, face
// shaping and lens distance, and five grids of catalogue and local effects
// over the applied-effect chip panel. Effect choices leave it as signals;
// the beauty, shaping, distance and camera controls also act on the pipeline
// and the webcam directly. GUI thread.
class VideoEffectWidget : public QWidget {
    Q_OBJECT
public:
    // Item data roles of an effect cell.
    enum CellRole {
        NameRole = 33,
        PathRole = 35,
        ShowTypeRole = 37,
        TransparentRole = 38,
        AppliedRole = 39,
        TypeRole = 41,
        SystemRole = 42,
        SizeRole = 47,
        SceneIdRole = 49,
        WeirdDataRole = 50,
        DownloadedRole = 51,
    };
    // Tab keys, also the stacked page indexes.
    enum Tab { GraphicsTab, ShapingTab, FilterTab, ScenesTab, LightingTab, PendantTab, SpoofTab, TabCount };

    static constexpr int kRowHeight = 95;
    static constexpr int kColumns = 4;

    struct Hooks {
        // The pipeline, or null (live mode has none): direct calls are skipped.
        std::function<EffectPagePipeline*()> pipeline;
        // The webcam; may be null (no camera panel behaviour).
        std::shared_ptr<CameraPanelDevice> camera;
        // Writes the used-effect record (default: the effect store).
        std::function<void(const UsedEffectSettings&)> writeUsedEffects;
        // Writes the local effect list (default: the effect store).
        std::function<void(const EffectCatalogue&)> writeLocalEffects;
        // Writes the camera choice (default: the settings store).
        std::function<void(const CameraChoice&)> writeCameraChoice;
        // A usage event (type, text); empty: none sent.
        std::function<void(int, const QString&)> usageEvent;
        // The applied effects as saved (the chips), and removing an applied
        // effect by its file; set by the chip panel.
        std::function<std::list<UsedFilterEntry>()> appliedEffects;
        std::function<void(const QString&)> removeChipByPath;
        // Restores the applied effects (the chips) at start, first of the
        // restore steps.
        std::function<void(const std::list<UsedFilterEntry>&)> restoreAppliedEffects;
        // The cell painter of the grids (the configuration strip's when the
        // flag is set), made with the page as parent; empty: the grids paint
        // their cells' pictures themselves. The hook's maker connects the
        // painter's own signals (a loading cell repaints its grid).
        std::function<QAbstractItemDelegate*(QObject* parent, bool configurationStrip)> gridDelegate;
    };

    // Hooks on the application's engine holder and stores.
    static Hooks applicationHooks();

    explicit VideoEffectWidget(QWidget* parent = nullptr, Hooks hooks = applicationHooks());
    ~VideoEffectWidget() override;

    // The named child widgets, for the parts of the page built elsewhere.
    Ui_VideoEffectWidget& form() { return ui; }
    Hooks& hooks() { return m_hooks; }
    MenuButton* tabButton(int key) const { return key >= 0 && key < TabCount ? m_tabs[key] : nullptr; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QAbstractItemDelegate* gridDelegate() const { return m_gridDelegate; }
    QAbstractItemDelegate* configurationDelegate() const { return m_configDelegate; }
    OVButton* refreshButton() const { return m_refreshButton; }
    EmptyPageNotice* failureText() const { return m_failureText; }
    QMovie* loadingMovie() const { return m_loadingMovie; }
    CatalogueLoadState::State catalogueState() const { return m_loadState.state(); }
    const EffectCatalogue& systemCatalogue() const { return m_systemCatalogue; }
    const QVector<EffectMan>& visualEffects() const { return m_visualEffects; }
    const SmartBeautySettings& smartBeauty() const { return m_beauty; }
    FaceAdjustSettings faceShapeValues() const;
    video_setting_effect colourValues() const;
    bool localEffectsLoaded() const { return m_localLoaded; }
    // The tip shown when a picture's name is already in the grid (made on first use).
    MessageTipWidget* duplicateTip() const { return m_duplicateTip; }
    // The tip Quality shows while the camera is off (made on first use).
    MessageTipWidget* qualityTip() const { return m_qualityTip; }

    // The download of the catalogue package finished (ok: the download
    // succeeded). Fills the grids once the catalogue is readable; a failure
    // or an unreadable catalogue offers the retry button.
    void catalogueDownloaded(bool ok);

    // Grid functions shared by the page's parts.
    void setGridRows(QTableWidget* grid, int rows);
    static QTableWidgetItem* lastGridItem(QTableWidget* grid);
    void gridForType(int type, QTableWidget** grid, int* tabKey) const;
    void clearRedPointIfDownloaded(QTableWidget* grid, int tabKey);
    static QPixmap effectThumbnail(const QString& path, int type, bool system);

    // Restoring the saved state at start, in this order; the file is written
    // once when the restore ends.
    void restoreSavedState(const UsedEffectSettings& saved);
    void beginRestore() { m_saver.beginRestore(); }
    void endRestore() { m_saver.endRestore(); }
    void setSmartBeauty(SmartBeautySettings beauty);
    // The saved colour values: kept, set on the colour dialog, sent to the
    // pipeline and reported (usage event 6).
    void restoreColorSettings(const video_setting_effect& colour);
    // Keeps the colour values and the configuration they came with; sends
    // nothing (the colour dialog's sliders do that).
    void setColourValues(const video_setting_effect& colour);
    void setDistanceValues(int distance, int x, int y);
    void setFaceShapeValues(const FaceAdjustSettings& face);

    // What the controls hold now: the chips, the flips, beauty, colour,
    // distance, face shaping and the selected configuration.
    EffectPageState::Page pageState() const;
    // The record as saved; the camera choice is written first.
    UsedEffectSettings* currentEffectSettings(UsedEffectSettings* out);
    // The user's own effects as listed in the grids.
    EffectCatalogue* localEffectCatalogue(EffectCatalogue* out) const;
    // Writes the local effect list (only when it was loaded) and the record.
    void saveEffectLists();
    // A change that is to reach the record; written at once unless a restore
    // or a slider drag is under way, which write once at their end.
    void requestSave();

    void cameraSelection(CameraChoice* out) const { *out = m_selection; }
    // The first item of the format list showing this format and size; -1 none.
    int formatItem(const QString& format, int width, int height) const;
    void setCameraActive(bool active);

    // Adds picture files as local effects of the grid (the add buttons ask the
    // user for them). Stops at the first name already in the grid; false then.
    bool addLocalEffectFiles(QTableWidget* grid, const QStringList& files);

signals:
    void eAddEffectInfo(EffectMan effect);
    void eDeleteEffect(int type);
    void eModifyEffect(EffectMan effect);
    void FaceModiyEffect(int value, int kind);
    void DermaModiyEffect(int value);
    void LightnessModiyEffect(int value);
    void DistinctModiyEffect(int value);
    void SimilarityModiyEffect(int value);
    void HueModiyEffect(int value);
    void SaturationModiyEffect(int value);
    void CyanModiyEffect(int value);
    void MagentaModiyEffect(int value);
    void YellowModiyEffect(int value);
    void ContrastChange(int value);
    void eDeleteAdvancedEffect(EffectMan effect);
    void eGetEffectPicture(int n);
    void eRefreshDownloadEffect();

public slots:
    void onSlimTypeChange(int index);
    void effSkinDisplay();
    void effWhiterDisplay();
    void effDistinctDisplay();
    void effDermaDisplay();
    void onFaceDrawRatioChanged(int value);
    void onDermaChanged(int value);
    void onLightnessChanged(int value);
    void onDistinctChanged(int value);
    void cmdMoreBtn();
    void cmdRecoverBtn();
    void cmdBeautifyBtn();
    void DeleteWidgetItem(QTableWidgetItem* cell);
    void addEffectItem();
    void onHueModiyEffect(int value);
    void onSaturationModiyEffect(int value);
    void onCyanModiyEffect(int value);
    void onMagentaModiyEffect(int value);
    void onYellowModiyEffect(int value);
    void onContrastChange(int value);
    void onMoreSettingChanged();
    void onCameraMenu(MenuButton* button);
    void onCameraComboxChange(int index);
    void onCameraFormatChange(int index);
    void onReloadCameraInfo();
    void onInitCameraPageData();
    void onSaveCurChange();
    void onAdjectImageData();
    void onSlect16To9State();
    void onSaveMoreSettingData(video_setting_effect values);
    void onVisualEffect();
    void onDistanceAdjust(int value);
    void onRecoverAdjust();
    void onAdjustEyes(int value);
    void onThinCheekbone(int value);
    void onThinCheeks(int value);
    void onThinChin(int value);
    void onIsUsedBigEyes(int state);
    void onIsUseThinBone(int state);
    void onIsUseThinCheeks(int state);
    void onIsUseThinChin(int state);
    void onUpdateLoading(QTableWidgetItem* cell);
    void onRefreshDownload();

private:
    void installGridDelegates();
    void applySliderStyles();
    void connectControls();
    void initPageState();
    void loadEffectCatalogue();
    void fillSystemCatalogue(const EffectCatalogue& catalogue);
    void fillLocalCatalogue(const EffectCatalogue& catalogue);
    void fillGrid(const EffectCatalogue& catalogue, int type, QTableWidget* grid, bool system);
    QTableWidgetItem* makeEffectCell(const EffectCatalogueEntry& entry, int type, bool system);
    void fillVisualEffects(const EffectCatalogue& catalogue);
    void loadLocalEffects();
    void showSystemCatalogue();
    void startLoadingMovie();
    void updateStatusVisibility();
    void appendCells(QTableWidget* grid, const QList<QTableWidgetItem*>& cells);
    QList<QTableWidgetItem*> takeLocalCells(QTableWidget* grid);
    void initRunningCameraInfo();
    void fillCameraList();
    void fillFormatList(const std::vector<CameraFormatList::Format>& formats);
    void connectCameraList();
    void connectFormatList();
    QString currentCamera() const;
    void dropAppliedConfiguration();
    void writeUsedEffects();
    void writeLocalEffects();
    void beautyBoxChanged(int row);
    void beautySliderChanged(int row, int value);
    EffectPagePipeline* pipeline() const;
    QString imageFolder() const;
    bool english() const;
    // The tab spacing (the design's, or less) and the font at which every
    // tab's caption fits the bar; the font shrinks only when no spacing does.
    int fitTabs(QFont& font, int step) const;
    // The form's texts in the catalogue's language, each fitted to its row.
    void fitTexts();

    Ui_VideoEffectWidget ui;
    Hooks m_hooks;
    SaveCoalescer m_saver;
    CatalogueLoadState m_loadState{true};
    QAbstractItemDelegate* m_gridDelegate = nullptr;
    QAbstractItemDelegate* m_configDelegate = nullptr;
    MessageTipWidget* m_duplicateTip = nullptr;
    MessageTipWidget* m_qualityTip = nullptr;
    MoreVideoSetting* m_colourDialog = nullptr;
    QTableWidgetItem* m_appliedConfigCell = nullptr;
    std::array<MenuButton*, TabCount> m_tabs{};
    EffectCatalogue m_systemCatalogue;
    video_setting_effect m_colour; // the six values; the configuration in use is m_configPath
    QString m_configPath;
    SmartBeautySettings m_beauty;
    QVector<EffectMan> m_visualEffects;
    CameraChoice m_selection;
    CameraFormatList::Format m_rememberedFormat;
    bool m_localLoaded = false;
    QLabel* m_statusLabel = nullptr;
    QMovie* m_loadingMovie = nullptr;
    OVButton* m_refreshButton = nullptr;
    // Under the no-network picture, above the retry button: what failed.
    EmptyPageNotice* m_failureText = nullptr;
    int m_language = 0;

public:
    // For the tests of the face-shape restore: the slots run as for a user.
    void setAppliedConfigurationCell(QTableWidgetItem* cell) { m_appliedConfigCell = cell; }
    QTableWidgetItem* appliedConfigurationCell() const { return m_appliedConfigCell; }
};
