/*
 * Runs a tabbed page that controls a camera picture: effect grids, beauty and colour values,
 * distance, face shape, and the choice of camera and format. Control signals enter slots that
 * update shared members such as m_beauty, m_colour and m_selection, then pass values on through a
 * signal or the pipeline hook. Many of these slots also call requestSave, which leads through
 * m_saver to writeUsedEffects and a snapshot from pageState. The constructor builds the controls,
 * connects them, reads the stored camera and then fills the grids, in that order. Restoring drives
 * the same controls and slots.
 */
#include "ui/effects/VideoEffectWidget.h"

#include "app/settings/SettingConfig.h"
#include "app/settings/source_config.h"
#include "platform/tracewell/Logger.h"
#include "ui/effects/EffectScrollArea.h"
#include "ui/effects/LocalEffectCells.h"
#include "ui/effects/MoreVideoSetting.h"
#include "widgets/EmptyPageNotice.h"
#include "widgets/FileDialog.h"
#include "widgets/TextFit.h"
#include "ui/effects/store/CameraNameText.h"
#include "ui/effects/store/CameraPanelDevice.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/EffectCellFiles.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/EffectPagePipeline.h"
#include "ui/effects/store/EffectType.h"
#include "ui/effects/store/effects_config.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "widgets/MenuButton.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVScrollBar.h"
#include "widgets/OVSlider.h"
#include "widgets/OvBasalTablewidget.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMovie>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

const char kLogSource[] = "ui/videoeffectwidget";

// The values index the slider and box arrays in beautySliderChanged and beautyBoxChanged, so the
// order here and in those four arrays must stay the same: face, derma, lightness, distinct.
enum BeautyRow { FaceRow, DermaRow, LightnessRow, DistinctRow };

} // namespace

// The hooks must be complete when they are passed in: the body already uses gridDelegate in
// installGridDelegates and camera in initPageState. The saver's callback captures this, so it must
// not run after the widget is gone.
VideoEffectWidget::VideoEffectWidget(QWidget* parent, Hooks hooks)
    : QWidget(parent), m_hooks(std::move(hooks)), m_saver([this] { writeUsedEffects(); })
{
    // Read before any picture or tab is set up, because english() and imageFolder() depend on it.
    m_language = SettingConfig::instance().language();
    // The boxes work from the start: the pipeline's own flips serve until the
    // catalogue names its visual effects.
    m_visualEffects = EffectAdapter::pipelineVisualEffects();
    ui.setupUi(this);
    fitTexts();
    installGridDelegates();
    applySliderStyles();

    // The palette is copied from the first button after its type is set, given a new text colour,
    // and then shared by both buttons.
    ui.btnCleanMgr->setButtonType(3);
    QPalette palette = ui.btnCleanMgr->palette();
    palette.setBrush(QPalette::All, QPalette::ButtonText, QBrush(QColor(11, 193, 240)));
    ui.btnCleanMgr->setPalette(palette);
    ui.btnRecover->setButtonType(3);
    ui.btnRecover->setPalette(palette);

    const char* names[TabCount] = {QT_TRANSLATE_NOOP("QObject", "Graphics"), QT_TRANSLATE_NOOP("QObject", "Shaping"),
        QT_TRANSLATE_NOOP("QObject", "Filter"), QT_TRANSLATE_NOOP("QObject", "Scenes"),
        QT_TRANSLATE_NOOP("QObject", "Lighting"), QT_TRANSLATE_NOOP("QObject", "Pendant"),
        QT_TRANSLATE_NOOP("QObject", "Spoof")};
    for (int k = 0; k < TabCount; ++k) {
        // Created without a parent, because the menu bar receives them below; the destructor
        // deletes those that still have no parent by then.
        m_tabs[k] = new MenuButton(nullptr);
        m_tabs[k]->setText(QCoreApplication::translate("QObject", names[k]));
    }
    QFont tabFont(QStringLiteral("Microsoft YaHei"), 0, 0, false);
    tabFont.setPixelSize(13);
    connect(ui.menu_widget, &OVMenuAnimation::buttonClicked, this, &VideoEffectWidget::onCameraMenu);
    for (int k = 0; k < TabCount; ++k)
        ui.menu_widget->addButton(m_tabs[k], k);
    // fitTabs may shrink tabFont, which it takes by reference, so it has to run before
    // setTextStyle receives the font. It measures the captions, so the tabs need their texts
    // first. The wished step is 20 when english() is true and 38 otherwise.
    ui.menu_widget->m_step = fitTabs(tabFont, english() ? 20 : 38);
    ui.menu_widget->setHintPictures(QStringLiteral(":/Resources/submainui_image/camera_navbar_selected.png"),
                                    QStringLiteral(":/Resources/submainui_image/camera_navbar_default.png"));
    ui.menu_widget->setTextStyle(QColor(144, 144, 144), QColor(80, 79, 89), tabFont);
    ui.menu_widget->initMenu();

    for (OVButton* add : {ui.btnAddScene, ui.btnAddLight, ui.btnAddPendant}) {
        add->setButtonType(1);
        add->setPicture(imageFolder() + QStringLiteral("local_add.png"));
    }

    // The dialog is a child of this page, so Qt deletes it with the page. Its slider signals go to
    // slots that store the value in m_colour and send it on.
    m_colourDialog = new MoreVideoSetting(this);
    connect(m_colourDialog, &MoreVideoSetting::HueModiyEffect, this, &VideoEffectWidget::onHueModiyEffect);
    connect(m_colourDialog, &MoreVideoSetting::SaturationModiyEffect, this,
            &VideoEffectWidget::onSaturationModiyEffect);
    connect(m_colourDialog, &MoreVideoSetting::CyanModiyEffect, this, &VideoEffectWidget::onCyanModiyEffect);
    connect(m_colourDialog, &MoreVideoSetting::MagentaModiyEffect, this, &VideoEffectWidget::onMagentaModiyEffect);
    connect(m_colourDialog, &MoreVideoSetting::YellowModiyEffect, this, &VideoEffectWidget::onYellowModiyEffect);
    connect(m_colourDialog, &MoreVideoSetting::eContrastChange, this, &VideoEffectWidget::onContrastChange);
    connect(m_colourDialog, &MoreVideoSetting::eStateChanged, this, &VideoEffectWidget::onMoreSettingChanged);
    connect(m_colourDialog, &MoreVideoSetting::eSaveMoreSettingData, this,
            &VideoEffectWidget::onSaveMoreSettingData);

    // The signals are connected after applySliderStyles has set its starting values, so those
    // values cause neither a pipeline call nor a save. They come before initPageState, which works
    // on controls that should already respond.
    connectControls();
    initPageState();

    for (QScrollArea* area : {ui.effectmanscrollArea, static_cast<QScrollArea*>(ui.SceneScrollArea),
                              static_cast<QScrollArea*>(ui.LigscrollArea), static_cast<QScrollArea*>(ui.PenscrollArea),
                              static_cast<QScrollArea*>(ui.FunnyscrollArea), ui.FilterscrollArea})
        area->setVerticalScrollBar(new OVScrollBar(this, false));

    // Comes last because filling the grids needs their delegates, and making a cell may set a red
    // point on the menu tabs.
    loadEffectCatalogue();
}

// The movie is created without a parent, so nothing else deletes it. A tab that has a parent is
// left to that parent; deleting it here as well is unnecessary, and the check keeps ownership in
// one place.
VideoEffectWidget::~VideoEffectWidget()
{
    delete m_loadingMovie;
    for (MenuButton* tab : m_tabs)
        if (tab && !tab->parent())
            delete tab;
}

// Fills in the three writers that go to the application's settings. Each asks SettingConfig for
// its store at the time of the call, and does nothing when there is none. Hooks not set here stay
// empty, and the page tests a hook before it uses it.
VideoEffectWidget::Hooks VideoEffectWidget::applicationHooks()
{
    Hooks hooks;
    hooks.writeUsedEffects = [](const UsedEffectSettings& s) {
        if (auto store = SettingConfig::instance().effectsConfig())
            store->writeUsedEffectXml(s);
    };
    hooks.writeLocalEffects = [](const EffectCatalogue& c) {
        auto store = SettingConfig::instance().effectsConfig();
        if (!store)
            return;
        // The store writes into existing folders only; on a new profile the
        // list's folder waits for the first effect the user adds.
        QDir().mkpath(QFileInfo(EffectFilePaths::localEffectFile()).absolutePath());
        store->writeLocalEffectXml(c);
    };
    hooks.writeCameraChoice = [](const CameraChoice& choice) {
        if (auto sources = SettingConfig::instance().sourceConfig())
            sources->saveCameraSetting(choice);
    };
    return hooks;
}

void VideoEffectWidget::fitTexts()
{
    // Each text within the room its row leaves it: up to a few pixels before
    // the control it names, or across the empty part of its row.
    struct Room {
        // The two numbers are the left and right limits in pixels that TextFit gets for the label,
        // so a limit has to follow when a neighbouring control moves in the form.
        QLabel* label;
        int left, right;
    };
    const Room labels[] = {
        {ui.choseCamerlabel, 5, 96}, {ui.collectFromlabel, 5, 96}, {ui.lbBeauty, 25, 455},
        {ui.Dermalabel, 2, 92}, {ui.Lightnesslabel, 2, 92}, {ui.Distinctlabel, 2, 92}, {ui.lbMirror, 15, 152},
        {ui.lbHor, 180, 275}, {ui.lbVer, 303, 396}, {ui.lbConfig, 25, 81}, {ui.lbPageCount, 85, 381},
        {ui.adjustFace, 25, 455}, {ui.adjustCamera, 25, 380}, {ui.Similaritylabel, 5, 106}, {ui.lbCheekbone, 5, 106},
        {ui.lbCheek, 5, 106}, {ui.lbChin, 5, 106}, {ui.adjustDistance, 5, 106}, {ui.adjustX, 5, 106},
        {ui.adjustY, 5, 106}, {ui.lbRecommend, 25, 455}, {ui.lbRecFun, 25, 455}, {ui.lbEffectMgr, 25, 394},
    };
    for (const Room& r : labels)
        TextFit::label(r.label, r.left, r.right);
    TextFit::comboBox(ui.cbThin, 8, 96); // the slider starts at 96
    TextFit::button(ui.btnRecover, 300, 455);
    TextFit::button(ui.btnCleanMgr, 300, 458);
}

