/*
 * Joins the applied-effect chips, the package downloads and the strip of saved configurations to
 * the page's widgets. The constructor makes the parts in turn and hands them lambdas that read and
 * change the page, while the page gets hooks that lead back to the chips. Clicks in the five
 * catalogue grids go to the chips and download requests to the download cells, which hand a
 * finished effect to the chips. The strip saves through capture() and applies through apply(),
 * which set out the same page state in opposite directions.
 */
#include "ui/effects/EffectPageParts.h"

#include "app/settings/SettingConfig.h"
#include "ui/effects/AppliedEffectChips.h"
#include "ui/effects/EffectDownloadCells.h"
#include "ui/effects/GraphicsConfigStrip.h"
#include "ui/effects/MoreVideoSetting.h"
#include "ui/effects/VideoEffectWidget.h"
#include "ui/effects/store/EffectPageState.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVSlider.h"
#include "widgets/OvBasalTablewidget.h"

#include <QAbstractItemDelegate>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

EffectPageParts::EffectPageParts(VideoEffectWidget* page, Options options)
    : QObject(page)
    , m_page(page)
    , m_options(std::move(options))
{
    Ui_VideoEffectWidget& ui = page->form();

    AppliedEffectChips::Hooks chipHooks;
    chipHooks.grid = [page](int type) {
        QTableWidget* grid = nullptr;
        int key = -1;
        page->gridForType(type, &grid, &key);
        return grid;
    };
    // Any language value other than 0 selects the English names.
    chipHooks.english = [] { return SettingConfig::instance().language() != 0; };
    chipHooks.visualEffectPaths = [page] {
        QStringList paths;
        for (const EffectMan& e : page->visualEffects())
            paths << e.path;
        return paths;
    };
    chipHooks.checkVisualEffect = [page](int i) {
        Ui_VideoEffectWidget& f = page->form();
        // The order must match that of visualEffectPaths, since the index is a position in that
        // list: 1 ticks chkHor. An index outside 0 to 2 is ignored.
        OVCheckBox* boxes[] = {f.chkMirror, f.chkHor, f.chkVer};
        if (i >= 0 && i < 3)
            boxes[i]->setChecked(true);
    };
    // The return type is spelled out because a plain lambda would return a copy, and the reference
    // handed on by the hook would then outlive it.
    chipHooks.catalogue = [page]() -> const EffectCatalogue& { return page->systemCatalogue(); };
    chipHooks.usageEvent = [page](const QString& ids) {
        if (page->hooks().usageEvent)
            page->hooks().usageEvent(5, ids);
    };
    m_chips = new AppliedEffectChips(ui.effectmgr_widget, chipHooks, this);
    connect(m_chips, &AppliedEffectChips::eAddEffectInfo, page, &VideoEffectWidget::eAddEffectInfo);
    connect(m_chips, &AppliedEffectChips::eDeleteEffect, page, &VideoEffectWidget::eDeleteEffect);
    connect(m_chips, &AppliedEffectChips::eDeleteAdvancedEffect, page, &VideoEffectWidget::eDeleteAdvancedEffect);
    // These lambdas copy the pointer as it is now, so the chips have to be made before the page's
    // hooks are filled in.
    page->hooks().appliedEffects = [chips = m_chips] { return chips->appliedEntries(); };
    page->hooks().removeChipByPath = [chips = m_chips](const QString& path) { chips->removeChipByPath(path); };
    page->hooks().restoreAppliedEffects = [chips = m_chips](const std::list<UsedFilterEntry>& entries) {
        chips->restoreAppliedEffects(entries);
    };
    connect(ui.btnCleanMgr, &QPushButton::clicked, m_chips, &AppliedEffectChips::onClearMgrList);
    // What is applied is kept as it changes, not only at quit.
    connect(m_chips, &AppliedEffectChips::changed, page, &VideoEffectWidget::requestSave);

    m_downloads = new EffectPackageDownloads(m_options.downloads, m_options.net, this);
    EffectDownloadCells::Hooks cellHooks;
    cellHooks.startLoading = m_options.startLoading;
    cellHooks.stopLoading = m_options.stopLoading;
    cellHooks.downloaded = [this](QTableWidgetItem* cell) {
        // effectDisplay would toggle, and so remove an effect that was applied already; this call
        // leaves such an effect in place.
        m_chips->vantiroSceneDisplay(cell);
        QTableWidget* grid = nullptr;
        int key = -1;
        // The cell's own type finds its grid and key again, as the download may end long after the
        // click.
        m_page->gridForType(cell->data(VideoEffectWidget::TypeRole).toInt(), &grid, &key);
        if (grid)
            m_page->clearRedPointIfDownloaded(grid, key);
    };
    m_cells = new EffectDownloadCells(m_downloads, cellHooks, this);
    for (OvBasalTablewidget* grid :
        {ui.FilterSytabWidget, ui.ScenetabWidget, ui.LightTabWidget, ui.PendantTabWidget, ui.FunnySytabWidget}) {
        connect(grid, &OvBasalTablewidget::clickedItem, m_chips, &AppliedEffectChips::effectDisplay);
        connect(grid, &OvBasalTablewidget::downloadItem, m_cells, &EffectDownloadCells::downloadEffect);
    }

    GraphicsConfigStrip::Widgets widgets {page, ui.configTabWidget, ui.btnLeft, ui.btnRight, ui.lbPageCount};
    GraphicsConfigStrip::Hooks stripHooks;
    stripHooks.write = m_options.writeConfigs;
    stripHooks.capture = [this](const QString& path) { return capture(path); };
    stripHooks.apply = [this](const UsedEffectSettings& config) { apply(config); };
    stripHooks.requestSnapshot = [page](int n) { emit page->eGetEffectPicture(n); };
    stripHooks.rename = m_options.rename;
    stripHooks.preview = m_options.preview;
    // The selected cell is kept by the page, and the strip reads and changes it through these two
    // hooks, so there is one record of the selection.
    stripHooks.selected = [page] { return page->appliedConfigurationCell(); };
    stripHooks.select = [page](QTableWidgetItem* cell) { page->setAppliedConfigurationCell(cell); };
    m_strip = new GraphicsConfigStrip(widgets, stripHooks, m_options.snapshotFolder, this);
    connect(ui.configTabWidget, &OvBasalTablewidget::clickedItem, m_strip, &GraphicsConfigStrip::onVisualDisplay);
    connect(ui.configTabWidget, &OvBasalTablewidget::deleteItem, m_strip, &GraphicsConfigStrip::DeleteVisualDisplay);
    connect(ui.configTabWidget, &OvBasalTablewidget::mouseRClicked, m_strip, &GraphicsConfigStrip::showRClickedMenu);
    connect(ui.btnSave, &QPushButton::clicked, m_strip, &GraphicsConfigStrip::onSaveGraphicsConfig);
}

