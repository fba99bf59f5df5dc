/*
 * Runs the virtual background page: the matting switch with its four parameters, the key colour,
 * and a grid of pictures and videos to put behind the camera. The grid's cells are the data: their
 * roles hold name, path and origin, and saving collects the user's list from them. m_chosen points
 * at the applied cell, while m_values, m_checks, m_matOn and m_keyColour hold what is saved of the
 * controls. The constructor loads the grid, and restoreMatSettings() must follow, since it
 * connects the sliders and boxes. A catalogue that comes later enters through
 * effectPackageLoaded() and is placed before the user's own cells.
 */
#include "ui/panels/CameraVirtualBackground.h"

#include "ui/panels/BackgroundPlayer.h"
#include "ui/panels/EngineMatLink.h"
#include "ui/panels/MatEngine.h"
#include "ui/panels/MediaPictures.h"
#include "ui/panels/MediaThumbnails.h"
#include "ui/panels/ScreenColourPicker.h"
#include "ui/panels/ThumbnailFit.h"
#include "ui/panels/VsChildDelegate.h"

#include "app/settings/SettingConfig.h"
#include "platform/tracewell/Logger.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/EffectType.h"
#include "ui/effects/store/effects_config.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/panels/MediaTips.h"
#include "widgets/EmptyPageNotice.h"
#include "widgets/FileDialog.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVScrollBar.h"
#include "widgets/OVSlider.h"
#include "widgets/OvBasalTablewidget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMovie>
#include <QScrollArea>
#include <QScrollBar>

#include <cmath>

namespace {
const char* const kLogSource = "ui\\cameravirtualbackground";
const char* const kPictureFolder = ":/Resources/submainui_image/";
// These numbers index m_values, m_checks and the slider, box and picture arrays, and loops run
// from Similarity to EdgeSmooth, so a new parameter must be added to all of them in the same
// order.
enum Parameter { Similarity = 0, Blend = 1, ReduceFlow = 2, EdgeSmooth = 3 };
} // namespace

CameraVirtualBackground::CameraVirtualBackground(QWidget* parent, std::shared_ptr<MatEngine> engine)
    : QWidget(parent)
    , m_engine(engine ? std::move(engine) : std::make_shared<EngineMatLink>())
    , m_saver([this] { saveMatSettings(); })
{
    buildForm();
    // Lower case and without the dot, as the suffixes compared with it are. It must be filled
    // before loadBackgrounds(), which uses it to tell videos from pictures.
    m_videoSuffixes = {QStringLiteral("avi"), QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("wmv"),
        QStringLiteral("rmvb"), QStringLiteral("mkv"), QStringLiteral("flv")};
    finishWidgets();
    loadBackgrounds();

    if (BackgroundPlayer* player = m_engine->backgroundPlayer()) {
        // The player belongs to the engine, which is shared and may outlive the page, so the
        // handler checks a guarded pointer and not a bare one.
        QPointer<CameraVirtualBackground> self(this);
        player->setEventHandler([self](int event, const QString& path, const QImage& picture) {
            if (self)
                self->onPlayFileEvent(event, path, picture);
        });
    }
}

// Takes the page's handler out of the player, so later events no longer come here.
CameraVirtualBackground::~CameraVirtualBackground()
{
    if (BackgroundPlayer* player = m_engine->backgroundPlayer())
        player->setEventHandler({});
}

QString CameraVirtualBackground::localFolder()
{
    // The same folder in every language: the list's reader looks in "mat".
    return EffectFilePaths::configFolder("VideoEffect\\EffectLocal") + QStringLiteral("/mat");
}

// ---- Form ----