// Returns the step between the tabs and may lower the font's pixel size for the caller. With seven
// tabs, a step of 38 costs 19 + 266 = 285 pixels of spacing, a step of 20 costs 10 + 140 = 150,
// and the smallest step of 8 costs 4 + 56 = 60. The captions must fit in what is left.
int VideoEffectWidget::fitTabs(QFont& font, int step) const
{
    // The bar lays out half a step, then each caption (10 pixels wider than
    // its text) with a step less 8 after it, and leaves the rest empty: all
    // seven fit when that rest is not negative. The spacing narrows first,
    // down to none between the captions, then the text.
    const int width = ui.menu_widget->minimumWidth();
    // Each round tries all steps for one text size before the text gets smaller. From 13 pixels
    // the sizes tried are 13, 12, 11, 10 and 9, so the loop ends after five rounds at most.
    for (;;) {
        const QFontMetrics metrics(font);
        int captions = 0;
        // The 2 is what remains of the 10 extra pixels of a caption after the 8 that its step
        // gives up.
        for (const MenuButton* tab : m_tabs)
            captions += metrics.boundingRect(tab->text()).width() + 2;
        for (int s = step; s >= 8; --s)
            if (width + 8 - s / 2 - s * TabCount - captions >= 0)
                return s;
        // The floor is returned even if the captions still do not fit. The font must have a pixel
        // size: Qt reports -1 for one set in points, which would end the search here in the first
        // round.
        if (font.pixelSize() <= 9)
            return 8;
        font.setPixelSize(font.pixelSize() - 1);
    }
}

bool VideoEffectWidget::english() const
{
    // Every language value other than 0 counts as English here, for pictures and for effect names
    // alike.
    return m_language != 0;
}

QString VideoEffectWidget::imageFolder() const
{
    return english() ? QStringLiteral(":/Resources/english_image/") : QStringLiteral(":/Resources/submainui_image/");
}

// May return null, so callers test the result each time. Asking the hook on each call, instead of
// keeping the pointer, means a pipeline that comes or goes later is noticed.
EffectPagePipeline* VideoEffectWidget::pipeline() const
{
    return m_hooks.pipeline ? m_hooks.pipeline() : nullptr;
}

// ---- construction ----------------------------------------------------------

void VideoEffectWidget::installGridDelegates()
{
    QTableWidget* grids[] = {ui.FilterSytabWidget, ui.ScenetabWidget, ui.LightTabWidget, ui.PendantTabWidget,
                             ui.FunnySytabWidget};
    // One delegate serves the five effect grids and a second one, asked for with true, serves the
    // configuration grid. Qt's setItemDelegate takes no ownership, so both must live as long as
    // the grids that use them.
    if (m_hooks.gridDelegate) {
        m_gridDelegate = m_hooks.gridDelegate(this, false);
        m_configDelegate = m_hooks.gridDelegate(this, true);
    }
    for (QTableWidget* grid : grids) {
        if (m_gridDelegate)
            grid->setItemDelegate(m_gridDelegate);
        else
            grid->setIconSize(QSize(84, 72)); // the grid's own painting: pictures at a readable size
    }
    if (m_configDelegate)
        ui.configTabWidget->setItemDelegate(m_configDelegate);
    ui.configTabWidget->m_kind = 4;
}

// Runs before connectControls, so the positions and states set here are not reported to the slots.
void VideoEffectWidget::applySliderStyles()
{
    struct Styled {
        OVSlider* slider;
        const char* picture;
    };
    const Styled sliders[] = {
        {ui.FacehSlider, "slider_green.png"},     {ui.DermaSlider, "slider_blue.png"},
        {ui.LightnessSlider, "slider_red_light.png"}, {ui.DistinctSlider, "slider_red_dark.png"},
        {ui.eyesSlider, "slider_green.png"},      {ui.CheekboneSlider, "slider_blue.png"},
        {ui.CheeksSlider, "slider_red_light.png"}, {ui.ChinSlider, "slider_red_dark.png"},
        {ui.distanceSlider, "slider_green.png"},  {ui.xPosSlider, "slider_blue.png"},
        {ui.yPosSlider, "slider_red_light.png"},
    };
    for (const Styled& s : sliders) {
        s.slider->setSliderPicture(QStringLiteral(":/Resources/submainui_image/") + QLatin1String(s.picture), 3);
        s.slider->showValueTip();
    }
    // The two offsets start at 20 and 30, the same values onRecoverAdjust returns to. They stay
    // disabled until onDistanceAdjust sees a distance other than 0.
    ui.xPosSlider->setValue(20);
    ui.yPosSlider->setValue(30);
    ui.xPosSlider->setEnabled(false);
    ui.yPosSlider->setEnabled(false);
    // With groove mode off and the box unticked, the first move of one of these sliders ticks its
    // box; see onAdjustEyes and its three neighbours.
    for (OVSlider* s : {ui.eyesSlider, ui.CheekboneSlider, ui.CheeksSlider, ui.ChinSlider})
        s->setGrooveMode(false);
    for (OVCheckBox* box : {ui.FacecheckBox, ui.DermacheckBox, ui.LightnesscheckBox, ui.DistinctCheckBox, ui.chkMirror,
                            ui.chkHor, ui.chkVer, ui.chkEyes, ui.chkCheekbone, ui.chkCheeks, ui.chkChin})
        box->setPicture(QStringLiteral(":/Resources/submainui_image/chkEffect.png"));
}

void VideoEffectWidget::connectControls()
{
    // Queued, so that the cell is deleted after the grid has finished the event in which it sent
    // the signal. By then the cell may be gone, which is why DeleteWidgetItem looks the pointer up
    // before it reads it.
    for (QTableWidget* grid : {ui.ScenetabWidget, ui.LightTabWidget, ui.PendantTabWidget})
        connect(static_cast<OvBasalTablewidget*>(grid), &OvBasalTablewidget::deleteItem, this,
                &VideoEffectWidget::DeleteWidgetItem, Qt::QueuedConnection);
    for (OVButton* add : {ui.btnAddScene, ui.btnAddLight, ui.btnAddPendant})
        connect(add, &QPushButton::clicked, this, &VideoEffectWidget::addEffectItem);
    // One slot serves all three boxes and tells them apart by sender(), so it works only when it
    // is reached through a signal.
    for (OVCheckBox* box : {ui.chkMirror, ui.chkHor, ui.chkVer})
        connect(box, &QCheckBox::stateChanged, this, &VideoEffectWidget::onVisualEffect);
    connect(ui.cbThin, &QComboBox::currentIndexChanged, this, &VideoEffectWidget::onSlimTypeChange);
    connect(ui.FacecheckBox, &QCheckBox::stateChanged, this, &VideoEffectWidget::effSkinDisplay);
    connect(ui.LightnesscheckBox, &QCheckBox::stateChanged, this, &VideoEffectWidget::effWhiterDisplay);
    connect(ui.DistinctCheckBox, &QCheckBox::stateChanged, this, &VideoEffectWidget::effDistinctDisplay);
    connect(ui.DermacheckBox, &QCheckBox::stateChanged, this, &VideoEffectWidget::effDermaDisplay);
    // onSlimTypeChange takes this connection away and makes it again. The unique type ensures that
    // a move of the slider never runs the slot twice.
    connect(ui.FacehSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onFaceDrawRatioChanged,
            Qt::UniqueConnection);
    connect(ui.LightnessSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onLightnessChanged);
    connect(ui.DermaSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onDermaChanged);
    connect(ui.DistinctSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onDistinctChanged);
    // All three sliders share one slot, since the pipeline takes distance and offsets together in
    // one call.
    for (OVSlider* s : {ui.distanceSlider, ui.xPosSlider, ui.yPosSlider})
        connect(s, &QSlider::valueChanged, this, &VideoEffectWidget::onDistanceAdjust);
    // A drag writes the settings file once, when the handle is let go.
    for (OVSlider* s : {ui.FacehSlider, ui.LightnessSlider, ui.DermaSlider, ui.DistinctSlider, ui.distanceSlider,
                        ui.xPosSlider, ui.yPosSlider}) {
        connect(s, &QSlider::sliderPressed, this, [this] { m_saver.beginDrag(); });
        connect(s, &QSlider::sliderReleased, this, [this] { m_saver.endDrag(); });
    }
    connect(ui.Updatabtn, &QPushButton::clicked, this, &VideoEffectWidget::onReloadCameraInfo);
    connect(ui.btnAdjust, &QPushButton::clicked, this, &VideoEffectWidget::onAdjectImageData);
    connect(ui.pixelcbx, &QCheckBox::stateChanged, this, &VideoEffectWidget::onSlect16To9State);
    connect(ui.MoreBtn, &QPushButton::clicked, this, &VideoEffectWidget::cmdMoreBtn);
    connect(ui.RecoverBtn, &QPushButton::clicked, this, &VideoEffectWidget::cmdRecoverBtn);
    connect(ui.BeautifyBtn, &QPushButton::clicked, this, &VideoEffectWidget::cmdBeautifyBtn);
    connect(ui.btnRecover, &QPushButton::clicked, this, &VideoEffectWidget::onRecoverAdjust);
    connect(ui.eyesSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onAdjustEyes);
    connect(ui.CheekboneSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onThinCheekbone);
    connect(ui.CheeksSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onThinCheeks);
    connect(ui.ChinSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onThinChin);
    connect(ui.chkEyes, &QCheckBox::stateChanged, this, &VideoEffectWidget::onIsUsedBigEyes);
    connect(ui.chkCheekbone, &QCheckBox::stateChanged, this, &VideoEffectWidget::onIsUseThinBone);
    connect(ui.chkCheeks, &QCheckBox::stateChanged, this, &VideoEffectWidget::onIsUseThinCheeks);
    connect(ui.chkChin, &QCheckBox::stateChanged, this, &VideoEffectWidget::onIsUseThinChin);
}