EffectPageParts::~EffectPageParts() = default;

void EffectPageParts::restore(std::list<UsedEffectSettings> configs, const UsedEffectSettings& saved)
{
    // The list has to be loaded before selectSavedConfig can find the saved name in it, and the
    // selection is made last, after the page has its values back.
    m_strip->loadGraphicsConfigs(std::move(configs));
    // The page restores the chips (its first step, through the hook) and
    // then its own values.
    m_page->restoreSavedState(saved);
    m_strip->selectSavedConfig(saved.colour.UsedConfig);
}

void EffectPageParts::addEffectPicture(const QString& picturePath)
{
    m_strip->addEffectPicture(picturePath);
}

UsedEffectSettings EffectPageParts::capture(const QString& picturePath) const
{
    Ui_VideoEffectWidget& ui = m_page->form();
    CameraChoice selection;
    m_page->cameraSelection(&selection);
    EffectPageState::Camera camera;
    camera.deviceName = ui.CamercomboBox->currentData(Qt::UserRole).toString();
    camera.format = selection.format;
    camera.width = selection.width;
    camera.height = selection.height;
    // Without this hook the properties keep the defaults of EffectPageState::Camera.
    if (m_options.readCameraProperties)
        camera.properties = m_options.readCameraProperties();
    return EffectPageState::graphicsConfig(picturePath, camera, m_page->pageState());
}

void EffectPageParts::apply(const UsedEffectSettings& config)
{
    Ui_VideoEffectWidget& ui = m_page->form();
    CameraChoice selection;
    m_page->cameraSelection(&selection);
    // Format, size and driver settings belong to one device. With camera B selected, a
    // configuration saved on camera A leaves them alone, but its filter, flips, beauty and colour
    // values are still applied.
    if (config.camera.DeviceName == selection.name) {
        const int item = m_page->formatItem(config.camera.CaptureFormat, config.camera.width, config.camera.height);
        // A negative item means the page has no matching format. Passing -1 on to the combo box
        // would clear its selection, so the present format stays.
        if (item >= 0)
            ui.FromcomboBox->setCurrentIndex(item);
        if (m_options.writeCameraProperties)
            m_options.writeCameraProperties(config.camera.properties);
    }
    // Only a filter is taken from the saved effects; entries of other types are not applied here.
    m_chips->applyFilterOf(config.effects);
    ui.chkMirror->setChecked(config.camera.isUsedMirror);
    ui.chkHor->setChecked(config.camera.isUsedHor);
    ui.chkVer->setChecked(config.camera.isUsedVer);

    const SmartBeautySettings& b = config.beauty;
    ui.cbThin->setCurrentIndex(b.SlimType);
    ui.FacecheckBox->setChecked(b.UsedSlim);
    // Each slimming kind has its own saved value. With ClassSlimValue 40 and VantiroSlimValue 70,
    // type 0 shows 70 and any other type shows 40.
    ui.FacehSlider->setValue(b.SlimType != 0 ? b.ClassSlimValue : b.VantiroSlimValue);
    ui.DermacheckBox->setChecked(b.usedDerma);
    ui.DermaSlider->setValue(b.DermaValue);
    ui.LightnesscheckBox->setChecked(b.isUseLightness);
    ui.LightnessSlider->setValue(b.LightnessValue);
    ui.DistinctCheckBox->setChecked(b.isUseDistinct);
    ui.DistinctSlider->setValue(b.DistinctValue);

    // The colour dialog's sliders pass the values on to the page and the
    // pipeline.
    video_setting_effect colour = config.colour;
    // Cleared on a copy, so that the dialog and the page get the colours without a configuration
    // name, and the caller's configuration stays whole.
    colour.UsedConfig.clear();
    // findChild gives null when the page has no such dialog; setColourValues below hands the page
    // its values in either case.
    if (auto* dialog = m_page->findChild<MoreVideoSetting*>())
        dialog->setMoreSettingData(colour);
    m_page->setColourValues(colour);
}