void CameraVirtualBackground::buildForm()
{
    setObjectName(QStringLiteral("CameraVirtualBackground"));
    setWindowTitle(QStringLiteral("CameraVirtualBackground"));
    resize(460, 580);
    const QFont yahei(QStringLiteral("微软雅黑"));
    const QString darkText = QStringLiteral("color: rgb(80,79,89);");

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setGeometry(0, 0, 460, 250);

    MatCheckBox = new OVCheckBox(widget);
    MatCheckBox->setObjectName(QStringLiteral("MatCheckBox"));
    MatCheckBox->setText(tr("On/Off"));
    MatCheckBox->setGeometry(25, 40, 120, 24);
    MatCheckBox->setFont(yahei);
    MatCheckBox->setStyleSheet(darkText);

    btnUseWay = new OVButton(widget);
    btnUseWay->setObjectName(QStringLiteral("btnUseWay"));
    btnUseWay->setText(tr("How to Use"));
    btnUseWay->setGeometry(368, 36, 72, 26);

    // One parameter line of the form. The Out members point at the page's own fields, so one loop
    // can create the widgets and still fill the named pointers. QT_TR_NOOP only marks the text for
    // translation; tr() in the loop looks it up.
    struct Row {
        const char* label;
        const char* slider;
        const char* box;
        const char* text;
        QLabel** labelOut;
        OVSlider** sliderOut;
        OVCheckBox** boxOut;
    };
    const Row rows[4] = {
        {"Similaritylabel", "SimilaritySlider", "chkSimilarity", QT_TR_NOOP("Similarity"), &Similaritylabel,
            &SimilaritySlider, &chkSimilarity},
        {"Blendlabel", "BlendSlider", "chkBlend", QT_TR_NOOP("Mix"), &Blendlabel, &BlendSlider, &chkBlend},
        {"ReduceFlowlabel", "ReduceFlowSlider", "chkReduceFlow", QT_TR_NOOP("Overflow"), &ReduceFlowlabel,
            &ReduceFlowSlider, &chkReduceFlow},
        {"lbEgdeSmooth", "EdgeSmoothSlider", "chkEdgeSmooth", QT_TR_NOOP("Smooth"), &lbEgdeSmooth, &EdgeSmoothSlider,
            &chkEdgeSmooth},
    };
    for (int i = 0; i < 4; ++i) {
        // The four lines stand at 78, 108, 138 and 168.
        const int y = 78 + 30 * i;
        auto* label = new QLabel(tr(rows[i].text), widget);
        label->setObjectName(QLatin1String(rows[i].label));
        label->setGeometry(15, y, 60, 20);
        label->setFont(yahei);
        label->setStyleSheet(QStringLiteral("color: rgb(144,144,144);"));
        *rows[i].labelOut = label;
        auto* slider = new OVSlider(Qt::Horizontal, widget);
        slider->setObjectName(QLatin1String(rows[i].slider));
        slider->setGeometry(90, y + 1, 270, 18);
        // The lowest value, 1, is also what the engine is sent for a parameter that is switched
        // off.
        slider->setRange(1, 1000);
        slider->setPageStep(1);
        slider->setValue(1);
        *rows[i].sliderOut = slider;
        auto* box = new OVCheckBox(widget);
        box->setObjectName(QLatin1String(rows[i].box));
        box->setGeometry(408, y, 20, 20);
        box->setCursor(Qt::PointingHandCursor);
        *rows[i].boxOut = box;
    }

    MatColorlabel = new QLabel(tr("MatColor"), widget);
    MatColorlabel->setObjectName(QStringLiteral("MatColorlabel"));
    MatColorlabel->setGeometry(10, 215, 85, 20);
    MatColorlabel->setFont(yahei);
    MatColorlabel->setStyleSheet(darkText);
    Matcolorlabel = new QLabel(widget);
    Matcolorlabel->setObjectName(QStringLiteral("Matcolorlabel"));
    Matcolorlabel->setGeometry(100, 210, 30, 30);
    Matcolorlabel->setFrameShape(QFrame::StyledPanel);
    Matfontcolorbtn = new OVButton(widget);
    Matfontcolorbtn->setObjectName(QStringLiteral("Matfontcolorbtn"));
    Matfontcolorbtn->setGeometry(140, 212, 72, 26);

    btnAddMatting = new OVButton(this);
    btnAddMatting->setObjectName(QStringLiteral("btnAddMatting"));
    btnAddMatting->setGeometry(25, 285, 60, 26);
    lbAddTip = new QLabel(this);
    lbAddTip->setObjectName(QStringLiteral("lbAddTip"));
    lbAddTip->setGeometry(100, 285, 300, 26);
    lbAddTip->setFont(QFont(QStringLiteral("新宋体")));
    lbAddTip->setStyleSheet(QStringLiteral("color: rgb(255,111,50);"));

    MatscrollArea = new QScrollArea(this);
    MatscrollArea->setObjectName(QStringLiteral("MatscrollArea"));
    MatscrollArea->setGeometry(0, 330, 458, 190);
    MatscrollArea->setStyleSheet(QStringLiteral("background:rgba(0, 0, 0,0);"));
    MatscrollArea->setFrameShape(QFrame::NoFrame);
    MatscrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MatscrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content does not follow the size of the scroll area: layoutContent() sets its height by
    // hand.
    MatscrollArea->setWidgetResizable(false);
    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    MatscrollAreaWidget = new QWidget();
    MatscrollAreaWidget->setObjectName(QStringLiteral("MatscrollAreaWidget"));
    MatscrollAreaWidget->setFixedWidth(448);
    MatLotabWidget = new OvBasalTablewidget(MatscrollAreaWidget);
    MatLotabWidget->setObjectName(QStringLiteral("MatLotabWidget"));
    MatLotabWidget->setGeometry(16, 0, kColumns * kColumnWidth, 2 * kRowHeight);
    MatLotabWidget->setColumnCount(kColumns);
    MatLotabWidget->setRowCount(2);
    MatLotabWidget->horizontalHeader()->setMinimumSectionSize(21);
    for (int c = 0; c < kColumns; ++c)
        MatLotabWidget->setColumnWidth(c, kColumnWidth);
    for (int r = 0; r < 2; ++r)
        MatLotabWidget->setRowHeight(r, kRowHeight);
    MatLotabWidget->horizontalHeader()->setVisible(false);
    MatLotabWidget->verticalHeader()->setVisible(false);
    MatLotabWidget->setShowGrid(false);
    MatLotabWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The applied background is marked by AppliedRole in its cell and not by the table's
    // selection.
    MatLotabWidget->setSelectionMode(QAbstractItemView::NoSelection);
    MatLotabWidget->setTextElideMode(Qt::ElideNone);
    MatLotabWidget->setIconSize(QSize(80, 60));
    // The table never scrolls by itself: setGridRows() makes it as tall as its rows and the
    // surrounding area scrolls it.
    MatLotabWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MatLotabWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MatLotabWidget->setFrameShape(QFrame::NoFrame);
    QPalette transparent = MatLotabWidget->palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    MatLotabWidget->setPalette(transparent);
    m_gridPainter = new VsChildDelegate(MatLotabWidget);
    MatLotabWidget->setItemDelegate(m_gridPainter);
    MatscrollAreaWidget->setFixedHeight(2 * kRowHeight);
    MatscrollArea->setWidget(MatscrollAreaWidget);
}

void CameraVirtualBackground::finishWidgets()
{
    m_straw = QPixmap(QLatin1String(kPictureFolder) + QStringLiteral("straw.png"));

    btnUseWay->setButtonType(3);
    QPalette link = btnUseWay->palette();
    link.setColor(QPalette::All, QPalette::ButtonText, QColor(11, 193, 240));
    btnUseWay->setPalette(link);
    QFont underlined = btnUseWay->font();
    underlined.setUnderline(true);
    btnUseWay->setFont(underlined);

    const char* sliderPictures[4] = {"slider_green.png", "slider_blue.png", "slider_red_light.png",
        "slider_red_dark.png"};
    for (int i = Similarity; i <= EdgeSmooth; ++i) {
        parameterSlider(i)->setSliderPicture(QLatin1String(kPictureFolder) + QLatin1String(sliderPictures[i]), 3);
        parameterSlider(i)->showValueTip();
    }

    QPalette black = Matcolorlabel->palette();
    black.setColor(QPalette::All, QPalette::Window, Qt::black);
    Matcolorlabel->setPalette(black);
    Matcolorlabel->setAutoFillBackground(true);

    Matfontcolorbtn->setButtonType(1);
    Matfontcolorbtn->setPicture(MediaPictures::byLanguage("select_color.png"));
    btnAddMatting->setButtonType(1);
    btnAddMatting->setPicture(MediaPictures::byLanguage("local_add.png"));
    MatCheckBox->setPicture(QLatin1String(kPictureFolder) + QStringLiteral("checkBox.png"));
    for (OVCheckBox* box : {chkSimilarity, chkBlend, chkReduceFlow, chkEdgeSmooth})
        box->setPicture(QLatin1String(kPictureFolder) + QStringLiteral("chkEffect.png"));
    lbAddTip->setText(tr("Click to Add image gif and video"));
    // The area takes ownership of the new bar and deletes its default one, so the bar must be
    // asked for through verticalScrollBar() and not kept from earlier.
    MatscrollArea->setVerticalScrollBar(new OVScrollBar(this, false));

    connect(MatLotabWidget, &OvBasalTablewidget::deleteItem, this, &CameraVirtualBackground::DeleteWidgetItem);
    connect(MatLotabWidget, &OvBasalTablewidget::clickedItem, this, &CameraVirtualBackground::effectDisplay);
    connect(btnAddMatting, &QPushButton::clicked, this, &CameraVirtualBackground::addEffectItem);
    connect(Matfontcolorbtn, &QPushButton::clicked, this, &CameraVirtualBackground::GetMatColor);
    connect(btnUseWay, &QPushButton::clicked, this, &CameraVirtualBackground::eShowVirbackUse);

    m_picker = new ScreenColourPicker(this);
    connect(m_picker, &ScreenColourPicker::picked, this, &CameraVirtualBackground::sampleScreenColour);
    // A cancelled pick undoes the cursor change made in GetMatColor() and leaves the key colour as
    // it was.
    connect(m_picker, &ScreenColourPicker::cancelled, this, [this] {
        emit eChangeCursorShape(false);
        unsetCursor();
    });
}