void VideoEffectWidget::initPageState()
{
    ui.lbLine3->setPixmap(QPixmap(QStringLiteral(":/Resources/submainui_image/line.png")));
    const QString folder = imageFolder();
    const std::pair<OVButton*, const char*> pictured[] = {{ui.MoreBtn, "high_palette.png"},
        {ui.BeautifyBtn, "onekey_beauty.png"}, {ui.RecoverBtn, "recover_default.png"},
        {ui.btnAdjust, "quality_adjust.png"}};
    for (const auto& [button, picture] : pictured) {
        button->setButtonType(1);
        button->setPicture(folder + QLatin1String(picture));
    }
    ui.btnSave->setButtonType(1);
    ui.btnSave->setPicture(english() ? QStringLiteral(":/Resources/english_image/btnSaveConfig.png")
                                     : QStringLiteral(":/Resources/Delegate/btnSaveConfig.png"));
    ui.btnSave->hide();
    ui.btnLeft->setButtonType(1);
    ui.btnLeft->setPicture(QStringLiteral(":/Resources/Delegate/btnLeft.png"));
    ui.btnRight->setButtonType(1);
    ui.btnRight->setPicture(QStringLiteral(":/Resources/Delegate/btnRight.png"));
    ui.lbPageCount->setText(QCoreApplication::translate("QObject", "Page%1/Count%2").arg(1).arg(1));
    ui.Updatabtn->setButtonType(1);
    ui.Updatabtn->setStripPicture(QStringLiteral(":/Resources/submainui_image/refresh.png"));
    ui.vestackedWidget->setCurrentIndex(0);
    ui.widget_effmgr->hide();
    ui.pixelcbx->hide();
    // The stored choice must be in m_selection before onInitCameraPageData, which looks for that
    // camera in the list. Without a source store m_selection keeps the values it was created with.
    if (auto sources = SettingConfig::instance().sourceConfig())
        sources->loadCameraSetting(m_selection);
    if (ui.vestackedWidget->currentIndex() == 0)
        onInitCameraPageData();
}

// ---- catalogue -------------------------------------------------------------

void VideoEffectWidget::loadEffectCatalogue()
{
    const QString file = EffectFilePaths::sysEffectFile();
    const bool present = QFileInfo::exists(file);
    // Whether the file existed at the start decides the state that catalogueDownloaded later
    // checks with loaded().
    m_loadState = CatalogueLoadState(present);
    if (present) {
        bool read = false;
        if (auto store = SettingConfig::instance().effectsConfig())
            read = store->readSysEffectXml(m_systemCatalogue);
        // Runs even when the read gave nothing: fillGrid then gives each empty grid its one row,
        // which later additions rely on.
        fillSystemCatalogue(m_systemCatalogue);
        // A refused catalogue is logged where it is read.
        if (read)
            OV_LOG(ov::logger::kNotice, kLogSource, __LINE__, "effect catalogue loaded: " << file.toStdString());
    } else {
        // A fresh profile has none until the first download: the normal state.
        OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
            "no effect catalogue yet: " << file.toStdString() << " does not exist");
        // The label exists only on this path, so the code that shows or changes it tests the
        // pointer first. catalogueDownloaded deletes it once a catalogue has arrived.
        m_statusLabel = new QLabel(this);
        m_statusLabel->setGeometry(51, 90, 360, 260);
        m_statusLabel->setAlignment(Qt::AlignCenter);
        // It lies over the grids: a click on it belongs to the cell below.
        m_statusLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        startLoadingMovie();
        updateStatusVisibility();
    }
    // The user's own effects do not depend on the downloaded catalogue.
    loadLocalEffects();
}

// Adds the user's effects after whatever cells the grids already hold. In loadEffectCatalogue this
// follows the system catalogue, so system cells come first.
void VideoEffectWidget::loadLocalEffects()
{
    EffectCatalogue local;
    if (auto store = SettingConfig::instance().effectsConfig())
        store->readLocalEffectXml(local);
    fillLocalCatalogue(local);
    // Set after the grids hold the list. Before that, writeLocalEffects writes nothing, because a
    // catalogue built from unfilled grids would replace the user's file with an empty one.
    m_localLoaded = true;
}

// Creates the movie when there is none, so both the first load and a retry can call it. A retry
// needs a new one, since catalogueDownloaded deletes the movie when a download ends.
void VideoEffectWidget::startLoadingMovie()
{
    if (!m_loadingMovie)
        m_loadingMovie = new QMovie(imageFolder() + QStringLiteral("voice_loading.gif"));
    if (m_statusLabel)
        m_statusLabel->setMovie(m_loadingMovie);
    m_loadingMovie->start();
}

// Has to run after whatever can change its answer: a tab switch, a cell added or deleted, and a
// failed download. The status parts may each be null, because they are created at different times.
void VideoEffectWidget::updateStatusVisibility()
{
    // A grid that holds the user's own effects shows them, not the state of
    // a catalogue it does not need.
    const int tab = ui.vestackedWidget->currentIndex();
    QTableWidget* grid = nullptr;
    if (tab == ScenesTab)
        grid = ui.ScenetabWidget;
    else if (tab == LightingTab)
        grid = ui.LightTabWidget;
    else if (tab == PendantTab)
        grid = ui.PendantTabWidget;
    // For the filter and spoof tabs grid stays null, so they show the status whatever they hold.
    // For the three tabs with local effects, a single cell is enough to hide it.
    const bool catalogueTab = tab > ShapingTab && !(grid && lastGridItem(grid));
    if (m_statusLabel)
        m_statusLabel->setVisible(catalogueTab);
    // The button and the words need two things: a tab that depends on the catalogue and a load
    // state that offers a retry. While a download runs, the label alone stands for the state.
    if (m_refreshButton)
        m_refreshButton->setVisible(catalogueTab && m_loadState.offersRetry());
    if (m_failureText)
        m_failureText->setVisible(catalogueTab && m_loadState.offersRetry());
}

// Takes the result of a download, whether the first one or a retry. On success the status widgets
// go and the system cells are placed; on failure the picture, the retry button and the reason
// appear. A call after the catalogue has loaded does nothing.
void VideoEffectWidget::catalogueDownloaded(bool ok)
{
    if (m_loadState.loaded())
        return; // the grids are filled once
    // The label lets go of the movie before it is deleted, so it never holds a movie that no
    // longer exists.
    if (m_loadingMovie) {
        if (m_statusLabel)
            m_statusLabel->setMovie(nullptr);
        delete m_loadingMovie;
        m_loadingMovie = nullptr;
    }
    // A download reported as done does not make a catalogue: the package may
    // not have unpacked. Only a readable catalogue counts.
    EffectCatalogue fresh;
    if (ok && QFileInfo::exists(EffectFilePaths::sysEffectFile()))
        if (auto store = SettingConfig::instance().effectsConfig())
            store->readSysEffectXml(fresh);
    // The state gets both facts, the reported result and whether entries were read. If it accepts
    // them, the status widgets are deleted and their pointers cleared, so that later calls of
    // updateStatusVisibility skip them.
    if (m_loadState.downloadFinished(ok, !fresh.empty())) {
        delete m_statusLabel;
        m_statusLabel = nullptr;
        delete m_refreshButton;
        m_refreshButton = nullptr;
        delete m_failureText;
        m_failureText = nullptr;
        m_systemCatalogue = fresh;
        showSystemCatalogue();
        return;
    }
    if (m_statusLabel) {
        m_statusLabel->setMovie(nullptr);
        m_statusLabel->setPixmap(QPixmap(imageFolder() + QStringLiteral("no_network.png")));
    }
    // Created at the first failure and kept for later ones. onRefreshDownload hides it, and
    // updateStatusVisibility below shows it again if the next try fails too.
    if (!m_refreshButton) {
        m_refreshButton = new OVButton(this);
        connect(m_refreshButton, &QPushButton::clicked, this, &VideoEffectWidget::onRefreshDownload);
        m_refreshButton->setCursor(Qt::PointingHandCursor);
        m_refreshButton->setButtonType(1);
        m_refreshButton->setPicture(imageFolder() + QStringLiteral("refresh_network.png"));
        m_refreshButton->setGeometry(196, 280, 70, 30);
    }
    if (!m_failureText) {
        m_failureText = new EmptyPageNotice(this);
        // Room for the reason and, after a retry, the time of the try.
        m_failureText->setGeometry(51, 240, 360, 38);
        m_failureText->setReason(tr("The effects could not be downloaded from the effect server."));
    } else {
        // Only a retry asks again once the words are there.
        m_failureText->failedAgain();
    }
    updateStatusVisibility();
}

void VideoEffectWidget::onRefreshDownload()
{
    // The load state decides whether a new try may start, so a click at any other time sends no
    // second request.
    if (!m_loadState.retry())
        return;
    if (m_refreshButton)
        m_refreshButton->hide();
    if (m_failureText)
        m_failureText->hide();
    // The movie takes the place of the failure picture on the same label. The download itself is
    // left to whoever receives the signal, and its result comes back through catalogueDownloaded.
    startLoadingMovie();
    emit eRefreshDownloadEffect();
}

// The local cells were placed before the catalogue arrived; the system cells
// go first, the user's own after them, as at a start with the catalogue.
void VideoEffectWidget::showSystemCatalogue()
{
    // Just the three grids that can hold the user's own cells. The filter and spoof grids are
    // filled from the system catalogue alone.
    QTableWidget* localGrids[] = {ui.ScenetabWidget, ui.LightTabWidget, ui.PendantTabWidget};
    QList<QTableWidgetItem*> taken[3];
    // All three grids are emptied before the fill, because fillGrid appends after the last cell
    // and would otherwise put the system cells behind the local ones.
    for (int i = 0; i < 3; ++i)
        taken[i] = takeLocalCells(localGrids[i]);
    fillSystemCatalogue(m_systemCatalogue);
    for (int i = 0; i < 3; ++i)
        appendCells(localGrids[i], taken[i]);
}

// Empties the grid and returns its cells row by row, left to right. It takes every cell, system
// cells included, which DeleteWidgetItem relies on when it closes a gap. takeItem hands over
// ownership, so the caller must put each cell back or delete it.
QList<QTableWidgetItem*> VideoEffectWidget::takeLocalCells(QTableWidget* grid)
{
    QList<QTableWidgetItem*> cells;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->item(r, c))
                cells << grid->takeItem(r, c);
    return cells;
}