// ---- Restore, save and the value flow ----

void CameraVirtualBackground::restoreMatSettings(MatEffectSettings settings)
{
    m_engine->sendUsageEvent(7,
        QStringLiteral("%1,%2,%3").arg(settings.similarityvalue).arg(settings.blendvalue).arg(settings.reduceflowvalue));
    // Kept whole because the remembered background may be found only when the catalogue arrives;
    // until then saveMatSettings() writes its name and path from here.
    m_restored = settings;
    // The switch is set before the background is selected below, because applyBackground() starts
    // a video only while this box is checked.
    MatCheckBox->setChecked(settings.isMat);
    chkSimilarity->setChecked(settings.isCheckSimilarity);
    chkBlend->setChecked(settings.isCheckBlend);
    chkReduceFlow->setChecked(settings.isCheckReduceFlow);
    chkEdgeSmooth->setChecked(settings.isCheckEdgeSmooth);
    SimilaritySlider->setValue(settings.similarityvalue);
    BlendSlider->setValue(settings.blendvalue);
    ReduceFlowSlider->setValue(settings.reduceflowvalue);
    EdgeSmoothSlider->setValue(settings.edgesmoothvalue);
    selectBackgroundByPath(settings.path);
    // The background is still waited for only if it was not found and the catalogue has not been
    // read yet. With the catalogue loaded, a path that is not in the grid is given up.
    m_rememberedPending = !m_chosen && !settings.path.isEmpty() && !m_catalogueLoaded;
    QPalette palette = Matcolorlabel->palette();
    palette.setColor(QPalette::All, QPalette::Window, settings.matcolor);
    Matcolorlabel->setPalette(palette);

    m_values[Similarity] = float(settings.similarityvalue);
    m_values[Blend] = float(settings.blendvalue);
    m_values[ReduceFlow] = float(settings.reduceflowvalue);
    m_values[EdgeSmooth] = float(settings.edgesmoothvalue);
    m_checks[Similarity] = settings.isCheckSimilarity;
    m_checks[Blend] = settings.isCheckBlend;
    m_checks[ReduceFlow] = settings.isCheckReduceFlow;
    m_checks[EdgeSmooth] = settings.isCheckEdgeSmooth;
    m_matOn = settings.isMat;
    m_keyColour = settings.matcolor;

    m_engine->setColorValue(settings.matcolor);
    m_engine->setIsMat(settings.isMat);
    // All four parameters are sent, used or not. With matting on and a stored similarity of 400,
    // the engine gets 400 if the box is checked and 1 if it is not; with matting off it gets 1
    // either way.
    for (int i = Similarity; i <= EdgeSmooth; ++i)
        sendParameter(i, settings.isMat && m_checks[i]);

    for (int i = Similarity; i <= EdgeSmooth; ++i)
        parameterSlider(i)->setGrooveMode(m_checks[i]);

    // Connected last, so that setting the controls above neither checks a box nor asks for a save.
    // A second call would connect the same slots again and run them twice, so this method is for
    // one call per page.
    connect(SimilaritySlider, &QSlider::valueChanged, this, &CameraVirtualBackground::onSimilarityChanged);
    connect(BlendSlider, &QSlider::valueChanged, this, &CameraVirtualBackground::onBlendChanged);
    connect(ReduceFlowSlider, &QSlider::valueChanged, this, &CameraVirtualBackground::onReduceFlowChanged);
    connect(EdgeSmoothSlider, &QSlider::valueChanged, this, &CameraVirtualBackground::onEdgeSmoothChanged);
    // The five boxes share one slot, which finds out from sender() which of them was toggled.
    for (OVCheckBox* box : {MatCheckBox, chkSimilarity, chkBlend, chkReduceFlow, chkEdgeSmooth})
        connect(box, &QCheckBox::toggled, this, &CameraVirtualBackground::onCheckedState);
    // A drag writes the settings once, at its release.
    for (int i = Similarity; i <= EdgeSmooth; ++i) {
        connect(parameterSlider(i), &QSlider::sliderPressed, this, [this] { m_saver.beginDrag(); });
        connect(parameterSlider(i), &QSlider::sliderReleased, this, [this] { m_saver.endDrag(); });
    }
}

// The index is not checked and must be 0 to 3; the same holds for parameterBox().
OVSlider* CameraVirtualBackground::parameterSlider(int which) const
{
    OVSlider* const sliders[4] = {SimilaritySlider, BlendSlider, ReduceFlowSlider, EdgeSmoothSlider};
    return sliders[which];
}

OVCheckBox* CameraVirtualBackground::parameterBox(int which) const
{
    OVCheckBox* const boxes[4] = {chkSimilarity, chkBlend, chkReduceFlow, chkEdgeSmooth};
    return boxes[which];
}

// The stored value when `checked`, else 1, to the parameter's setter.
void CameraVirtualBackground::sendParameter(int which, bool checked)
{
    // m_values keeps the real value while 1 is sent, so the parameter comes back as it was when it
    // is switched on again.
    setEngineParameter(which, checked ? std::int32_t(m_values[which]) : 1);
}

// EdgeSmooth is the default branch, so a number outside the enum would end up there as well.
void CameraVirtualBackground::setEngineParameter(int which, std::int32_t value)
{
    switch (which) {
    case Similarity:
        m_engine->setSimilarityValue(value);
        break;
    case Blend:
        m_engine->setBlendValue(value);
        break;
    case ReduceFlow:
        m_engine->setReduceFlowValue(value);
        break;
    default:
        m_engine->setBroderSmoothValue(value);
        break;
    }
}

// Writes two files: the user's backgrounds, and the settings with the background in use. Without a
// store neither is written.
void CameraVirtualBackground::saveMatSettings()
{
    auto store = SettingConfig::instance().effectsConfig();
    if (!store)
        return;
    // The store writes into existing folders only; a new profile has none.
    QDir().mkpath(QFileInfo(EffectFilePaths::mattingEffectFile()).absolutePath());
    QDir().mkpath(QFileInfo(EffectFilePaths::localDataFile("usedBackground.xml")).absolutePath());
    // The grid holds the saved list from the start, with or without the
    // catalogue, so it is the whole list.
    EffectCatalogue local;
    local[EffectMat] = collectLocalEntries();
    store->writeMattingEffectXml(local);
    MatEffectSettings settings;
    // Three cases: an applied cell gives its own name and path, a remembered background still
    // waited for gives the stored ones, and otherwise both stay empty, so that no background is
    // applied at the next start.
    if (m_chosen) {
        settings.name = m_chosen->data(NameRole).toString();
        settings.path = m_chosen->data(PathRole).toString();
    } else if (m_rememberedPending) {
        // The remembered background could not be looked for yet.
        settings.name = m_restored.name;
        settings.path = m_restored.path;
    }
    settings.similarityvalue = std::int32_t(m_values[Similarity]);
    settings.blendvalue = std::int32_t(m_values[Blend]);
    settings.reduceflowvalue = std::int32_t(m_values[ReduceFlow]);
    settings.edgesmoothvalue = std::int32_t(m_values[EdgeSmooth]);
    settings.matcolor = m_keyColour;
    settings.isMat = m_matOn;
    settings.isCheckSimilarity = m_checks[Similarity];
    settings.isCheckBlend = m_checks[Blend];
    settings.isCheckReduceFlow = m_checks[ReduceFlow];
    settings.isCheckEdgeSmooth = m_checks[EdgeSmooth];
    store->writeUsedBackgroundXml(settings);
}

// Moving the slider of an unused parameter switches the parameter on. For example, with the
// similarity box off, a move to 250 checks the box, onCheckedState() reads 250 from the slider and
// sends it to the engine, and then the value is stored and SimilarityModiyEffect(250) goes out.
// With the box already on, the signal alone carries the value out of the page.
void CameraVirtualBackground::sliderMoved(int which, int value)
{
    if (!parameterSlider(which)->grooveMode() && !parameterBox(which)->isChecked())
        parameterBox(which)->setChecked(true);
    m_values[which] = float(value);
    m_saver.requestSave();
    switch (which) {
    case Similarity:
        emit SimilarityModiyEffect(value);
        break;
    case Blend:
        emit BlendModiyEffect(value);
        break;
    case ReduceFlow:
        emit ReduceFlowModiyEffect(value);
        break;
    default:
        emit eEdgeSmoothEffect(value);
        break;
    }
}

// This slot and the three after it only add the parameter's number to the slider's value.
void CameraVirtualBackground::onSimilarityChanged(int value)
{
    sliderMoved(Similarity, value);
}

void CameraVirtualBackground::onBlendChanged(int value)
{
    sliderMoved(Blend, value);
}

void CameraVirtualBackground::onReduceFlowChanged(int value)
{
    sliderMoved(ReduceFlow, value);
}

void CameraVirtualBackground::onEdgeSmoothChanged(int value)
{
    sliderMoved(EdgeSmooth, value);
}

// Depends on sender(), so it works only when a box's signal calls it; called directly it finds no
// match and returns without doing anything.
void CameraVirtualBackground::onCheckedState(bool checked)
{
    QObject* from = sender();
    for (int i = Similarity; i <= EdgeSmooth; ++i) {
        if (from != parameterBox(i))
            continue;
        m_checks[i] = checked;
        // Takes the value from the slider and not from m_values, because sliderMoved() checks the
        // box before it stores the new value.
        setEngineParameter(i, checked ? parameterSlider(i)->value() : 1);
        parameterSlider(i)->setGrooveMode(checked);
        m_saver.requestSave();
        return;
    }
    if (from != MatCheckBox)
        return;
    m_matOn = checked;
    m_saver.requestSave();
    m_engine->setIsMat(checked);
    // The boxes keep their state while matting is off, so turning it on again restores these
    // parameters: a blend of 300 with its box checked goes out as 1 at switching off and as 300 at
    // switching on.
    for (int i = Similarity; i <= ReduceFlow; ++i)
        sendParameter(i, checked && m_checks[i]);
    // Pictures need nothing more. A video is started or stopped with the switch, but only while
    // the camera is capturing.
    if (!m_chosen || !isVideo(m_chosen) || !m_engine->cameraCapturing())
        return;
    const QString path = m_chosen->data(PathRole).toString();
    if (checked) {
        if (BackgroundPlayer* player = m_engine->backgroundPlayer())
            player->play(path);
        emit eShowPlayTools(true, path);
    } else {
        if (BackgroundPlayer* player = m_engine->backgroundPlayer())
            player->stop();
        emit eShowPlayTools(false, QString());
    }
}

// ---- Colour pick ----

void CameraVirtualBackground::GetMatColor()
{
    // The pick ends later, in sampleScreenColour() or in the cancelled handler, and both must take
    // back the two cursor changes made here.
    emit eChangeCursorShape(true);
    // The point that counts in the cursor is at the left edge of the picture, 20 pixels below its
    // top.
    const QCursor straw(m_straw, 0, 20);
    setCursor(straw);
    m_picker->start(straw);
}

// Ends a successful pick: the cursor goes back to normal and the colour goes to the swatch, the
// saved state and the engine.
void CameraVirtualBackground::sampleScreenColour(const QColor& colour)
{
    emit eChangeCursorShape(false);
    unsetCursor();
    QPalette palette = Matcolorlabel->palette();
    palette.setColor(QPalette::All, QPalette::Window, colour);
    Matcolorlabel->setPalette(palette);
    m_keyColour = colour;
    m_engine->setColorValue(colour);
    m_saver.requestSave();
}

// ---- The grid ----

QTableWidgetItem* CameraVirtualBackground::cellAt(int index) const
{
    // Places are numbered row by row. If the grid had four columns, place 9 would be row 2, column
    // 1. An empty place gives null.
    return MatLotabWidget->item(index / kColumns, index % kColumns);
}

// Stops at the first empty place, so the result is the number of cells only while the grid has no
// gaps. Whatever adds, moves or removes cells must keep them together from place 0, because the
// result also serves as the next free place.
int CameraVirtualBackground::filledCount() const
{
    const int places = MatLotabWidget->rowCount() * kColumns;
    int count = 0;
    while (count < places && cellAt(count))
        ++count;
    return count;
}

// Reducing the row count deletes the cells in the rows cut off, so callers first move the cells
// they want to keep. The content height is set before the scrolling, since the bar's maximum
// depends on it; the view ends at the bottom, where new cells are added.
void CameraVirtualBackground::setGridRows(int rows)
{
    MatLotabWidget->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        MatLotabWidget->setRowHeight(r, kRowHeight);
    MatLotabWidget->setFixedHeight(rows * kRowHeight);
    layoutContent();
    MatscrollArea->verticalScrollBar()->setValue(MatscrollArea->verticalScrollBar()->maximum());
}