// Places the cells after the last occupied position and gives their ownership back to the grid. An
// empty list leaves the grid as it is, including its row count.
void VideoEffectWidget::appendCells(QTableWidget* grid, const QList<QTableWidgetItem*>& cells)
{
    if (cells.isEmpty())
        return;
    QTableWidgetItem* last = lastGridItem(grid);
    // Positions are counted through the grid row by row. If kColumns were 4 and the last cell
    // stood in row 1, column 2, then pos is 4 + 2 + 1 = 7. Three cells more make a total of 10,
    // which needs (10 + 3) / 4 = 3 rows.
    int pos = last ? last->row() * kColumns + last->column() + 1 : 0;
    const int total = pos + int(cells.size());
    setGridRows(grid, (total + kColumns - 1) / kColumns);
    for (QTableWidgetItem* cell : cells) {
        grid->setItem(pos / kColumns, pos % kColumns, cell);
        ++pos;
    }
}

void VideoEffectWidget::fillSystemCatalogue(const EffectCatalogue& catalogue)
{
    // The flips are not cells. They go into m_visualEffects, where the three boxes of the page
    // find them by position.
    fillVisualEffects(catalogue);
    fillGrid(catalogue, EffectFilter, ui.FilterSytabWidget, true);
    fillGrid(catalogue, EffectScene, ui.ScenetabWidget, true);
    fillGrid(catalogue, EffectLight, ui.LightTabWidget, true);
    fillGrid(catalogue, EffectPendant, ui.PendantTabWidget, true);
    fillGrid(catalogue, EffectWeird, ui.FunnySytabWidget, true);
}

void VideoEffectWidget::fillLocalCatalogue(const EffectCatalogue& catalogue)
{
    fillGrid(catalogue, EffectScene, ui.ScenetabWidget, false);
    fillGrid(catalogue, EffectLight, ui.LightTabWidget, false);
    fillGrid(catalogue, EffectPendant, ui.PendantTabWidget, false);
}

void VideoEffectWidget::fillVisualEffects(const EffectCatalogue& catalogue)
{
    const auto it = catalogue.find(EffectVisual);
    // Without visual effects in the catalogue the earlier entries stay, such as the pipeline's own
    // flips set in the constructor, so the boxes keep working.
    if (it == catalogue.end() || it->second.empty())
        return;
    m_visualEffects.clear();
    // The order of the entries is kept, and it matters: onVisualEffect takes entry 0 for the
    // mirror box, 1 for the horizontal box and 2 for the vertical one.
    for (const EffectCatalogueEntry& entry : it->second) {
        EffectMan effect;
        effect.name = entry.name;
        effect.path = entry.path;
        effect.type = EffectVisual;
        m_visualEffects.push_back(effect);
    }
}

// Appends the catalogue's entries of one type behind the cells already there. It never clears the
// grid, so a second call with the same entries would show them twice.
void VideoEffectWidget::fillGrid(const EffectCatalogue& catalogue, int type, QTableWidget* grid, bool system)
{
    const auto it = catalogue.find(type);
    QTableWidgetItem* last = lastGridItem(grid);
    if (it == catalogue.end() || it->second.empty()) {
        // An empty grid still gets one row, because addLocalEffectFiles puts its first cell into
        // row 0 without setting the row count.
        if (!last)
            setGridRows(grid, 1);
        return;
    }
    const int n = int(it->second.size());
    // Counts the occupied positions up to the last cell and adds the new entries. With kColumns
    // taken as 4, a last cell in row 1, column 3 and one new entry, the total is 1 + 4 + 3 + 1 =
    // 9, which gives 3 rows.
    const int total = last ? n + kColumns * last->row() + last->column() + 1 : n;
    setGridRows(grid, (total + kColumns - 1) / kColumns);
    int row = last ? last->row() : 0;
    int column = last ? last->column() + 1 : 0;
    for (const EffectCatalogueEntry& entry : it->second) {
        // The starting column may already be one past the end when the last row is full, so the
        // wrap is checked before a cell is placed. In the example above column 4 becomes row 2,
        // column 0.
        if (column > kColumns - 1) {
            column = 0;
            ++row;
        }
        // An entry without a usable picture gives no cell. The column does not move then, so the
        // next entry takes the position and no gap appears.
        if (QTableWidgetItem* cell = makeEffectCell(entry, type, system)) {
            grid->setItem(row, column, cell);
            ++column;
        }
    }
}

// Builds a cell that carries all later code needs in its data roles: path, type, owner and
// download state are read back from there. The caller owns the result until it is placed in a
// grid. Returns null when there is no thumbnail.
QTableWidgetItem* VideoEffectWidget::makeEffectCell(const EffectCatalogueEntry& entry, int type, bool system)
{
    const QPixmap picture = effectThumbnail(entry.path, type, system);
    if (picture.isNull())
        return nullptr;
    auto* cell = new QTableWidgetItem(0);
    // The user's own effects have one name in every language; a catalogue
    // entry without an English name keeps its own. A list saved without
    // names gives its cells their files' names back.
    QString name = english() && system && !entry.englishname.isEmpty() ? entry.englishname : entry.name;
    if (name.isEmpty() && !system)
        name = QFileInfo(entry.path).baseName();
    cell->setData(NameRole, name);
    cell->setData(PathRole, entry.path);
    cell->setData(ShowTypeRole, entry.ShowType);
    cell->setData(TransparentRole, entry.ColorTransparent);
    cell->setData(AppliedRole, false);
    cell->setData(TypeRole, type);
    cell->setData(SystemRole, system);
    // Local and system entries go through the same check, which looks at the path, the effect's id
    // and its version.
    const bool downloaded = EffectCellFiles::isDownloaded(entry.path, entry.EffectId, entry.Version);
    cell->setData(DownloadedRole, downloaded);
    if (!downloaded) {
        QTableWidget* grid = nullptr;
        // gridForType leaves the key unchanged for a type without a tab, so -1 here means that
        // there is no red point to set. The point goes out again in clearRedPointIfDownloaded.
        int key = -1;
        gridForType(type, &grid, &key);
        if (key >= 0)
            ui.menu_widget->setRedPoint(key, true);
    }
    if (type == EffectPendant)
        cell->setData(SizeRole, QSize(entry.width, entry.height));
    if (type == EffectWeird) {
        cell->setData(SceneIdRole, entry.sceneId);
        cell->setData(WeirdDataRole, entry.VantiroData);
    }
    cell->setIcon(QIcon(picture));
    return cell;
}

QPixmap VideoEffectWidget::effectThumbnail(const QString& path, int type, bool system)
{
    // No path and a file that cannot be read both end in a null pixmap, which makes makeEffectCell
    // leave the entry out.
    const QString file = EffectCellFiles::thumbnailPath(path, type, system);
    return file.isEmpty() ? QPixmap() : QPixmap(file);
}

// ---- grid functions --------------------------------------------------------

void VideoEffectWidget::setGridRows(QTableWidget* grid, int rows)
{
    if (!grid)
        return;
    // Qt deletes the items in rows that fall away when the count shrinks, so cells must have been
    // moved out of those rows before this call.
    grid->setRowCount(rows);
    // The grid and the widget around it both get the full height of all rows, so the grid never
    // has to scroll by itself and the scroll area around it sees the true size. A change to one
    // height without the other would cut rows off or leave blank space.
    grid->setFixedHeight(rows * kRowHeight);
    const std::pair<QTableWidget*, QWidget*> contents[] = {{ui.FilterSytabWidget, ui.FilterscrollAreaWidget},
        {ui.ScenetabWidget, ui.SceneScrollAreaWidget}, {ui.LightTabWidget, ui.LigscrollAreaWidget},
        {ui.PendantTabWidget, ui.PenscrollAreaWidget}, {ui.FunnySytabWidget, ui.FunnyscrollAreaWidget}};
    for (const auto& [g, content] : contents)
        if (g == grid)
            content->setFixedHeight(rows * kRowHeight);
}

// Searches backwards from the bottom right corner, so empty positions at the end of a row are
// passed over. Null means that the grid holds no cell at all, or that there is no grid; callers
// then start at the first position.
QTableWidgetItem* VideoEffectWidget::lastGridItem(QTableWidget* grid)
{
    if (!grid)
        return nullptr;
    int row = grid->rowCount() - 1;
    int column = grid->columnCount() - 1;
    while (row >= 0) {
        if (QTableWidgetItem* cell = grid->item(row, column))
            return cell;
        // Stepping back from column 0 continues at the end of the row above. The end is taken as
        // kColumns - 1, so the grids must have exactly that many columns.
        if (--column < 0) {
            column = kColumns - 1;
            --row;
        }
    }
    return nullptr;
}

// An unknown type leaves both results untouched. Callers therefore set them to null and -1 first,
// and test them afterwards.
void VideoEffectWidget::gridForType(int type, QTableWidget** grid, int* tabKey) const
{
    switch (type) {
    case EffectFilter:
        *grid = ui.FilterSytabWidget;
        *tabKey = FilterTab;
        break;
    case EffectWeird:
        *grid = ui.FunnySytabWidget;
        *tabKey = SpoofTab;
        break;
    case EffectScene:
        *grid = ui.ScenetabWidget;
        *tabKey = ScenesTab;
        break;
    case EffectPendant:
        *grid = ui.PendantTabWidget;
        *tabKey = PendantTab;
        break;
    case EffectLight:
        *grid = ui.LightTabWidget;
        *tabKey = LightingTab;
        break;
    default:
        break;
    }
}

// Puts the red point out when no cell in the grid still waits for a download. One such cell is
// enough to keep it, and empty positions do not count, so a grid without cells clears the point.
void VideoEffectWidget::clearRedPointIfDownloaded(QTableWidget* grid, int tabKey)
{
    if (!grid)
        return;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem* cell = grid->item(r, c); cell && !cell->data(DownloadedRole).toBool())
                return;
    ui.menu_widget->setRedPoint(tabKey, false);
}

void VideoEffectWidget::onUpdateLoading(QTableWidgetItem* cell)
{
    if (!cell)
        return;
    QTableWidget* grid = nullptr;
    int key = -1;
    gridForType(cell->data(TypeRole).toInt(), &grid, &key);
    if (grid)
        grid->update();
}

void VideoEffectWidget::onCameraMenu(MenuButton* button)
{
    // The position of the button in m_tabs is also the page number in the stacked widget, so both
    // must keep the same order.
    for (int k = 0; k < TabCount; ++k) {
        if (m_tabs[k] != button)
            continue;
        ui.vestackedWidget->setCurrentIndex(k);
        // The bar for managing effects belongs to the tabs with effect grids, which come after the
        // shaping tab.
        ui.widget_effmgr->setVisible(k > ShapingTab);
        // Comes after the page has changed, since it reads the current page from the stacked
        // widget.
        updateStatusVisibility();
        return;
    }
}