// Rows that hold cells, rounded up: nine cells in four columns would give (9 + 3) / 4 = 3. An
// empty grid gives 0, although the table itself keeps at least one row.
int CameraVirtualBackground::cellRows() const
{
    return (filledCount() + kColumns - 1) / kColumns;
}

// Makes the content tall enough for the table and, while there is a catalogue status, for the
// status below the cells. It has to run after a change to the rows, the cells or the status
// widgets, because nothing else places them.
void CameraVirtualBackground::layoutContent()
{
    int height = MatLotabWidget->rowCount() * kRowHeight;
    if (m_loadingLabel) {
        // The status follows the cells, so it never lies over one.
        // The picture in the middle of a row's room, the refresh button
        // right of it.
        const int top = cellRows() * kRowHeight;
        m_loadingLabel->setGeometry(16, top, kColumns * kColumnWidth, kStatusHeight);
        if (m_refreshButton)
            m_refreshButton->move(16 + kColumns * kColumnWidth / 2 + 75, top + (kStatusHeight - m_refreshButton->height()) / 2);
        height = std::max(height, top + kStatusHeight);
        if (m_failureText) {
            m_failureText->setGeometry(16, top + kStatusHeight, kColumns * kColumnWidth, kFailureTextHeight);
            // isHidden() tells whether the text itself was hidden. isVisible() would also be false
            // while the page is not on screen, and the text would then get no room.
            if (!m_failureText->isHidden())
                height = std::max(height, top + kStatusHeight + kFailureTextHeight);
        }
    }
    MatscrollAreaWidget->setFixedHeight(height);
}

// Accepts null and answers false, so callers can pass an empty place.
bool CameraVirtualBackground::isVideo(const QTableWidgetItem* cell) const
{
    return cell && cell->data(VideoRole).toBool();
}

// There is no stored state for a failure: the refresh button being shown is the sign. Hiding it in
// onRefreshDownload() therefore turns the answer back to Loading.
CameraVirtualBackground::CatalogueState CameraVirtualBackground::catalogueState() const
{
    if (m_catalogueLoaded)
        return CatalogueState::Loaded;
    if (m_refreshButton && !m_refreshButton->isHidden())
        return CatalogueState::Failed;
    return CatalogueState::Loading;
}

// The user's own backgrounds are there with or without the catalogue; a
// missing catalogue only adds the loading status after them.
void CameraVirtualBackground::loadBackgrounds()
{
    // The user's cells go in first even when the catalogue is there; takeInCatalogue() then moves
    // them behind its own.
    addLocalBackgrounds();
    if (QFile::exists(EffectFilePaths::sysEffectFile())) {
        takeInCatalogue();
        return;
    }
    showLoadingStatus();
    // The new status label has no place until this call gives it one.
    layoutContent();
}

void CameraVirtualBackground::addLocalBackgrounds()
{
    auto store = SettingConfig::instance().effectsConfig();
    if (!store)
        return;
    EffectCatalogue local;
    store->readMattingEffectXml(local);
    // Marked as not from the system, which is what lets these cells be deleted and saved again.
    addCatalogueItems(local, EffectMat, false);
}

// Serves the first wait and each retry. The label is kept over a failure, but
// effectPackageLoaded() deletes the animation, so that is made anew and replaces the no-network
// picture.
void CameraVirtualBackground::showLoadingStatus()
{
    if (!m_loadingLabel) {
        // Below the cells, in the scrolled content; clicks go through it.
        m_loadingLabel = new QLabel(MatscrollAreaWidget);
        m_loadingLabel->setObjectName(QStringLiteral("catalogueStatus"));
        m_loadingLabel->setAlignment(Qt::AlignCenter);
        m_loadingLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!m_loadingMovie) {
        m_loadingMovie = new QMovie(MediaPictures::byLanguage("voice_loading.gif"), QByteArray(), this);
        // The animation is drawn for a whole page; here it stands as tall as
        // the no-network picture that may follow it.
        m_loadingMovie->setScaledSize(QSize(125, 90));
    }
    m_loadingLabel->setMovie(m_loadingMovie);
    m_loadingMovie->start();
    m_loadingLabel->show();
}

// Puts the catalogue's cells first and the user's after them. The user's
// cells move as they are (the chosen one stays chosen); the cells of an
// earlier catalogue make room for the new one.
void CameraVirtualBackground::takeInCatalogue()
{
    auto store = SettingConfig::instance().effectsConfig();
    if (!store)
        return;
    // takeItem() hands the cells over to this list, so they survive the row changes below until
    // they are put back.
    QList<QTableWidgetItem*> own;
    QString chosenSystemPath;
    // Counted once before the loop: as soon as place 0 is emptied, filledCount() would answer 0.
    const int filled = filledCount();
    for (int i = 0; i < filled; ++i) {
        QTableWidgetItem* cell = MatLotabWidget->takeItem(i / kColumns, i % kColumns);
        if (!cell->data(SystemRole).toBool()) {
            own << cell;
            continue;
        }
        // The pointer is cleared before the cell is deleted, and the path is kept to find the same
        // background in the new catalogue.
        if (cell == m_chosen) {
            chosenSystemPath = cell->data(PathRole).toString();
            m_chosen = nullptr;
        }
        delete cell;
    }
    m_catalogue.clear();
    store->readSysEffectXml(m_catalogue);
    addCatalogueItems(m_catalogue, EffectMat, true);
    // Counted from the grid and not from the catalogue, since entries whose file or preview
    // picture is missing get no cell.
    int index = filledCount();
    const int total = index + int(own.size());
    setGridRows(std::max(1, (total + kColumns - 1) / kColumns));
    for (QTableWidgetItem* cell : own) {
        MatLotabWidget->setItem(index / kColumns, index % kColumns, cell);
        ++index;
    }
    m_catalogueLoaded = true;

    if (!chosenSystemPath.isEmpty()) {
        // The applied background came from the earlier catalogue: its cell
        // in the new one takes the mark, or the background goes.
        for (int i = 0; i < index; ++i) {
            QTableWidgetItem* cell = cellAt(i);
            if (cell->data(PathRole).toString() == chosenSystemPath) {
                m_chosen = cell;
                cell->setData(AppliedRole, true);
                break;
            }
        }
        if (!m_chosen)
            emit eDeleteEffect(EffectMat);
    }
    // The search is made once more now that the catalogue's cells exist. The flag is dropped
    // whether or not the background is found, so a later save does not write the old path again.
    if (m_rememberedPending) {
        m_rememberedPending = false;
        selectBackgroundByPath(m_restored.path);
    }
    layoutContent();
    MatLotabWidget->viewport()->update();
}

// Adds after the cells already there. Rows are made for the whole list beforehand: with five
// cells, four entries and four columns, nine places need three rows. An entry without a usable
// file is skipped and the index does not move, so no gap arises, though places at the end may stay
// empty.
void CameraVirtualBackground::addCatalogueItems(const EffectCatalogue& catalogue, int type, bool system)
{
    const int filled = filledCount();
    const auto list = catalogue.find(type);
    if (list == catalogue.end() || list->second.empty()) {
        if (filled == 0)
            setGridRows(1);
        return;
    }
    const int total = filled + int(list->second.size());
    setGridRows(std::max(1, (total + kColumns - 1) / kColumns));
    int index = filled;
    for (const EffectCatalogueEntry& entry : list->second) {
        QTableWidgetItem* cell = makeBackgroundItem(entry, type, system);
        if (!cell)
            continue;
        MatLotabWidget->setItem(index / kColumns, index % kColumns, cell);
        ++index;
    }
}

// Returns null when the file is missing or has no preview picture that can be read. Otherwise the
// new cell belongs to the caller until it is set into the table.
QTableWidgetItem* CameraVirtualBackground::makeBackgroundItem(const EffectCatalogueEntry& entry, int type,
                                                              bool system) const
{
    const QFileInfo file(entry.path);
    if (!file.exists())
        return nullptr;
    const QString suffix = file.suffix().toLower();
    const bool video = m_videoSuffixes.contains(suffix);
    QString iconPath = entry.path;
    // A video shows a still kept beside it under the same name, cut at the last dot: "sea.day.mp4"
    // uses "sea.day.png".
    if (video)
        iconPath = entry.path.left(entry.path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".png");
    const QPixmap icon(iconPath);
    if (icon.isNull())
        return nullptr;
    auto* cell = new QTableWidgetItem;
    const bool english = SettingConfig::instance().language() != 0;
    // Only catalogue entries have their English name shown; the user's own names stay as they are
    // in any language.
    cell->setData(NameRole, system && english ? entry.englishname : entry.name);
    cell->setData(PathRole, entry.path);
    cell->setData(ShowTypeRole, entry.ShowType);
    cell->setData(ColourRole, entry.ColorTransparent);
    cell->setData(AppliedRole, false);
    cell->setData(TypeRole, type);
    cell->setData(SystemRole, system);
    cell->setData(DownloadedRole, true);
    cell->setData(VideoRole, video);
    // The kinds are 3 for a video, 2 for a GIF and 1 for other pictures, as addFiles() sets them
    // too.
    cell->setData(KindRole, video ? 3 : suffix == QLatin1String("gif") ? 2 : 1);
    cell->setIcon(QIcon(icon));
    return cell;
}

// Takes the outcome of the package download. Success removes the status and rebuilds the grid;
// failure keeps the cells and offers a retry. The animation is finished in both cases.
void CameraVirtualBackground::effectPackageLoaded(bool ok)
{
    delete m_loadingMovie;
    m_loadingMovie = nullptr;
    if (ok) {
        delete m_loadingLabel;
        // The pointers are cleared along with the widgets because layoutContent() and
        // catalogueState() test them.
        m_loadingLabel = nullptr;
        delete m_refreshButton;
        m_refreshButton = nullptr;
        delete m_failureText;
        m_failureText = nullptr;
        // A catalogue already shown is replaced by the one just unpacked.
        takeInCatalogue();
        return;
    }
    // There is no label if the catalogue was present from the start; the failure then shows the
    // refresh button without picture or words.
    if (m_loadingLabel)
        m_loadingLabel->setPixmap(QPixmap(MediaPictures::byLanguage("no_network_small.png")));
    if (!m_refreshButton) {
        m_refreshButton = new OVButton(MatscrollAreaWidget);
        m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
        m_refreshButton->resize(60, 24);
        m_refreshButton->setCursor(Qt::PointingHandCursor);
        m_refreshButton->setButtonType(1);
        if (m_loadingLabel)
            m_refreshButton->setPicture(MediaPictures::byLanguage("refresh_network_small.png"));
        connect(m_refreshButton, &QPushButton::clicked, this, &CameraVirtualBackground::onRefreshDownload);
    }
    // The words stand under the no-network picture, and say why it is there.
    if (m_loadingLabel && !m_failureText) {
        m_failureText = new EmptyPageNotice(MatscrollAreaWidget);
        m_failureText->setReason(tr("The backgrounds could not be downloaded from the effect server."));
    } else if (m_failureText) {
        // Only a retry asks again once the words are there.
        m_failureText->failedAgain();
    }
    // Shown before layoutContent(), which leaves room for the text only if it is not hidden.
    if (m_failureText)
        m_failureText->show();
    layoutContent();
    m_refreshButton->show();
    m_refreshButton->raise();
    // Comes after the layout, as the widget has to be at its final place to be scrolled to.
    MatscrollArea->ensureWidgetVisible(m_failureText ? static_cast<QWidget*>(m_failureText) : m_refreshButton, 0, 0);
}

// Puts the status back to loading and asks for the package again; the answer arrives in
// effectPackageLoaded().
void CameraVirtualBackground::onRefreshDownload()
{
    OV_LOG(ov::logger::kNotice, kLogSource, __LINE__, "Fantasy tab: Refresh asks the effect server again");
    if (m_refreshButton)
        m_refreshButton->hide();
    if (m_failureText)
        m_failureText->hide();
    if (m_loadingLabel)
        showLoadingStatus();
    emit eRefreshDownloadEffect();
}

// Compares with every cell, catalogue or own, and with case. Names have to differ because a
// video's still is stored as the name plus ".png" and onThumbnailReady() finds the video's cell by
// its name. Empty names never clash.
bool CameraVirtualBackground::nameTaken(const QString& name) const
{
    for (int r = 0; r < MatLotabWidget->rowCount(); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const QTableWidgetItem* cell = MatLotabWidget->item(r, c);
            if (!cell)
                continue;
            const QString taken = cell->data(NameRole).toString();
            if (!taken.isEmpty() && taken == name)
                return true;
        }
    }
    return false;
}

void CameraVirtualBackground::showSameNameTip(const QString& name)
{
    // Named after what already carries the name: a video or a picture.
    bool video = false;
    for (int r = 0; r < MatLotabWidget->rowCount(); ++r)
        for (int c = 0; c < kColumns; ++c)
            if (const QTableWidgetItem* cell = MatLotabWidget->item(r, c);
                cell && cell->data(NameRole).toString() == name)
                video = isVideo(cell);
    MediaTips::tell(this, m_sameNameTip, video ? tr("exist same name video") : tr("exist same name picture"),
        tr("please add after rename"));
    m_sameNameTip->setObjectName(QStringLiteral("sameNameTip"));
}