// ---- local effects ---------------------------------------------------------

void VideoEffectWidget::addEffectItem()
{
    if (QApplication::mouseButtons() & Qt::RightButton)
        return;
    QTableWidget* grid = nullptr;
    // The button that was clicked decides the grid. A direct call has no sender, so it ends at the
    // test below without opening a file dialog.
    if (sender() == ui.btnAddScene)
        grid = ui.ScenetabWidget;
    else if (sender() == ui.btnAddLight)
        grid = ui.LightTabWidget;
    else if (sender() == ui.btnAddPendant)
        grid = ui.PendantTabWidget;
    if (!grid)
        return;
    const QStringList files = FileDialog::openFileNames(this, QCoreApplication::translate("QObject", "add effects"),
        SettingConfig::instance().effectOpenPath(), tr("Effects files(*.bmp *.jpg *.gif *.jpeg *.png)"));
    if (!files.isEmpty())
        addLocalEffectFiles(grid, files);
}

// Copies each chosen file into the local folder of the grid's type and appends a cell for the
// copy. Returns false for any grid other than the three local ones, and when a name is already
// taken. In the second case the files before the clash stay added, and the ones after it are not
// looked at.
bool VideoEffectWidget::addLocalEffectFiles(QTableWidget* grid, const QStringList& files)
{
    QString typeFolder;
    int type = 0;
    if (grid == ui.ScenetabWidget) {
        typeFolder = QStringLiteral("scene");
        type = EffectScene;
    } else if (grid == ui.LightTabWidget) {
        typeFolder = QStringLiteral("light");
        type = EffectLight;
    } else if (grid == ui.PendantTabWidget) {
        typeFolder = QStringLiteral("pendant");
        type = EffectPendant;
    } else {
        return false;
    }
    QTableWidgetItem* last = lastGridItem(grid);
    // Column -1 stands for an empty grid: the step below raises it to 0, so the first cell lands
    // in row 0, column 0.
    int column = last ? last->column() : -1;
    int row = last ? last->row() : 0;
    const QString startFolder = SettingConfig::instance().effectOpenPath();
    const QString localFolder = EffectFilePaths::configFolder("VideoEffect\\EffectLocal");

    for (const QString& chosen : files) {
        const QFileInfo info(chosen);
        const QString folder = info.absolutePath();
        // The folder is remembered so that the next file dialog opens there.
        if (folder != startFolder)
            SettingConfig::instance().setEffectOpenPath(folder);
        QPixmap picture(chosen);
        // A file that cannot be shown as a picture is still added, with a general picture as its
        // icon.
        if (picture.isNull())
            picture = QPixmap(QStringLiteral(":/Resources/submainui_image/neweffectdownload.png"));
        // baseName stops at the first dot, while the copy keeps the whole file name. For
        // sky.night.png the effect is called sky, and a later sky.day.png is refused as a
        // duplicate.
        const QString name = info.baseName();
        const QString target = localFolder + QLatin1Char('/') + typeFolder + QLatin1Char('/') + info.fileName();
        QDir().mkpath(localFolder + QLatin1Char('/') + typeFolder);

        // The check covers every cell of the grid, system cells and those added earlier in this
        // same call, so picking a.png and a.jpg together adds the first and stops at the second.
        // The comparison is case-sensitive, and cells without a name never clash.
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                const QTableWidgetItem* cell = grid->item(r, c);
                const QString existing = cell ? cell->data(NameRole).toString() : QString();
                if (existing.isEmpty() || existing.compare(name) != 0)
                    continue;
                // The tip is made at the first clash and used again afterwards, so its old texts
                // are cleared before new ones are set.
                if (!m_duplicateTip)
                    m_duplicateTip = new MessageTipWidget(this, 2);
                m_duplicateTip->clearTexts();
                m_duplicateTip->setTexts(QString(), QCoreApplication::translate("QObject", "exist same name effect"),
                                         QCoreApplication::translate("QObject", "please add after rename"), true);
                m_duplicateTip->move(
                    mapToGlobal(QPoint(width() / 2 - m_duplicateTip->width() / 2,
                                       height() / 2 - m_duplicateTip->height() / 2)));
                m_duplicateTip->showWindow();
                // The pictures added before this one stay, and are kept.
                writeLocalEffects();
                updateStatusVisibility();
                return false;
            }

        // A file left in the folder by an earlier add (one the list never
        // kept, after a crash) gives way to the one chosen now.
        if (QFileInfo(target).exists() && QFileInfo(chosen).canonicalFilePath() != QFileInfo(target).canonicalFilePath())
            QFile::remove(target);
        // QFile::copy does not overwrite, so an older file had to be removed first. When the user
        // picks the very file that lies in the local folder, the comparison of canonical paths
        // kept it from being removed; the copy then does nothing and the cell uses the file in
        // place.
        QFile::copy(chosen, target);
        // After a full row the cell goes to the start of a new one, and the row has to exist
        // before setItem is called. Within a row the count stays as it is.
        if (column == kColumns - 1) {
            column = 0;
            ++row;
            setGridRows(grid, row + 1);
        } else {
            ++column;
        }
        auto* cell = new QTableWidgetItem(0);
        cell->setData(NameRole, name);
        cell->setData(PathRole, target);
        cell->setData(AppliedRole, false);
        cell->setData(TypeRole, type);
        // The mark as the user's own is what lets DeleteWidgetItem remove the cell and its file
        // later.
        cell->setData(SystemRole, false);
        cell->setData(DownloadedRole, true);
        cell->setIcon(QIcon(picture));
        grid->setItem(row, column, cell);
    }
    writeLocalEffects();
    updateStatusVisibility();
    return true;
}

// Removes one of the user's own effects: its chip, its cell and its copied file. The remaining
// cells then move together and the list is saved. System cells are left alone.
void VideoEffectWidget::DeleteWidgetItem(QTableWidgetItem* cell)
{
    // The request was queued: act only on a cell that is still in a grid.
    QTableWidget* grid = nullptr;
    // The pointer is only compared here, not followed, because the cell may have been deleted
    // while the request waited. Reading its data is allowed once a grid is found that still holds
    // it.
    for (QTableWidget* g : {ui.ScenetabWidget, ui.LightTabWidget, ui.PendantTabWidget})
        for (int r = 0; r < g->rowCount() && !grid; ++r)
            for (int c = 0; c < g->columnCount(); ++c)
                if (g->item(r, c) == cell) {
                    grid = g;
                    break;
                }
    if (!grid || cell->data(SystemRole).toBool())
        return;
    // The path is copied out now, since the chip removal and the file removal need it and the cell
    // is deleted between the two.
    const QString path = cell->data(PathRole).toString();
    // The chips let go of the cell before it goes.
    if (m_hooks.removeChipByPath)
        m_hooks.removeChipByPath(path);
    // takeItem gives up the grid's ownership, so the cell must be deleted here. Its row and column
    // are read while it still belongs to the grid.
    delete grid->takeItem(cell->row(), cell->column());
    QFile::remove(path);

    // Close the gap: every later cell moves one position back.
    const QList<QTableWidgetItem*> rest = takeLocalCells(grid);
    int pos = 0;
    for (QTableWidgetItem* c : rest) {
        grid->setItem(pos / kColumns, pos % kColumns, c);
        ++pos;
    }
    // If kColumns were 4, eight remaining cells would need (8 + 3) / 4 = 2 rows and nine would
    // need 3. The lower limit keeps one row for the next addition. The cells have already moved
    // forward, so a smaller row count drops only empty positions.
    const int rows = std::max(1, (pos + kColumns - 1) / kColumns);
    if (rows != grid->rowCount())
        setGridRows(grid, rows);
    grid->setCurrentItem(nullptr);
    grid->update();
    writeLocalEffects();
    updateStatusVisibility();
}

// Builds the list from the cells of the three local grids, so the grids themselves are the stored
// state and no second list has to be kept in step. Returns the pointer it was given, which lets
// callers use the call as an argument.
EffectCatalogue* VideoEffectWidget::localEffectCatalogue(EffectCatalogue* out) const
{
    *out = LocalEffectCells::catalogue(ui.ScenetabWidget, ui.LightTabWidget, ui.PendantTabWidget);
    return out;
}

void VideoEffectWidget::saveEffectLists()
{
    writeLocalEffects();
    writeUsedEffects();
}

void VideoEffectWidget::writeLocalEffects()
{
    // A list that was never read must not replace the user's file.
    if (m_localLoaded && m_hooks.writeLocalEffects) {
        EffectCatalogue local;
        m_hooks.writeLocalEffects(*localEffectCatalogue(&local));
    }
}

// ---- saving ----------------------------------------------------------------

EffectPageState::Page VideoEffectWidget::pageState() const
{
    EffectPageState::Page page;
    // The applied effects live outside this page. Without the hook the snapshot has no chips.
    if (m_hooks.appliedEffects)
        page.chips = m_hooks.appliedEffects();
    for (const EffectMan& e : m_visualEffects) {
        EffectCatalogueEntry entry;
        entry.name = e.name;
        entry.path = e.path;
        page.visualEffects.push_back(entry);
    }
    // The flips, the distance and the face shape are read from the controls, while beauty and
    // colour come from members. m_beauty has to be a member because it keeps one face value for
    // each of the two slim kinds, and the single slider can show just one of them.
    page.flips = {ui.chkMirror->isChecked(), ui.chkHor->isChecked(), ui.chkVer->isChecked()};
    page.beauty = m_beauty;
    page.colour = colourValues();
    page.distance = {ui.distanceSlider->value(), ui.xPosSlider->value(), ui.yPosSlider->value()};
    page.face = faceShapeValues();
    if (m_appliedConfigCell)
        page.appliedConfig = m_appliedConfigCell->data(PathRole).toString();
    return page;
}

UsedEffectSettings* VideoEffectWidget::currentEffectSettings(UsedEffectSettings* out)
{
    // Every snapshot of the settings also stores the camera choice, so each save of the used
    // effects writes both.
    onSaveCurChange();
    *out = EffectPageState::currentEffectSettings(pageState());
    return out;
}