void CameraVirtualBackground::addEffectItem()
{
    // A click that comes while the right button is held opens no dialog. A cancelled dialog gives
    // an empty list, which adds nothing.
    if (QApplication::mouseButtons() & Qt::RightButton)
        return;
    const QStringList files = FileDialog::openFileNames(this, tr("add effects"),
        SettingConfig::instance().effectOpenPath(),
        tr("Effects files(*.bmp *.jpg *.gif *.jpeg *.png *.avi *.mp4 *.mov *.wmv *.rmvb *.mkv *.flv)"));
    addFiles(files);
}

// Copies the chosen files into the local folder and gives each a cell after the existing ones. A
// file whose name is taken gets a tip and is passed over, and the rest go on. However many files
// are added, one save is asked for at the end.
void CameraVirtualBackground::addFiles(const QStringList& files)
{
    int index = filledCount(); // the next free place
    bool added = false;
    const QString startFolder = SettingConfig::instance().effectOpenPath();
    const QString folder = localFolder();
    for (const QString& chosen : files) {
        const QString path = QDir::toNativeSeparators(chosen);
        const QString chosenFolder = QFileInfo(path).absolutePath();
        // The folder last chosen from becomes the one the dialog opens in next time.
        if (chosenFolder != startFolder)
            SettingConfig::instance().m_effectOpenPath = chosenFolder;
        const QFileInfo file(path);
        const QString baseName = file.baseName();
        if (nameTaken(baseName)) {
            showSameNameTip(baseName);
            continue;
        }
        const QString suffix = file.completeSuffix().toLower();
        const bool video = m_videoSuffixes.contains(suffix);
        int kind = 1;
        QPixmap picture;
        if (video) {
            kind = 3;
            picture = QPixmap(QLatin1String(kPictureFolder) + QStringLiteral("neweffectdownload.png"));
        } else {
            kind = file.suffix().toLower() == QLatin1String("gif") ? 2 : 1;
            picture = QPixmap(path);
        }
        if (picture.isNull())
            break;
        QDir().mkpath(folder);
        // The cell refers to the copy, so the background does not depend on the user's original
        // staying where it is.
        const QString copy = folder + QLatin1Char('/') + file.fileName();
        QFile::copy(path, copy);
        if (video) {
            if (BackgroundPlayer* player = m_engine->backgroundPlayer())
                player->requestThumbnail(path);
        }

        // Grows the table when the next place lies past its end: with four columns and two full
        // rows, index 8 asks for 8 / 4 + 1 = 3 rows.
        if (index >= MatLotabWidget->rowCount() * kColumns)
            setGridRows(index / kColumns + 1);
        auto* cell = new QTableWidgetItem;
        cell->setData(KindRole, kind);
        cell->setData(NameRole, baseName);
        cell->setData(PathRole, copy);
        cell->setData(AppliedRole, false);
        cell->setData(TypeRole, int(EffectMat));
        cell->setData(SystemRole, false);
        cell->setData(VideoRole, video);
        cell->setData(DownloadedRole, true);
        cell->setIcon(QIcon(picture));
        MatLotabWidget->setItem(index / kColumns, index % kColumns, cell);
        ++index;
        if (video)
            MediaThumbnails::store(picture.toImage(), folder + QLatin1Char('/') + baseName + QStringLiteral(".png"));
        added = true;
    }
    layoutContent();
    MatLotabWidget->viewport()->update();
    if (added)
        m_saver.requestSave();
}

// The path is that of the user's original while the cell holds the copy, so the two are matched by
// base name. If the cell was deleted in the meantime, no picture is stored.
void CameraVirtualBackground::onThumbnailReady(const QString& path, const QImage& picture)
{
    const QString baseName = QFileInfo(path).baseName();
    const QString folder = localFolder();
    QDir().mkpath(folder);
    const QString thumbnailPath = folder + QLatin1Char('/') + baseName + QStringLiteral(".png");
    const QImage thumbnail = ThumbnailFit::make(picture);
    const int filled = filledCount();
    for (int i = 0; i < filled; ++i) {
        QTableWidgetItem* cell = cellAt(i);
        if (!isVideo(cell) || cell->data(NameRole).toString() != baseName)
            continue;
        MediaThumbnails::store(thumbnail, thumbnailPath);
        cell->setIcon(QIcon(QPixmap::fromImage(thumbnail)));
        return;
    }
}

// Removes one of the user's backgrounds together with its copied file, and with its still if it is
// a video. Cells of the catalogue, and items not in this table, are refused.
void CameraVirtualBackground::DeleteWidgetItem(QTableWidgetItem* cell)
{
    if (!cell || cell->tableWidget() != MatLotabWidget || cell->data(SystemRole).toBool())
        return;
    // Only the applied background's removal changes the picture.
    const bool applied = cell == m_chosen;
    const bool video = isVideo(cell);
    // Read now, because the cell is deleted before the file is removed.
    const QString path = cell->data(PathRole).toString();
    if (applied)
        m_chosen = nullptr;
    if (video)
        QFile::remove(path.left(path.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".png"));
    // Playback ends before the file is removed below, so the player is not left reading it.
    if (applied && video) {
        emit eShowPlayTools(false, QString());
        if (BackgroundPlayer* player = m_engine->backgroundPlayer())
            player->stop();
    }

    const int places = MatLotabWidget->rowCount() * kColumns;
    int at = MatLotabWidget->row(cell) * kColumns + MatLotabWidget->column(cell);
    delete MatLotabWidget->takeItem(at / kColumns, at % kColumns);
    QFile::remove(path);
    // Closes the gap by moving the later cells back one place: with five cells, deleting place 2
    // moves 3 to 2 and 4 to 3. The first empty place ends the run. Without this, filledCount()
    // would stop at the gap and miss the cells after it.
    for (int next = at + 1; next < places; ++next) {
        QTableWidgetItem* moving = MatLotabWidget->takeItem(next / kColumns, next % kColumns);
        if (!moving)
            break;
        MatLotabWidget->setItem((next - 1) / kColumns, (next - 1) % kColumns, moving);
    }
    // The shift has left any surplus row empty, so cutting it deletes no cell. Nine cells in four
    // columns use three rows; after one is deleted, eight need two.
    const int filled = filledCount();
    const int rows = std::max(1, (filled + kColumns - 1) / kColumns);
    if (rows != MatLotabWidget->rowCount())
        setGridRows(rows);
    MatLotabWidget->setCurrentItem(nullptr);
    layoutContent();
    MatLotabWidget->viewport()->update();
    if (applied)
        emit eDeleteEffect(EffectMat);
    m_saver.requestSave();
}