// This is what m_saver calls when a save is due, and what saveEffectLists calls directly. The
// settings are gathered even without a writer, which still stores the camera choice through
// currentEffectSettings.
void VideoEffectWidget::writeUsedEffects()
{
    UsedEffectSettings settings;
    currentEffectSettings(&settings);
    if (m_hooks.writeUsedEffects)
        m_hooks.writeUsedEffects(settings);
}

void VideoEffectWidget::requestSave()
{
    // Slots call this instead of writing themselves, so that the saver can hold the write back
    // while a slider is being dragged.
    m_saver.requestSave();
}

FaceAdjustSettings VideoEffectWidget::faceShapeValues() const
{
    FaceAdjustSettings face;
    face.EyesValue = ui.eyesSlider->value();
    face.BoneValue = ui.CheekboneSlider->value();
    face.CheeksValue = ui.CheeksSlider->value();
    face.ChinValue = ui.ChinSlider->value();
    face.UseEyes = ui.chkEyes->isChecked();
    face.UseBone = ui.chkCheekbone->isChecked();
    face.UseCheeks = ui.chkCheeks->isChecked();
    face.UseChin = ui.chkChin->isChecked();
    return face;
}

video_setting_effect VideoEffectWidget::colourValues() const
{
    return m_colour;
}

// Removes the applied mark from a configuration, because a value changed by hand means the page no
// longer shows that configuration. The pointer is cleared but the cell is not deleted, since it
// belongs to its grid. With nothing applied the call does nothing.
void VideoEffectWidget::dropAppliedConfiguration()
{
    if (!m_appliedConfigCell)
        return;
    m_appliedConfigCell->setData(AppliedRole, false);
    m_appliedConfigCell = nullptr;
}

// ---- beauty ----------------------------------------------------------------

void VideoEffectWidget::beautySliderChanged(int row, int value)
{
    // Shared by the four beauty sliders, with row being a BeautyRow value. It stores the new
    // value, sends it out as a signal and asks for a save.
    OVSlider* sliders[] = {ui.FacehSlider, ui.DermaSlider, ui.LightnessSlider, ui.DistinctSlider};
    OVCheckBox* boxes[] = {ui.FacecheckBox, ui.DermacheckBox, ui.LightnesscheckBox, ui.DistinctCheckBox};
    // Moving a slider that is off switches it on. The tick runs beautyBoxChanged at once, which
    // sends the new value, records the row as used and turns groove mode on; after that the value
    // is stored and sent below.
    if (!sliders[row]->grooveMode() && !boxes[row]->isChecked())
        boxes[row]->setChecked(true);
    dropAppliedConfiguration();
    switch (row) {
    // Type 0 and the other slim types keep separate values, so changing the type in the box does
    // not lose the value set for the one before.
    case FaceRow:
        (ui.cbThin->currentIndex() == 0 ? m_beauty.VantiroSlimValue : m_beauty.ClassSlimValue) = value;
        emit FaceModiyEffect(value, ui.cbThin->currentIndex());
        break;
    case DermaRow:
        m_beauty.DermaValue = value;
        emit DermaModiyEffect(value);
        break;
    case LightnessRow:
        m_beauty.LightnessValue = value;
        emit LightnessModiyEffect(value);
        break;
    case DistinctRow:
        m_beauty.DistinctValue = value;
        emit DistinctModiyEffect(value);
        break;
    }
    requestSave();
}

// Shared by the four beauty boxes. It records whether the row is used, sends the strength that
// follows from it, and sets the slider's groove mode to match.
void VideoEffectWidget::beautyBoxChanged(int row)
{
    OVSlider* sliders[] = {ui.FacehSlider, ui.DermaSlider, ui.LightnessSlider, ui.DistinctSlider};
    OVCheckBox* boxes[] = {ui.FacecheckBox, ui.DermacheckBox, ui.LightnesscheckBox, ui.DistinctCheckBox};
    dropAppliedConfiguration();
    const bool on = boxes[row]->isChecked();
    // Switching off sends 0 but leaves the stored value alone. With the lightness slider at 24,
    // unticking sends 0 while LightnessValue stays as it was, and ticking again sends 24.
    const int w = on ? sliders[row]->value() : 0;
    // Face and lightness leave through the page's signals, while derma and distinct go straight to
    // the pipeline. When there is no pipeline, those two record just the new state.
    switch (row) {
    case FaceRow:
        m_beauty.UsedSlim = on;
        emit FaceModiyEffect(w, ui.cbThin->currentIndex());
        break;
    case DermaRow:
        m_beauty.usedDerma = on;
        if (EffectPagePipeline* p = pipeline())
            p->setDermaValue(w);
        break;
    case LightnessRow:
        m_beauty.isUseLightness = on;
        emit LightnessModiyEffect(w);
        break;
    case DistinctRow:
        m_beauty.isUseDistinct = on;
        if (EffectPagePipeline* p = pipeline())
            p->SetSharpening(w);
        break;
    }
    // From here on the groove mode agrees with the box, which is what beautySliderChanged tests
    // before it ticks a box.
    sliders[row]->setGrooveMode(on);
    requestSave();
}

void VideoEffectWidget::onFaceDrawRatioChanged(int value)
{
    beautySliderChanged(FaceRow, value);
}

void VideoEffectWidget::onDermaChanged(int value)
{
    beautySliderChanged(DermaRow, value);
}

void VideoEffectWidget::onLightnessChanged(int value)
{
    beautySliderChanged(LightnessRow, value);
}

void VideoEffectWidget::onDistinctChanged(int value)
{
    beautySliderChanged(DistinctRow, value);
}

void VideoEffectWidget::effSkinDisplay()
{
    beautyBoxChanged(FaceRow);
}

void VideoEffectWidget::effDermaDisplay()
{
    beautyBoxChanged(DermaRow);
}

void VideoEffectWidget::effWhiterDisplay()
{
    beautyBoxChanged(LightnessRow);
}

void VideoEffectWidget::effDistinctDisplay()
{
    beautyBoxChanged(DistinctRow);
}

// Changes the slider's range and value to those of the chosen slim type. Type 0 runs from 0 to 50
// and uses VantiroSlimValue; any other type runs from -25 to 25 and uses ClassSlimValue.
void VideoEffectWidget::onSlimTypeChange(int index)
{
    dropAppliedConfiguration();
    m_beauty.SlimType = index;
    // Remembered first, because the value set below may tick the face box by way of
    // beautySliderChanged, and that would record the row as used although the user had it off.
    const bool usedSlim = m_beauty.UsedSlim;
    // While the range changes the slider may move by itself. If the slot were still connected,
    // that passing value would overwrite the one stored for the new type.
    disconnect(ui.FacehSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onFaceDrawRatioChanged);
    // Parks the slider away from its old value. On the way to type 0 the range from 0 to 50 then
    // brings -1 to 0, so a stored value of 6 counts as a change and reaches the slot.
    ui.FacehSlider->setValue(-1);
    if (index != 0) {
        ui.FacehSlider->setRange(-25, 25);
        connect(ui.FacehSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onFaceDrawRatioChanged,
                Qt::UniqueConnection);
        // Set after the slot is connected again, so that a change is stored and sent out together
        // with the new type.
        ui.FacehSlider->setValue(m_beauty.ClassSlimValue);
        if (EffectPagePipeline* p = pipeline())
            p->setStretchRate2(0);
    } else {
        ui.FacehSlider->setRange(0, 50);
        connect(ui.FacehSlider, &QSlider::valueChanged, this, &VideoEffectWidget::onFaceDrawRatioChanged,
                Qt::UniqueConnection);
        ui.FacehSlider->setValue(m_beauty.VantiroSlimValue);
        if (EffectPagePipeline* p = pipeline())
            p->setStretchRate(0);
    }
    // Puts the box back to what it was before the slider moved. If that unticks it,
    // beautyBoxChanged sends a strength of 0.
    ui.FacecheckBox->setChecked(usedSlim);
    ui.FacehSlider->setGrooveMode(ui.FacecheckBox->isChecked());
    requestSave();
}

// Sets fixed values for all four rows. The boxes are ticked explicitly as well, because a slider
// already at its value sends no signal and would leave its box off.
void VideoEffectWidget::cmdBeautifyBtn()
{
    ui.FacehSlider->setValue(6);
    ui.DermaSlider->setValue(80);
    ui.LightnessSlider->setValue(24);
    ui.DistinctSlider->setValue(80);
    for (OVCheckBox* box : {ui.FacecheckBox, ui.DermacheckBox, ui.LightnesscheckBox, ui.DistinctCheckBox})
        box->setChecked(true);
}

// The sliders go first and the boxes last. Moving a slider can tick its box, so in the other order
// a row could end up switched on with the value 0.
void VideoEffectWidget::cmdRecoverBtn()
{
    for (OVSlider* s : {ui.FacehSlider, ui.DermaSlider, ui.LightnessSlider, ui.DistinctSlider})
        s->setValue(0);
    for (OVCheckBox* box : {ui.FacecheckBox, ui.DermacheckBox, ui.LightnesscheckBox, ui.DistinctCheckBox})
        box->setChecked(false);
}

void VideoEffectWidget::cmdMoreBtn()
{
    video_setting_effect values = colourValues();
    // The path is kept apart from m_colour, whose own copy onSaveMoreSettingData clears, so it is
    // put back here for the dialog.
    values.UsedConfig = m_configPath;
    m_colourDialog->setMoreSettingData(values);
    const int h = height();
    const int d = m_colourDialog->height();
    // Centres the dialog vertically and then lifts it by 67 pixels. For a page 600 high and a
    // dialog 400 high, the top is at 300 - 200 - 67 = 33.
    m_colourDialog->move(mapToGlobal(QPoint(-6, h / 2 - d / 2 - 67)));
    m_colourDialog->showWindow();
}

// This and the next five slots work alike: the applied mark goes, the value is kept in m_colour
// for the next snapshot, and the signal carries it on. They ask for no save, because the dialog
// reports its final values through onSaveMoreSettingData.
void VideoEffectWidget::onHueModiyEffect(int value)
{
    dropAppliedConfiguration();
    m_colour.HueValue = value;
    emit HueModiyEffect(value);
}