// A click works as a switch: on the applied background it takes it away, on another one it applies
// that instead. Clicks made with the right button held are ignored.
void CameraVirtualBackground::effectDisplay(QTableWidgetItem* cell)
{
    if (!cell || (QApplication::mouseButtons() & Qt::RightButton))
        return;
    // The user's choice replaces the one remembered from the last run.
    m_rememberedPending = false;
    if (cell->data(AppliedRole).toBool()) {
        cell->setData(AppliedRole, false);
        m_chosen = nullptr;
        emit eDeleteEffect(EffectMat);
        if (isVideo(cell)) {
            if (BackgroundPlayer* player = m_engine->backgroundPlayer())
                player->stop();
            // The play tools are shown for a video only while matting is on, so there is nothing
            // to take away otherwise.
            if (MatCheckBox->isChecked())
                emit eShowPlayTools(false, QString());
        }
    } else {
        applyBackground(cell->data(NameRole).toString(), cell->data(PathRole).toString(), 0,
            cell->data(ColourRole).value<QColor>(), cell);
    }
    m_saver.requestSave();
}

// The old background is taken down completely before the new one is announced, so listeners get
// eDeleteEffect before eAddEffectInfo and can hold one background at a time. The cell must not be
// null, because its role is set here.
void CameraVirtualBackground::applyBackground(const QString& name, const QString& path, int showType,
                                              const QColor& colour, QTableWidgetItem* cell)
{
    if (m_chosen) {
        m_chosen->setData(AppliedRole, false);
        emit eDeleteEffect(EffectMat);
        if (MatCheckBox->isChecked() && isVideo(m_chosen)) {
            if (BackgroundPlayer* player = m_engine->backgroundPlayer())
                player->stop();
            emit eShowPlayTools(false, QString());
        }
    }
    EffectMan effect;
    effect.name = name;
    effect.realname = name;
    effect.type = EffectMat;
    effect.showtype = showType;
    effect.transparentColor = colour;
    effect.path = path;
    effect.cell = cell;
    effect.EffectId = effectIdOf(EffectMat, name);
    effect.videoBackground = isVideo(cell);
    emit eAddEffectInfo(effect);
    m_chosen = cell;
    cell->setData(AppliedRole, true);
    // With the camera or matting off the video is chosen but not started; onCheckedState() or
    // resumeBackgroundVideo() can start it later.
    if (isVideo(cell) && m_engine->cameraCapturing() && MatCheckBox->isChecked()) {
        if (BackgroundPlayer* player = m_engine->backgroundPlayer())
            player->play(path);
        emit eShowPlayTools(true, path);
    }
}

// Searches the system catalogue by name; 0 means that no entry was found.
int CameraVirtualBackground::effectIdOf(int type, const QString& name) const
{
    const auto list = m_catalogue.find(type);
    if (list == m_catalogue.end())
        return 0;
    for (const EffectCatalogueEntry& entry : list->second) {
        if (entry.name == name)
            return entry.EffectId;
    }
    return 0;
}

// The paths must be equal character for character, separators included. Without a match nothing
// changes, and the caller can tell by m_chosen.
void CameraVirtualBackground::selectBackgroundByPath(const QString& path)
{
    for (int r = 0; r < MatLotabWidget->rowCount(); ++r) {
        for (int c = 0; c < kColumns; ++c) {
            QTableWidgetItem* cell = MatLotabWidget->item(r, c);
            if (!cell)
                continue;
            const QString cellPath = cell->data(PathRole).toString();
            if (!cellPath.isEmpty() && cellPath == path) {
                applyBackground(cell->data(NameRole).toString(), cellPath, 0, cell->data(ColourRole).value<QColor>(),
                    cell);
                return;
            }
        }
    }
}

std::list<EffectCatalogueEntry> CameraVirtualBackground::collectLocalEntries() const
{
    std::list<EffectCatalogueEntry> entries;
    const int filled = filledCount();
    for (int i = 0; i < filled; ++i) {
        const QTableWidgetItem* cell = cellAt(i);
        if (cell->data(SystemRole).toBool())
            continue;
        EffectCatalogueEntry entry;
        entry.name = cell->data(NameRole).toString();
        const QString path = cell->data(PathRole).toString();
        // Only the file name is stored: ".../mat/sea.jpg" becomes "sea.jpg". A path without a
        // slash is kept whole, since lastIndexOf() gives -1 and the cut then starts at 0.
        entry.path = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        // Cells made by addFiles() have neither a show type nor a colour, so the first becomes 0
        // and the second keeps the entry's default.
        entry.ShowType = cell->data(ShowTypeRole).isValid() ? cell->data(ShowTypeRole).toInt() : 0;
        if (cell->data(ColourRole).isValid())
            entry.ColorTransparent = cell->data(ColourRole).value<QColor>();
        entries.push_back(entry);
    }
    return entries;
}

// ---- The background player ----

void CameraVirtualBackground::onPlayFileEvent(int event, const QString& path, const QImage& picture)
{
    // No modal box runs in here, and a nested event is dropped rather than
    // waited for: waiting on the GUI thread would never end.
    if (m_inPlayerEvent)
        return;
    m_inPlayerEvent = true;
    // A video that has ended is started again, which loops it for as long as a video is chosen.
    if (event == BackgroundPlayer::EndOfMedia) {
        if (m_chosen && isVideo(m_chosen)) {
            if (BackgroundPlayer* player = m_engine->backgroundPlayer())
                player->play(m_chosen->data(PathRole).toString());
        }
    } else if (event == BackgroundPlayer::ThumbnailReady) {
        onThumbnailReady(path, picture);
    }
    m_inPlayerEvent = false;
}

// Acts on a video alone; a picture stays applied. The cell's mark goes together with m_chosen,
// because effectDisplay() goes by the mark and would otherwise treat the next click as a removal.
void CameraVirtualBackground::stopBackgroundVideo()
{
    BackgroundPlayer* player = m_engine->backgroundPlayer();
    if (!player || !m_chosen || !isVideo(m_chosen))
        return;
    m_chosen->setData(AppliedRole, false);
    m_chosen = nullptr;
    player->stop();
    m_engine->setMatEffectSource(-1);
}

// Needs a player, a chosen video and matting switched on. The video is started only from the
// stopped state, so one in any other state is not sent back to its beginning; the engine's source
// and the play tools are set in either case.
void CameraVirtualBackground::resumeBackgroundVideo()
{
    BackgroundPlayer* player = m_engine->backgroundPlayer();
    if (!player || !m_chosen || !isVideo(m_chosen) || !MatCheckBox->isChecked())
        return;
    const QString path = m_chosen->data(PathRole).toString();
    if (player->playState() == BackgroundPlayer::Stopped)
        player->play(path);
    m_engine->setMatEffectSource(1);
    emit eShowPlayTools(true, path);
}