void VideoEffectWidget::onSaturationModiyEffect(int value)
{
    dropAppliedConfiguration();
    m_colour.SaturationValue = value;
    emit SaturationModiyEffect(value);
}

void VideoEffectWidget::onCyanModiyEffect(int value)
{
    dropAppliedConfiguration();
    m_colour.CyanValue = value;
    emit CyanModiyEffect(value);
}

void VideoEffectWidget::onMagentaModiyEffect(int value)
{
    dropAppliedConfiguration();
    m_colour.MagentaValue = value;
    emit MagentaModiyEffect(value);
}

void VideoEffectWidget::onYellowModiyEffect(int value)
{
    dropAppliedConfiguration();
    m_colour.YellowValue = value;
    emit YellowModiyEffect(value);
}

void VideoEffectWidget::onContrastChange(int value)
{
    dropAppliedConfiguration();
    m_colour.ContrastValue = value;
    emit ContrastChange(value);
}

void VideoEffectWidget::onMoreSettingChanged()
{
    dropAppliedConfiguration();
}

// Takes over the dialog's values as a whole and saves them. The configuration path is cleared in
// the stored copy; setColourValues keeps it in m_configPath when it calls this during a restore.
void VideoEffectWidget::onSaveMoreSettingData(video_setting_effect values)
{
    m_colour = values;
    m_colour.UsedConfig.clear();
    requestSave();
}

// Adds or removes the flip that belongs to the box which sent the signal. Nothing is drawn here:
// receivers of the two signals do the work.
void VideoEffectWidget::onVisualEffect()
{
    // The boxes stand for three entries by position. With any other number the positions have no
    // sure meaning, so the boxes do nothing.
    if (m_visualEffects.size() != 3)
        return;
    int index = -1;
    if (sender() == ui.chkMirror)
        index = 0;
    else if (sender() == ui.chkHor)
        index = 1;
    else if (sender() == ui.chkVer)
        index = 2;
    if (index < 0)
        return;
    const auto* box = static_cast<const OVCheckBox*>(sender());
    if (box->isChecked())
        emit eAddEffectInfo(m_visualEffects[index]);
    else
        emit eDeleteAdvancedEffect(m_visualEffects[index]);
    requestSave();
}

// The argument is ignored because any of the three sliders may have sent it. All three are read
// and passed on together, so the pipeline gets a full set each time.
void VideoEffectWidget::onDistanceAdjust(int)
{
    // The offsets can be moved by the user only while the distance is not 0.
    const bool shifted = ui.distanceSlider->value() != 0;
    ui.xPosSlider->setEnabled(shifted);
    ui.yPosSlider->setEnabled(shifted);
    if (EffectPagePipeline* p = pipeline())
        p->setCameraDistance(ui.distanceSlider->value(), ui.xPosSlider->value(), ui.yPosSlider->value());
    requestSave();
}

// Returns to the values the page starts with. The offsets may be disabled by the first line, but
// setValue still works on a disabled slider, and each real change runs onDistanceAdjust.
void VideoEffectWidget::onRecoverAdjust()
{
    ui.distanceSlider->setValue(0);
    ui.xPosSlider->setValue(20);
    ui.yPosSlider->setValue(30);
}

// The first move ticks the box, and onIsUsedBigEyes then enables the effect before the new range
// is sent. The value itself is not stored in a member: faceShapeValues reads it from the slider.
// The three slots below follow the same pattern.
void VideoEffectWidget::onAdjustEyes(int value)
{
    if (!ui.eyesSlider->grooveMode() && !ui.chkEyes->isChecked())
        ui.chkEyes->setChecked(true);
    // The pipeline takes the eyes as a fraction, so a slider value of 40 is sent as 0.4. The other
    // three shapes are sent as the whole number.
    if (EffectPagePipeline* p = pipeline())
        p->setEyesRange(float(value / 100.0));
}

void VideoEffectWidget::onThinCheekbone(int value)
{
    if (!ui.CheekboneSlider->grooveMode() && !ui.chkCheekbone->isChecked())
        ui.chkCheekbone->setChecked(true);
    if (EffectPagePipeline* p = pipeline())
        p->setCheekboneRange(value);
}

void VideoEffectWidget::onThinCheeks(int value)
{
    if (!ui.CheeksSlider->grooveMode() && !ui.chkCheeks->isChecked())
        ui.chkCheeks->setChecked(true);
    if (EffectPagePipeline* p = pipeline())
        p->setCheeksRange(value);
}

void VideoEffectWidget::onThinChin(int value)
{
    if (!ui.ChinSlider->grooveMode() && !ui.chkChin->isChecked())
        ui.chkChin->setChecked(true);
    if (EffectPagePipeline* p = pipeline())
        p->setChinRange(value);
}

// Any state other than 0 counts as on. Groove mode follows the box, so that onAdjustEyes ticks the
// box just when the effect is off.
void VideoEffectWidget::onIsUsedBigEyes(int state)
{
    ui.eyesSlider->setGrooveMode(state != 0);
    if (EffectPagePipeline* p = pipeline())
        p->setEyesEnable(state != 0);
}

void VideoEffectWidget::onIsUseThinBone(int state)
{
    ui.CheekboneSlider->setGrooveMode(state != 0);
    if (EffectPagePipeline* p = pipeline())
        p->setCheekboneEnable(state != 0);
}

void VideoEffectWidget::onIsUseThinCheeks(int state)
{
    ui.CheeksSlider->setGrooveMode(state != 0);
    if (EffectPagePipeline* p = pipeline())
        p->setCheeksEnable(state != 0);
}

void VideoEffectWidget::onIsUseThinChin(int state)
{
    ui.ChinSlider->setGrooveMode(state != 0);
    if (EffectPagePipeline* p = pipeline())
        p->setChinEnable(state != 0);
}

// ---- restore ---------------------------------------------------------------

void VideoEffectWidget::restoreSavedState(const UsedEffectSettings& saved)
{
    // Applies stored settings by moving the same controls the user moves, so the slots bring the
    // members and the pipeline to the same values. The applied effects come first, then beauty,
    // colour, distance and face shape.
    beginRestore();
    if (m_hooks.restoreAppliedEffects)
        m_hooks.restoreAppliedEffects(saved.effects);
    setSmartBeauty(saved.beauty);
    restoreColorSettings(saved.colour);
    setDistanceValues(saved.distance.Distance, saved.distance.XPos, saved.distance.YPos);
    setFaceShapeValues(saved.face);
    endRestore();
}

// The settings come by value, so the slots that write to m_beauty during the restore cannot change
// the caller's copy.
void VideoEffectWidget::setSmartBeauty(SmartBeautySettings beauty)
{
    // Stored before any control moves, because onSlimTypeChange takes the face value for the
    // slider from m_beauty.
    m_beauty = beauty;
    ui.cbThin->setCurrentIndex(m_beauty.SlimType);
    ui.FacecheckBox->setChecked(m_beauty.UsedSlim);
    // setChecked sends no signal when the box already has that state. The direct call makes sure
    // the strength is sent in that case too, and the same holds for the three rows below.
    effSkinDisplay();
    ui.DermaSlider->setValue(m_beauty.DermaValue);
    ui.DermacheckBox->setChecked(m_beauty.usedDerma);
    effDermaDisplay();
    ui.LightnessSlider->setValue(m_beauty.LightnessValue);
    ui.LightnesscheckBox->setChecked(m_beauty.isUseLightness);
    effWhiterDisplay();
    ui.DistinctSlider->setValue(m_beauty.DistinctValue);
    ui.DistinctCheckBox->setChecked(m_beauty.isUseDistinct);
    effDistinctDisplay();
    // Reports the five values as one text in the order type, face, derma, lightness, distinct, for
    // instance 0,6,80,24,80. The face value is read from the slider, since m_beauty holds two of
    // them.
    if (m_hooks.usageEvent)
        m_hooks.usageEvent(3, QStringLiteral("%1,%2,%3,%4,%5")
                                  .arg(m_beauty.SlimType)
                                  .arg(ui.FacehSlider->value())
                                  .arg(m_beauty.DermaValue)
                                  .arg(m_beauty.LightnessValue)
                                  .arg(m_beauty.DistinctValue));
}

// Brings saved colours to three places: the members, the dialog and the picture. The dialog is set
// silently, and the slots are then called directly so that each value is sent out exactly once
// from here.
void VideoEffectWidget::restoreColorSettings(const video_setting_effect& colour)
{
    setColourValues(colour);
    // The dialog opens on the values in use, and its sliders move from them.
    {
        // Holds back the dialog's own signals while its values are set, so they do not come back
        // through the slots connected in the constructor. The inner block ends the silence before
        // the user can touch the dialog.
        const QSignalBlocker quiet(m_colourDialog);
        m_colourDialog->setMoreSettingData(colour);
    }
    // The saved values reach the picture at once, as the dialog's sliders
    // would send them.
    onHueModiyEffect(colour.HueValue);
    onSaturationModiyEffect(colour.SaturationValue);
    onCyanModiyEffect(colour.CyanValue);
    onMagentaModiyEffect(colour.MagentaValue);
    onYellowModiyEffect(colour.YellowValue);
    onContrastChange(colour.ContrastValue);
    if (m_hooks.usageEvent)
        m_hooks.usageEvent(6, EffectPageState::colourUsageText(colour));
}

void VideoEffectWidget::setColourValues(const video_setting_effect& colour)
{
    // The call clears UsedConfig in the stored copy, so the path has to be taken from the argument
    // afterwards.
    onSaveMoreSettingData(colour);
    m_configPath = colour.UsedConfig;
}

// Each slider that really moves runs onDistanceAdjust, so the pipeline may see a mixed set in
// between; the last change sends the complete one.
void VideoEffectWidget::setDistanceValues(int distance, int x, int y)
{
    ui.distanceSlider->setValue(distance);
    ui.xPosSlider->setValue(x);
    ui.yPosSlider->setValue(y);
}

// Each slider is set before its box, because moving it may tick the box. With a saved EyesValue of
// 40 and UseEyes false, the move switches the effect on and the box then switches it off again, as
// saved.
void VideoEffectWidget::setFaceShapeValues(const FaceAdjustSettings& face)
{
    ui.eyesSlider->setValue(face.EyesValue);
    ui.chkEyes->setChecked(face.UseEyes);
    ui.CheekboneSlider->setValue(face.BoneValue);
    ui.chkCheekbone->setChecked(face.UseBone);
    ui.CheeksSlider->setValue(face.CheeksValue);
    ui.chkCheeks->setChecked(face.UseCheeks);
    ui.ChinSlider->setValue(face.ChinValue);
    ui.chkChin->setChecked(face.UseChin);
}

void VideoEffectWidget::setCameraActive(bool active)
{
    ui.btnSave->setVisible(active);
}

// ---- camera panel ----------------------------------------------------------

QString VideoEffectWidget::currentCamera() const
{
    const int index = ui.CamercomboBox->currentIndex();
    // The item's data holds the device's displayName, while its text is a shortened form of the
    // friendly name. Choices are stored and compared by the data, so the text can change freely.
    // No selection gives an empty name.
    return index < 0 ? QString() : ui.CamercomboBox->itemData(index, Qt::UserRole).toString();
}

void VideoEffectWidget::fillCameraList()
{
    // Clearing and filling moves the current index, so callers disconnect onCameraComboxChange
    // first and set the wanted index afterwards.
    ui.CamercomboBox->clear();
    if (!m_hooks.camera)
        return;
    for (const CameraPanelDevice::Device& d : m_hooks.camera->devices())
        ui.CamercomboBox->addItem(CameraNameText::oneLine(d.friendlyName), d.displayName);
}

void VideoEffectWidget::fillFormatList(const std::vector<CameraFormatList::Format>& formats)
{
    ui.FromcomboBox->clear();
    for (const QString& text : CameraFormatList::itemTexts(formats))
        ui.FromcomboBox->addItem(QIcon(), text);
}

// Returns the first item that matches the format and size, or -1. Callers use -1 as a sign to
// leave the list unselected or to take the first item.
int VideoEffectWidget::formatItem(const QString& format, int width, int height) const
{
    for (int i = 0; i < ui.FromcomboBox->count(); ++i)
        if (CameraFormatList::matches(ui.FromcomboBox->itemText(i), format, width, height))
            return i;
    return -1;
}

// Queued, so the slow work of probing or switching a camera starts after the combo box has
// finished its own event. The connection is not unique: whoever calls this must disconnect first,
// or one choice would run the slot twice. The same holds for connectFormatList.
void VideoEffectWidget::connectCameraList()
{
    connect(ui.CamercomboBox, &QComboBox::currentIndexChanged, this, &VideoEffectWidget::onCameraComboxChange,
            Qt::QueuedConnection);
}

void VideoEffectWidget::connectFormatList()
{
    connect(ui.FromcomboBox, &QComboBox::currentIndexChanged, this, &VideoEffectWidget::onCameraFormatChange,
            Qt::QueuedConnection);
}

// Fills the camera list and selects the stored camera. Choosing an item then starts
// onCameraComboxChange, which fills the format list, so the formats arrive later, from the event
// loop.
void VideoEffectWidget::onInitCameraPageData()
{
    if (!m_hooks.camera)
        return;
    if (m_hooks.camera->isCapturing()) {
        // While a camera runs, lists that already show something are left alone, so coming back to
        // the page does not disturb the selection.
        if (ui.CamercomboBox->currentText().isEmpty() || ui.FromcomboBox->currentText().isEmpty())
            initRunningCameraInfo();
        return;
    }
    disconnect(ui.CamercomboBox, &QComboBox::currentIndexChanged, this, &VideoEffectWidget::onCameraComboxChange);
    fillCameraList();
    // Qt selects the first item when a list is filled. Going back to -1 while disconnected makes
    // the choice below a real change, even when it is item 0, so the slot runs.
    ui.CamercomboBox->setCurrentIndex(-1);
    connectCameraList();
    if (m_selection.name.isEmpty()) {
        if (ui.CamercomboBox->count() > 0)
            ui.CamercomboBox->setCurrentIndex(0);
    } else {
        // findData gives -1 for a stored camera that is not plugged in. Nothing is selected then,
        // and m_selection keeps the name.
        ui.CamercomboBox->setCurrentIndex(ui.CamercomboBox->findData(m_selection.name, Qt::UserRole));
    }
}

// Fills both lists to show a camera that already runs. Both slots stay disconnected until the end,
// since a selection made here must not switch the camera or set its format again. The caller has
// to make sure that the camera hook is set.
void VideoEffectWidget::initRunningCameraInfo()
{
    disconnect(ui.CamercomboBox, &QComboBox::currentIndexChanged, this, &VideoEffectWidget::onCameraComboxChange);
    disconnect(ui.FromcomboBox, &QComboBox::currentIndexChanged, this, &VideoEffectWidget::onCameraFormatChange);
    fillCameraList();
    if (m_selection.name.isEmpty()) {
        if (ui.CamercomboBox->count() > 0)
            ui.CamercomboBox->setCurrentIndex(0);
        // Without a stored camera, the first one in the list becomes the choice; the name stays
        // empty when there are no cameras.
        m_selection.name = currentCamera();
    } else {
        ui.CamercomboBox->setCurrentIndex(ui.CamercomboBox->findData(m_selection.name, Qt::UserRole));
    }
    fillFormatList(m_hooks.camera->allFormats());
    ui.FromcomboBox->setCurrentIndex(-1);
    if (!m_selection.name.isEmpty()) {
        const int chosen = formatItem(m_selection.format, m_selection.width, m_selection.height);
        // If the stored format is not among those of the camera, the list stays without a
        // selection.
        if (chosen >= 0)
            ui.FromcomboBox->setCurrentIndex(chosen);
    } else if (ui.FromcomboBox->count() > 0) {
        ui.FromcomboBox->setCurrentIndex(0);
    }
    connectCameraList();
    connectFormatList();
}

// Loads the formats of the newly chosen camera and picks one of them. The index only tells whether
// something is selected; the camera itself is read from the list, which may have moved on since
// the signal was queued.
void VideoEffectWidget::onCameraComboxChange(int index)
{
    if (index < 0 || !m_hooks.camera)
        return;
    const QString camera = currentCamera();
    std::vector<CameraFormatList::Format> formats;
    // A running camera is switched to the new device and then asked for its formats. When nothing
    // runs, the device is only probed, so that looking through the list does not start a camera.
    if (m_hooks.camera->isCapturing()) {
        m_hooks.camera->switchToCamera(camera);
        formats = m_hooks.camera->allFormats();
    } else {
        formats = m_hooks.camera->probe(camera);
    }
    disconnect(ui.FromcomboBox, &QComboBox::currentIndexChanged, this, &VideoEffectWidget::onCameraFormatChange);
    fillFormatList(formats);
    // As in the camera list, starting from -1 makes the choice below a change that reaches
    // onCameraFormatChange once.
    ui.FromcomboBox->setCurrentIndex(-1);
    connectFormatList();
    // The format used before is kept if the new camera offers it too. Otherwise, or when no camera
    // was chosen before, the first format is taken.
    int chosen = -1;
    if (!m_selection.name.isEmpty())
        chosen = formatItem(m_selection.format, m_selection.width, m_selection.height);
    if (chosen < 0 && ui.FromcomboBox->count() > 0)
        chosen = 0;
    if (chosen >= 0)
        ui.FromcomboBox->setCurrentIndex(chosen);
    // Set at the end, because the test above needs to know whether there was an earlier choice.
    m_selection.name = camera;
}

// Turns the chosen text back into a format and size, records them in m_selection, and passes them
// to the camera as a format name with the position of the size in its list.
void VideoEffectWidget::onCameraFormatChange(int index)
{
    if (index < 0 || !m_hooks.camera)
        return;
    CameraFormatList::Item item;
    const QString text = ui.FromcomboBox->currentText();
    if (text.isEmpty())
        item = {m_selection.format, m_selection.width, m_selection.height};
    else
        item = CameraFormatList::parse(text);
    const std::vector<CameraFormatList::Format> formats = m_hooks.camera->allFormats();
    int sizeIndex = 0;
    const int found = CameraFormatList::formatIndex(formats, item.format);
    // m_rememberedFormat changes only when the camera lists the format. If it does not, the call
    // below uses the format remembered before, with size index 0.
    if (found >= 0) {
        m_rememberedFormat = formats[found];
        sizeIndex = CameraFormatList::sizeIndex(m_rememberedFormat, item.width, item.height);
    }
    m_selection.format = item.format;
    m_selection.width = item.width;
    m_selection.height = item.height;
    m_hooks.camera->setFormat(m_rememberedFormat.name, sizeIndex);
}

// The camera is stopped first because onInitCameraPageData rebuilds the list only when nothing is
// capturing. The new selection is then started, so devices plugged in since the last fill can be
// used.
void VideoEffectWidget::onReloadCameraInfo()
{
    if (!m_hooks.camera)
        return;
    m_hooks.camera->stopCamera();
    onInitCameraPageData();
    m_hooks.camera->switchToCamera(currentCamera());
}

void VideoEffectWidget::onAdjectImageData()
{
    if (!m_hooks.camera)
        return;
    if (m_hooks.camera->isCapturing()) {
        m_hooks.camera->showPropertyWindow();
        return;
    }
    // The webcam's own settings are read from it while it runs: with the
    // camera off there is nothing to open, and the user is told so.
    if (!m_qualityTip)
        m_qualityTip = new MessageTipWidget(this, 2);
    m_qualityTip->clearTexts();
    m_qualityTip->setTexts(QString(), tr("Quality needs the camera on."), tr("Turn the camera on first."), true);
    m_qualityTip->move(
        mapToGlobal(QPoint(width() / 2 - m_qualityTip->width() / 2, height() / 2 - m_qualityTip->height() / 2)));
    m_qualityTip->showWindow();
}

void VideoEffectWidget::onSlect16To9State()
{
    if (EffectPagePipeline* p = pipeline())
        p->Set16To9(ui.pixelcbx->isChecked());
}

void VideoEffectWidget::onSaveCurChange()
{
    // Works on a copy, so that saving does not change m_selection. Format and size come from
    // there, as last set by onCameraFormatChange or read at the start; the name follows the list
    // when something is selected in it.
    CameraChoice choice = m_selection;
    // A stored camera that is not plugged in stays the choice until the user
    // picks another one.
    const QString current = currentCamera();
    if (!current.isEmpty())
        choice.name = current;
    if (m_hooks.writeCameraChoice)
        m_hooks.writeCameraChoice(choice);
}
