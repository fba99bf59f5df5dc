/*
 * Runs the main window: it builds the widgets in code, picks what the preview shows and turns
 * engine events into tips, button states and panel calls. Changes of source go through
 * switchSource, whose helpers start or adopt the new source, stop those that cannot run beside it,
 * and leave finishSwitch to record the mode in m_sourceMode. Engine objects belong to
 * HalvaneInterface and are looked up at each use, since they may be null. Engine callbacks are
 * posted to the GUI thread and find the screen through a QPointer. The constructor order matters:
 * widgets come before their wiring, and both timers before the first switch.
 */
#include "ui/mainscreen/CameraMainUI.h"

#include "app/qtpost/qt_post.h"
#include "app/settings/CameraChoice.h"
#include "app/settings/SettingConfig.h"
#include "app/settings/StaleTempFiles.h"
#include "app/shell/HalvaneInterface.h"
#include "src/recorder/Record.h"
#include "app/shell/OvelaCameraApp.h"
#include "platform/tracewell/Logger.h"
#include "src/audio/KalaOK.h"
#include "src/base/CallbackImg.h"
#include "src/capture/RealCamera.h"
#include "src/media/PlayFileControl.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/screencap/PictureSource.h"
#include "ui/effects/store/UsedEffectFile.h"
#include "ui/effects/store/effects_config.h"
#include "ui/livesound/specialeffects.h"
#include "ui/mainscreen/CameraPopupWidget.h"
#include "ui/mainscreen/InstructionWidget.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/mainscreen/core/LeftoverRecordings.h"
#include "ui/mainscreen/PlayBarText.h"
#include "ui/mainscreen/PlayCameraFullSreen.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "ui/mainscreen/core/ClockTexts.h"
#include "ui/mainscreen/core/MicrophoneState.h"
#include "ui/setup/CameraMusicTrack.h"
#include "widgets/ChannelMicroSlider.h"
#include "widgets/OVButton.h"
#include "widgets/OVSlider.h"
#include "widgets/OVToolTips.h"
#include "widgets/OvTimerLabel.h"
#include "widgets/OvVolumeSlider.h"
#include "widgets/TitleBar.h"
#include "widgets/ToolButtonSlider.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <ctime>

namespace {

constexpr int kProgressTickMs = 1000;
// How often the running camera's graph is asked whether its stream ended,
// and a camera that went away whether it is back.
constexpr int kCameraWatchMs = 500;

// Usage event types.
constexpr int kUsageAppUsed = 2;
constexpr int kUsageStartRecordScreen = 8;
constexpr int kUsageResolution = 12;
// The recording file's failures, which the recorder passes on from its file
// writer.
constexpr int kFileFinished = 101;
constexpr int kFileOpenFailed = 102;
constexpr int kFileWriteFailed = 103;
constexpr int kFileDiskFull = 104;
constexpr int kFileRemoved = 105;
constexpr int kFolderNotWritable = 106;

// Pipeline data types.
constexpr int kDataCamera = 0;
constexpr int kDataMediaFile = 1;
constexpr int kDataScreenCapture = 2;
constexpr int kDataPictures = 3;

const char* const kWhiteText = "color: rgb(255, 255, 255);\nbackground-color: transparent;";

// A default QRect() is not valid, so buttons that a layout places pass one and keep the layout's
// geometry. The object name is also the key by which button() finds the button later.
OVButton* makeButton(QWidget* parent, const char* name, const QRect& geometry, bool checkable)
{
    auto* button = new OVButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    if (geometry.isValid())
        button->setGeometry(geometry);
    button->setCheckable(checkable);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* makeWhiteLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QString::fromLatin1(kWhiteText));
    // Shows names of files the user plays: whatever they hold is text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Hands an engine callback to the GUI thread; the handler runs only while the
// screen still exists.
template <class Handler> void postToScreen(const QPointer<CameraMainUI>& screen, Handler handler)
{
    // The pointer is tested when the posted call runs, not when it is queued. A screen deleted in
    // between leaves the QPointer null and the event is dropped, so handlers may use the screen
    // without a test of their own.
    qt_post::instance().post([screen, handler]() {
        if (screen)
            handler(screen.data());
    });
}

} // namespace

CameraMainUI::CameraMainUI(QWidget* parent)
    : CamerBasalWidget(parent)
{
    m_usage = [](int type, const QString& text) {
        if (auto* app = qobject_cast<OvelaCameraApp*>(qApp))
            app->sendUsageEvent(type, text);
    };

    buildForm();
    m_horizontalSlider->hide();
    // QRect built from two corner points includes both corners, so this is width() - 1 by height()
    // - 1 pixels, moved down by 32. A window of 900 by 600 gives y from 32 to 630, which is 599
    // rows.
    m_clientRect = QRect(QPoint(0, 32), QPoint(width() - 2, height() + 30));
    m_captionMode = true;
    setFocusPolicy(Qt::ClickFocus);
    setWindowTitle(tr("Vantiro"));

    applyStoredFrameRate();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // Recordings a kill left with nothing playable in them go before any
    // list could show them.
    for (const QString& gone : LeftoverRecordings::removeIn(SettingConfig::instance().videoSavePath()))
        OV_LOG(ov::logger::kNotice, "ui\\CameraMainUI", __LINE__,
            "removed a recording that holds nothing playable: " << gone.toStdString());

    m_eyedropperCursor = QPixmap(QStringLiteral(":/Resources/submainui_image/straw.png"));
    // Our default picture is stored upright; frames are bottom-up, so the
    // copy handed to the preview as a frame is kept bottom-up too.
    m_defaultImage = QImage(QStringLiteral(":/Resources/mainui_image/video_default.png")).mirrored(false, true);

    styleButtons();
    m_pipTools->hide();

    if (auto* app = qobject_cast<OvelaCameraApp*>(qApp)) {
        connect(app, &OvelaCameraApp::showMainWindow, this, &CameraMainUI::showSwitch);
        connect(app, &OvelaCameraApp::minimizeApp, this, &CameraMainUI::minimizeSwitch);
        connect(app, &OvelaCameraApp::eShowWindows, this, &CameraMainUI::onPopMainWidget);
    }
    if (titleBar) {
        if (titleBar->onlineServeButton())
            titleBar->onlineServeButton()->setText(tr("Advisory"));
        titleBar->move(titleBar->x(), titleBar->y() + 6);
        connect(titleBar, &TitleBar::eSetingClicked, this, &CameraMainUI::onTitleSettingClicked);
    }

    m_panelArea = new QWidget(this);
    m_panelArea->setObjectName(QStringLiteral("panelArea"));
    m_panelArea->setGeometry(646, 50, width() - 646 - 6, height() - 50 - 6);
    auto* panelLayout = new QVBoxLayout(m_panelArea);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelArea->show();

    m_popupWindow = new CameraPopupWidget(nullptr, this);
    wirePlayTools();
    wireControls();
    registerSetupHost();
    applyButtonPictures(false);
    setBottomBarLayout(true);
    applyPlayBarPictures();
    showBottomBar(false, false);

    registerPipelineCallbacks();
    m_recordTimer = new QTimer(this);
    connect(m_recordTimer, &QTimer::timeout, this, &CameraMainUI::onTimerOutSlot);

    const QDateTime loadedAt = QDateTime::currentDateTime();
    SettingConfig::instance().loadAll();
    // A snapshot that was being written when an earlier run ended left its
    // hidden temporary in the photo folder the user chose; only those go,
    // never the user's own files.
    if (const int stale = StaleTempFiles::removeSnapshotTemps(SettingConfig::instance().pictureSavePath(), loadedAt))
        OV_LOG(ov::logger::kNotice, "ui\\CameraMainUI", __LINE__,
            "removed " << stale << " unfinished snapshots of an earlier run from the photo folder");
    chooseDefaultSoundDevices();
    m_captureType = SettingConfig::instance().m_screenCaptureType;

    placeOnScreen();
    registerEventCallbacks();
    // Both sound levels as stored: read before they are loaded, the
    // microphone's was the default at every start (a stored 0 came back
    // at full level).
    applyMicVolumeSetting();
    applyMediaVolumeSetting();
    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &CameraMainUI::updatePlayProgress);
    m_cameraWatch = new QTimer(this);
    connect(m_cameraWatch, &QTimer::timeout, this, &CameraMainUI::watchCamera);
    m_cameraWatch->start(kCameraWatchMs);

    // SourceInitial has no case of its own in switchSource, so no source is started or stopped
    // here. The call only runs finishSwitch, which records the mode and tells the panel that the
    // camera is not active. Both timers must exist by now, because the switch helpers use
    // m_progressTimer without a test.
    switchSource(SourceSwitchRequest {SourceInitial, {}});
    m_startRect = RECT {0, 0, 480, 640};

    if (VideoDataProcess* p = pipeline()) {
        if (auto* app = qobject_cast<OvelaCameraApp*>(qApp))
            p->setLogPostion(app->logoPosition);
    }
    loadStickers();
    // After the screen is up, so the tip stands over it.
    QTimer::singleShot(0, this, &CameraMainUI::reportSettingsProblem);
}

void CameraMainUI::reportSettingsProblem()
{
    // Once a run: a mode switch builds the screen again on the same file.
    static bool reported = false;
    // The flag is set only once a problem has been found. A screen built while the file was fine
    // therefore does not use up the one report, and a later screen can still tell of a problem.
    const SettingConfig::FileProblem problem = SettingConfig::settingFileProblem();
    if (reported || problem == SettingConfig::FileProblem::None)
        return;
    reported = true;
    const QString file = QFileInfo(SettingConfig::settingFilePath()).fileName();
    QString cause;
    QString outcome;
    // Read-only is what the default branch below stands for, so its log words are preset here and
    // that branch fills in the tip's texts alone. A new FileProblem value without a case would be
    // reported as read-only too.
    const char* logged = "is read-only";
    switch (problem) {
    case SettingConfig::FileProblem::NotAFile:
        cause = tr("%1 is a folder").arg(file);
        outcome = tr("the program runs on its defaults");
        logged = "is a folder";
        break;
    case SettingConfig::FileProblem::Unreadable:
        cause = tr("%1 cannot be read").arg(file);
        outcome = tr("the program runs on its defaults");
        logged = "cannot be read";
        break;
    default:
        cause = tr("%1 is read-only").arg(file);
        outcome = tr("changes are lost at exit");
        break;
    }
    OV_LOG(ov::logger::kWarning, "ui\\CameraMainUI", __LINE__,
        "settings file " << SettingConfig::settingFilePath().toStdString() << " " << logged
                         << ": the user's settings are not kept");
    showTip(m_messageTip, tr("Settings are not saved"), cause, outcome, false);
}

CameraMainUI::~CameraMainUI()
{
    // These windows are deleted by hand, and those that are made on first use may still be null
    // here, which delete accepts. A window added to the class in the same way needs its own line.
    delete m_instructionWindow;
    delete m_fullScreenWindow;
    delete m_popupWindow;
    delete m_musicTrackPopup;
    if (m_liveEffectWindow) {
        // The quick keys stop before the window goes.
        m_liveEffectWindow->setKeyboardHookEnabled(false);
        delete m_liveEffectWindow;
    }
    delete m_buttonTip;
}

// ---- Form ----

void CameraMainUI::buildForm()
{
    if (widgetTop->objectName().isEmpty())
        widgetTop->setObjectName(QStringLiteral("CameraMainUI"));
    // The preview takes the upper 480 of the 580 rows. The strip of 100 below holds the six big
    // buttons, which are 70 high from row 495 and so end at 565. They stand 100 apart, from x 35
    // to 535.
    widgetTop->resize(640, 580);

    m_video = new WidgetVideo(widgetTop);
    m_video->setObjectName(QStringLiteral("widget_video"));
    m_video->setGeometry(0, 0, 640, 480);
    m_video->setAutoFillBackground(true);

    buildPlayBar();
    // Centred in the 640 by 480 preview: (640 - 182) / 2 is 229 and (480 - 40) / 2 is 220. A
    // picture of another size needs both numbers worked out again.
    m_openCamera = makeButton(m_video, "btnOpenCamera", QRect(229, 220, 182, 40), false);
    buildPipTools();
    m_recordTime = new OvTimerLabel(m_video);
    m_recordTime->setObjectName(QStringLiteral("labelRecordTime"));
    m_recordTime->setGeometry(540, 10, 100, 20);
    buildBigButtons();
}

// Stacks a line of 1 pixel, the file name of 39 and the container with the controls. The container
// needs 45: the slider's 20, the button row's 20 and a bottom margin of 5. Together that makes the
// 85 of the portrait bar, while the landscape bar hides the first two and is 45 high.
// setBottomBarLayout relies on these sums.
void CameraMainUI::buildPlayBar()
{
    m_playBar = new QWidget(m_video);
    m_playBar->setObjectName(QStringLiteral("CameraBottomWidget"));
    m_playBar->setGeometry(0, 380, 640, 85);
    m_playBar->setMinimumSize(360, 45);
    m_playBar->setMaximumSize(640, 85);
    m_playBar->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the object, so the half-transparent black (127 of 255) stays on the bar
    // and is not inherited by the labels and buttons in it. Renaming the object without changing
    // this text would lose the background.
    m_playBar->setStyleSheet(QStringLiteral("#CameraBottomWidget { background-color: rgba(0, 0, 0, 127); }"));
    auto* barLayout = new QVBoxLayout(m_playBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);

    m_edgeLine = new QLabel(QStringLiteral("TextLabel"), m_playBar);
    m_edgeLine->setObjectName(QStringLiteral("lbEdgeLine"));
    m_edgeLine->setFixedHeight(1);
    barLayout->addWidget(m_edgeLine);
    m_nameVertical = makeWhiteLabel(m_playBar, "lbNameVertical");
    m_nameVertical->setFont(QFont(QStringLiteral("微软雅黑")));
    m_nameVertical->setFixedHeight(39);
    m_nameVertical->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    barLayout->addWidget(m_nameVertical);

    m_container = new QWidget(m_playBar);
    m_container->setObjectName(QStringLiteral("widgetContainer"));
    m_container->setStyleSheet(QStringLiteral("background-color: transparent;"));
    barLayout->addWidget(m_container);
    auto* column = new QVBoxLayout(m_container);
    column->setContentsMargins(0, 0, 0, 5);
    column->setSpacing(0);
    m_progress = new OVSlider(Qt::Horizontal, m_container);
    m_progress->setObjectName(QStringLiteral("cameraSlider"));
    m_progress->setFixedHeight(20);
    m_progress->setPageStep(1);
    m_progress->setStyleSheet(QStringLiteral("color:white"));
    column->addWidget(m_progress);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 20, 0);
    row->setSpacing(20);
    column->addLayout(row);
    m_stopButton = makeButton(m_container, "cameraStopBtn", QRect(), false);
    // Checked stands for playing and unchecked for paused or stopped. switchToMediaFile checks it,
    // and pausePlayVideo starts playback when it finds it checked and pauses when it does not.
    m_pauseButton = makeButton(m_container, "cameraPauseBtn", QRect(), true);
    m_nextButton = makeButton(m_container, "cameraNextBtn", QRect(), false);
    for (OVButton* b : {m_stopButton, m_pauseButton, m_nextButton}) {
        b->setFixedSize(20, 20);
        row->addWidget(b);
    }
    m_voiceButton = new ToolButtonSlider(m_container, QString());
    m_voiceButton->setObjectName(QStringLiteral("cameraVoice"));
    m_voiceButton->setFixedSize(20, 20);
    m_voiceButton->setCheckable(true);
    m_voiceButton->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_voiceButton);
    m_voiceSlider = new OVSlider(Qt::Horizontal, m_container);
    m_voiceSlider->setObjectName(QStringLiteral("voiceSlider"));
    m_voiceSlider->setFixedSize(80, 20);
    row->addWidget(m_voiceSlider);
    m_nameHorizontal = makeWhiteLabel(m_container, "lbNameHorizontal");
    m_nameHorizontal->setMinimumSize(200, 20);
    m_nameHorizontal->setFixedHeight(20);
    m_nameHorizontal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch of 1 gives this label the width that the fixed-size widgets leave over. That
    // keeps the clock and the buttons after it at the right end, and showPlayedFileName measures
    // the label to know how much of a name fits.
    row->addWidget(m_nameHorizontal, 1);
    QFont clock(QStringLiteral("宋体"));
    clock.setPointSize(9);
    m_elapsedTime = makeWhiteLabel(m_container, "cameraTimerLaber");
    m_totalTime = makeWhiteLabel(m_container, "cameraTotalTimerLaber");
    m_elapsedTime->setText(QStringLiteral("00:00"));
    m_totalTime->setText(QStringLiteral("/00:00"));
    for (QLabel* l : {m_elapsedTime, m_totalTime}) {
        l->setFont(clock);
        l->setFixedSize(50, 20);
    }
    // The elapsed and total time sit together.
    auto* times = new QHBoxLayout;
    times->setSpacing(0);
    times->addWidget(m_elapsedTime);
    times->addWidget(m_totalTime);
    row->addLayout(times);
    m_volumeButton = new ToolButtonSlider(m_container, QString());
    m_volumeButton->setObjectName(QStringLiteral("volumeBtn"));
    m_volumeButton->setCheckable(true);
    m_volumeButton->setChecked(true);
    m_volumeButton->setMouseTracking(false);
    row->addWidget(m_volumeButton);
    m_trackButton = makeButton(m_container, "cameraTrackBtn", QRect(), true);
    m_trackButton->setFixedSize(20, 20);
    row->addWidget(m_trackButton);
}

// The height of 40 is a button's 26 plus the margins of 7 above and below. The four buttons, three
// gaps of 8 and the side margins need 4 * 26 + 24 + 14 = 142 of the 154 pixels of width, so one
// more button does not fit without widening the strip.
void CameraMainUI::buildPipTools()
{
    m_pipTools = new QWidget(m_video);
    m_pipTools->setObjectName(QStringLiteral("piptool_widget"));
    m_pipTools->setGeometry(0, 0, 154, 40);
    m_pipTools->setAttribute(Qt::WA_StyledBackground, true);
    m_pipTools->setStyleSheet(QStringLiteral("#piptool_widget { background-color: rgba(48, 48, 48, 127); }"));
    auto* row = new QHBoxLayout(m_pipTools);
    row->setSpacing(8);
    row->setContentsMargins(7, 7, 7, 7);
    m_popButton = makeButton(m_pipTools, "btnPopWidget", QRect(), true);
    m_pipModeButton = makeButton(m_pipTools, "btnPipMode", QRect(), true);
    m_changePosButton = makeButton(m_pipTools, "btnChangePos", QRect(), false);
    m_rotateButton = makeButton(m_pipTools, "btnRotateVideo", QRect(), false);
    for (OVButton* b : {m_popButton, m_pipModeButton, m_changePosButton, m_rotateButton}) {
        b->setFixedSize(26, 26);
        row->addWidget(b);
    }
}

void CameraMainUI::buildBigButtons()
{
    m_screenCapButton = makeButton(widgetTop, "btnScreenCAP", QRect(35, 495, 70, 70), true);
    m_snapshotButton = makeButton(widgetTop, "btnCameraCutScreen", QRect(135, 495, 70, 70), false);
    m_cameraButton = makeButton(widgetTop, "btnCamera", QRect(235, 495, 70, 70), true);
    m_recordButton = makeButton(widgetTop, "btnScreenRecord", QRect(335, 495, 70, 70), true);
    m_liveEffectsButton = makeButton(widgetTop, "btnLiveEffects", QRect(435, 495, 70, 70), true);
    m_changeModeButton = makeButton(widgetTop, "btnChangeMode", QRect(535, 495, 70, 70), true);
    m_horizontalSlider = new OvVolumeSlider(widgetTop);
    m_horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
    m_horizontalSlider->setGeometry(590, 520, 50, 10);
    m_horizontalSlider->setOrientation(Qt::Horizontal);
}

void CameraMainUI::styleButtons()
{
    // Language 0 takes the pictures in mainui_image and any other value those in english_image.
    // applyButtonPictures makes the same choice, so a further language has to be handled in both.
    const bool english = SettingConfig::instance().language() != 0;
    for (OVButton* b :
        {m_screenCapButton, m_snapshotButton, m_liveEffectsButton, m_changePosButton, m_rotateButton, m_openCamera})
        b->setButtonType(1);
    m_changePosButton->setPicture(QStringLiteral(":/Resources/mainui_image/exchange_ms.png"));
    m_rotateButton->setPicture(QStringLiteral(":/Resources/mainui_image/rotate_video.png"));
    m_openCamera->setPicture(english ? QStringLiteral(":/Resources/english_image/openCamera.png")
                                     : QStringLiteral(":/Resources/mainui_image/openCamera.png"));
    for (OVButton* b : {m_cameraButton, m_recordButton, m_changeModeButton, m_pipModeButton, m_popButton}) {
        b->setButtonType(6);
        b->setPicturePlacement(0, 0, 0);
    }
    m_popButton->setIconPixmap(QStringLiteral(":/Resources/mainui_image/pop_small_widget.png"));
}

// Sets the pictures for one layout. The vertical ones come from mainui_image whatever the
// language, and only the horizontal ones follow it, so a vertical picture placed in english_image
// would not be found.
void CameraMainUI::applyButtonPictures(bool vertical)
{
    const QString folder = SettingConfig::instance().language() != 0 ? QStringLiteral(":/Resources/english_image/")
                                                                     : QStringLiteral(":/Resources/mainui_image/");
    const QString mine = QStringLiteral(":/Resources/mainui_image/");
    auto pick = [&](const char* verticalName, const char* horizontalName) {
        return vertical ? mine + QLatin1String(verticalName) : folder + QLatin1String(horizontalName);
    };
    // The exchange button shows the arrangement it would swap, by the picture-in-picture mode 1, 2
    // or 3. In another mode, or without a pipeline, it keeps the picture it has, which
    // styleButtons set to the one for mode 1.
    if (VideoDataProcess* p = pipeline()) {
        const int mode = p->getPipModeState();
        if (mode == 1)
            m_changePosButton->setPicture(mine + QStringLiteral("exchange_ms.png"));
        else if (mode == 2)
            m_changePosButton->setPicture(mine + QStringLiteral("exchange_tb.png"));
        else if (mode == 3)
            m_changePosButton->setPicture(mine + QStringLiteral("exchange_lr.png"));
    }
    m_screenCapButton->setStripPicture(pick("btn_screenshot_ver.png", "btn_screenshot.png"));
    m_cameraButton->setIconPixmap(pick("btn_camera_ver.png", "btn_camera.png"));
    m_snapshotButton->setPicture(pick("btn_photograph_ver.png", "btn_photograph.png"));
    m_recordButton->setIconPixmap(pick("btn_record_ver.png", "btn_record.png"));
    m_liveEffectsButton->setStripPicture(pick("btn_liveEffects_ver.png", "btn_liveEffects.png"));
    m_changeModeButton->setIconPixmap(pick("btn_changemode_ver.png", "btn_changemode.png"));
    m_pipModeButton->setIconPixmap(
        vertical ? mine + QStringLiteral("ver_changePipMode.png") : mine + QStringLiteral("changePipMode.png"));
}

void CameraMainUI::applyPlayBarPictures()
{
    const QString folder = QStringLiteral(":/Resources/mainui_image/");
    m_stopButton->setButtonType(1);
    m_stopButton->setPicture(folder + QStringLiteral("stop_float.png"));
    m_pauseButton->setButtonType(6);
    m_pauseButton->setIconPixmap(folder + QStringLiteral("pause.png"));
    m_nextButton->setButtonType(1);
    m_nextButton->setPicture(folder + QStringLiteral("next.png"));
    m_voiceButton->setButtonType(6);
    m_voiceButton->setIconPixmap(folder + QStringLiteral("voice.png"));
    m_voiceSlider->setSliderPicture(folder + QStringLiteral("slider_voice_float.png"), 3);
    m_voiceSlider->setRange(0, 100);
    m_voiceSlider->setValue(0);
    m_trackButton->setButtonType(1);
    m_trackButton->setPicture(folder + QStringLiteral("adjust_voice.png"));
    m_progress->setSliderPicture(folder + QStringLiteral("video_progress.png"), 3);
}

void CameraMainUI::wirePlayTools()
{
    connect(m_pauseButton, &QPushButton::clicked, this, &CameraMainUI::pausePlayVideo);
    connect(m_stopButton, &QPushButton::clicked, this, &CameraMainUI::stopPlayVideo);
    connect(m_nextButton, &QPushButton::clicked, this, &CameraMainUI::onBtnRightClicked);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);

    m_mediaVolumePopup = new ChannelMicroSlider(this);
    m_mediaVolumePopup->setRange(0, 100);
    // Queued, so the slot runs from the event loop after the emitting handler has returned.
    // onIsShowBottomWidget reads whether the pop-ups are visible, and it should see the state they
    // settled in rather than one in the middle of a show or hide.
    connect(m_mediaVolumePopup, &ChannelMicroSlider::eMircoVolumeBottomWidgetState, this,
        &CameraMainUI::onIsShowBottomWidget, Qt::QueuedConnection);
    m_mediaVolumePopup->hide();
    m_micVolumePopup = new ChannelMicroSlider(this);
    m_micVolumePopup->setRange(0, 100);
    connect(m_micVolumePopup, &ChannelMicroSlider::eMircoVolumeBottomWidgetState, this,
        &CameraMainUI::onIsShowBottomWidget, Qt::QueuedConnection);
    m_micVolumePopup->hide();

    m_volumeButton->setToolTip(tr("关闭麦克风"));
    m_volumeButton->hide();

    connect(m_openCamera, &QPushButton::clicked, this, &CameraMainUI::onBtnOpenCamera);
    connect(m_screenCapButton, &QPushButton::clicked, this, &CameraMainUI::onBtnScreenCaptureClicked);
    connect(m_cameraButton, &QPushButton::clicked, this, &CameraMainUI::onBtnCameraClicked);
    m_recordTime->hide();

    connect(m_video, &WidgetVideo::eMouseDoubleClick, this, &CameraMainUI::onShowCameraScreen);
    connect(m_video, &WidgetVideo::eBottomWidgetState, this, &CameraMainUI::onIsShowBottomWidget, Qt::QueuedConnection);
    connect(m_video, &WidgetVideo::eMusicTrackHide, this, &CameraMainUI::setMusicTrackCheck);
    connect(m_video, &WidgetVideo::eMovePendant, this, &CameraMainUI::onMovePendant);
}

// Landscape shows the name inside the button row, portrait on a line of its own above the
// controls. The move comes after the resize because it reads the new height: in a preview 480 high
// the bar starts at 480 - 45 = 435 in landscape and at 480 - 85 = 395 in portrait.
void CameraMainUI::setBottomBarLayout(bool horizontal)
{
    m_edgeLine->setVisible(!horizontal);
    m_nameVertical->setVisible(!horizontal);
    m_nameHorizontal->setVisible(horizontal);
    if (horizontal)
        m_playBar->setFixedSize(640, 45);
    else
        m_playBar->setFixedSize(360, 85);
    m_playBar->move(0, m_video->height() - m_playBar->height());
}

// Centres the window together with the panel's width. On a screen 1920 wide, a window of 1000 with
// a panel of 200 goes to x = (1920 - 1000 - 200) / 2 = 360, and without a panel to 460. With no
// primary screen a size of 1920 by 1080 is assumed.
void CameraMainUI::placeOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const int panelWidth = m_tabPanel ? m_tabPanel->width() : 0;
    move((area.width() - width() - panelWidth) / 2, (area.height() - height()) / 2);
    showWindow();
}

// Replaces the side panel. The old one is deleted later rather than at once, so a signal it is
// still sending can finish. The panel passed must not be the one already set, because that one is
// scheduled for deletion first. Null just takes the panel away.
void CameraMainUI::setTabPanel(TabPanel* panel)
{
    if (m_tabPanel) {
        m_panelArea->layout()->removeWidget(m_tabPanel);
        m_tabPanel->deleteLater();
    }
    m_tabPanel = panel;
    if (!panel)
        return;
    // Adding the panel to the layout also makes m_panelArea its parent, so from here on the window
    // owns it and the caller must not delete it.
    m_panelArea->layout()->addWidget(panel);
    panel->show();
    connect(panel, &TabPanel::eChangeVidState, this, &CameraMainUI::rebackVideoState);
    connect(panel, &TabPanel::eAddPendantNotifyUi, this, &CameraMainUI::onAddPendantFromEffect);
    connect(panel, &TabPanel::eDelPendantNotifyUi, this, &CameraMainUI::onDelPendantFromEffect);
    connect(panel, &TabPanel::eChangeCursorShape, this, &CameraMainUI::onChangeCursorShape);
    connect(panel, &TabPanel::eShowVirbackUse, this, &CameraMainUI::onShowVirbackUse);
    connect(panel, &TabPanel::eResetPlaySetting, this, qOverload<bool>(&CameraMainUI::onResetPlaySetting));
    connect(panel, &TabPanel::eStartRecord, this, &CameraMainUI::onStartRecord);
    connect(panel, &TabPanel::eGetEffectPicture, this, &CameraMainUI::onGetEffectPicture);
    connect(panel, &TabPanel::eShowPlayTools, this, &CameraMainUI::onShowPlayTools);
    connect(panel, &TabPanel::ePushStreamState, this, &CameraMainUI::onPushStreamState);
    // The snapshot request runs after the click that caused it has returned.
    connect(panel, &TabPanel::eTakePhoto, this, &CameraMainUI::onTakePictureClicked, Qt::QueuedConnection);
}

// ---- Engine access ----

RealCamera* CameraMainUI::camera() const
{
    // The shared pointer stays with HalvaneInterface and only a borrowed raw pointer is handed
    // out, as in the accessors below. Callers test it for null, use it at once and neither delete
    // nor keep it.
    return HalvaneInterface::instance().realCamera().get();
}

VideoDataProcess* CameraMainUI::pipeline() const
{
    return HalvaneInterface::instance().videoDataProcess().get();
}

PlayFileControl* CameraMainUI::player() const
{
    return HalvaneInterface::instance().playFileControl().get();
}

// The player of a video that serves as the cut-out background, apart from the one player() returns
// for ordinary files. The cast is not checked at run time, so what the pipeline hands out here has
// to be a PlayFileControl.
PlayFileControl* CameraMainUI::cutoutPlayer() const
{
    VideoDataProcess* p = pipeline();
    return p ? static_cast<PlayFileControl*>(p->GetCutoutImgVideoPtr()) : nullptr;
}

ScreenCapture* CameraMainUI::capture() const
{
    return HalvaneInterface::instance().screenCapture().get();
}

PictureSource* CameraMainUI::pictures() const
{
    return HalvaneInterface::instance().pictureSource().get();
}

KalaOK* CameraMainUI::sound() const
{
    return HalvaneInterface::instance().kalaOK().get();
}

bool CameraMainUI::cameraRunning() const
{
    RealCamera* c = camera();
    return c && c->isCaptureing();
}

bool CameraMainUI::captureRunning() const
{
    // Any state other than state_none counts as running. stopCapture tests for the same state, so
    // the two agree on when there is something to stop.
    ScreenCapture* s = capture();
    return s && s->getState() != ScreenCapture::state_none;
}

void CameraMainUI::report(int type, const QString& text)
{
    if (m_usage)
        m_usage(type, text);
}

// ---- Engine callbacks ----

void CameraMainUI::registerPipelineCallbacks()
{
    VideoDataProcess* p = pipeline();
    if (!p)
        return;
    // updatePreviewFeed does nothing when the wanted state equals this flag. Clearing it first
    // makes sure that the callback is really set on this pipeline, even if the flag was left at
    // true.
    m_previewFed = false;
    updatePreviewFeed();
    // The usage report does not need the screen: it is sent even when the
    // screen has gone meanwhile.
    p->setUsedApplistCallBack([](boost::shared_ptr<QList<QString>> names) {
        qt_post::instance().post([names]() {
            if (!names)
                return;
            if (auto* app = qobject_cast<OvelaCameraApp*>(qApp))
                for (const QString& name : *names)
                    app->sendUsageEvent(kUsageAppUsed, name);
        });
    });
    p->setd3dFaildCallBack([](boost::shared_ptr<bool> failed) { qt_post::instance().post([failed]() {}); });
}

// Gives the pipeline a preview callback while somebody can see the pictures and takes it away
// otherwise. It is called after each show, hide and window state change and acts only on a
// difference. A screen that was shown once and is then minimised, with m_displayTarget at 0, stops
// being fed; with another target the feed goes on even while the window is hidden.
void CameraMainUI::updatePreviewFeed()
{
    // Before its first showing the screen takes previews, so that nothing
    // waits for a window that is still being made.
    const bool seen = !m_shownOnce || (isVisible() && !isMinimized()) || m_displayTarget != 0;
    VideoDataProcess* p = pipeline();
    if (!p || seen == m_previewFed)
        return;
    m_previewFed = seen;
    if (!seen) {
        p->setVideoDataCallback({});
        return;
    }
    const QPointer<CameraMainUI> self(this);
    p->setVideoDataCallback([self](boost::shared_ptr<CallbackImg> frame) {
        postToScreen(self, [frame](CameraMainUI* screen) { screen->onVideoData(frame); });
    });
}

void CameraMainUI::showEvent(QShowEvent* event)
{
    CamerBasalWidget::showEvent(event);
    // From here on the real visibility decides about the feed. Set after updatePreviewFeed, the
    // flag would take effect only at the next event.
    m_shownOnce = true;
    updatePreviewFeed();
}

void CameraMainUI::hideEvent(QHideEvent* event)
{
    CamerBasalWidget::hideEvent(event);
    updatePreviewFeed();
}

void CameraMainUI::changeEvent(QEvent* event)
{
    CamerBasalWidget::changeEvent(event);
    // Minimising may come without a hide event, so a change of window state is looked at as well.
    // Without this a minimised window could go on receiving frames.
    if (event->type() == QEvent::WindowStateChange)
        updatePreviewFeed();
}

void CameraMainUI::registerEventCallbacks()
{
    // The engine can outlive this screen, as a mode switch builds a new one. The callbacks
    // therefore hold a QPointer instead of this, and they copy the payload, because the handler
    // runs later on the GUI thread.
    const QPointer<CameraMainUI> self(this);
    if (ScreenCapture* s = capture()) {
        ScreenCapture::EventCallback callback = [self](ScreenCapture::capture_event event, boost::any payload) {
            postToScreen(self, [event, payload](CameraMainUI* screen) { screen->onCaptureEvent(event, payload); });
        };
        s->setEventCallback(callback);
    }
    if (auto& recorder = HalvaneInterface::instance().record()) {
        recorder->set_event_callback([self](Record::record_event event, boost::any payload) {
            // Said as the file is finished, on the recorder's thread: a quit
            // ends the program before the screen would have said it.
            if (int(event) == kFileFinished) {
                // The pointer form of any_cast gives null when the payload holds another type,
                // where the reference form would throw. An unexpected payload thus ends as an
                // empty path in the log and not as an exception on the recorder's thread.
                const std::string* path = boost::any_cast<std::string>(&payload);
                OV_LOG(ov::logger::kNotice, "ui\\CameraMainUI", __LINE__,
                    "recording finished: " << (path ? *path : std::string()));
            }
            postToScreen(self, [event, payload](CameraMainUI* screen) { screen->onRecordEvent(event, payload); });
        });
    }
    if (KalaOK* k = sound()) {
        k->setMicrophoneCallback([self](KalaOK::MicrophoneEvent event) {
            postToScreen(self, [event](CameraMainUI* screen) { screen->onMicrophoneEvent(event); });
        });
    }
}

// Runs on the GUI thread for each preview frame. A new output size first brings the layout and the
// video widget in line, then the frame goes to whichever view is in use: the pop-up window alone,
// or the full-screen view and the embedded preview.
void CameraMainUI::onVideoData(boost::shared_ptr<CallbackImg> frame)
{
    // A frame the engine posted just before the screen went out of sight
    // arrives after its feed stopped: it is not shown either.
    if (!frame || m_sourceMode == SourceNone || !m_previewFed)
        return;
    // The layout work, the button click and the usage report run only when the size differs from
    // the last frame's, so a steady stream passes straight through. The size is stored before the
    // click, so whatever the click sets off already sees the new one.
    if (frame->outputWidth != m_lastOutputWidth || frame->outputHeight != m_lastOutputHeight) {
        m_lastOutputWidth = frame->outputWidth;
        m_lastOutputHeight = frame->outputHeight;
        const bool portrait = frame->outputWidth < frame->outputHeight;
        VideoDataProcess* p = pipeline();
        const bool verticalMode = p && p->getVerticalModeState();
        bool clicked = false;
        // The layout follows a frame only when the pipeline's vertical mode agrees with the
        // frame's shape. A 480 by 640 frame in vertical mode clicks an unchecked mode button,
        // while the same frame outside vertical mode changes nothing. A square frame counts as
        // landscape. The flag is cleared before click(), because click() runs its slots before it
        // returns and they must see that the user did not press the button.
        if (portrait && !m_changeModeButton->isChecked() && verticalMode) {
            m_modeChangeByUser = false;
            m_changeModeButton->click();
            clicked = true;
        } else if (!portrait && m_changeModeButton->isChecked() && !verticalMode) {
            m_modeChangeByUser = false;
            m_changeModeButton->click();
            clicked = true;
        }
        if (clicked)
            m_video->setLayoutChanged(true);
        m_video->setVideoSize(frame->outputWidth, frame->outputHeight);
        report(kUsageResolution, tr("%1*%2").arg(frame->outputWidth).arg(frame->outputHeight));
    }
    // While the picture is popped out it is drawn there alone. The embedded preview is emptied,
    // and the return also skips the full-screen view.
    if (m_popButton->isChecked()) {
        m_popupWindow->showFrame(frame);
        m_video->setImage(QImage());
        return;
    }
    // The full-screen view shows the live picture too, not only the default one.
    if (m_displayTarget == 1)
        m_fullScreenWindow->showFrame(frame);
    // While the open-camera button is there the default picture stays, so late frames cannot
    // replace it. isHidden() asks whether the button itself was hidden; isVisible() would also be
    // false when merely the window is out of sight.
    if (m_openCamera->isHidden())
        m_video->showFrame(*frame);
}

void CameraMainUI::onCaptureEvent(ScreenCapture::capture_event event, const boost::any& payload)
{
    if (event == ScreenCapture::event_user_exit) {
        endScreenCapture(false, false);
        // The capture stopped itself, so the stop above found nothing to
        // stop and left its buttons lit: neither shows a capture now.
        m_screenCapButton->setChecked(false);
        withPanel([](TabPanel& panel) { panel.setScreenCaptureChecked(false); });
        return;
    }
    if (event == ScreenCapture::event_record_started || event == ScreenCapture::event_record_paused
        || event == ScreenCapture::event_record_stopped) {
        onRecordCaptureEvent(event);
        return;
    }
    if (event == ScreenCapture::event_size_changed) {
        const QSize* size = boost::any_cast<QSize>(&payload);
        if (!size)
            return;
        m_video->setCaptureSize(size->width(), size->height());
        VideoDataProcess* p = pipeline();
        // The video widget gets the new size in any case. The inset is placed again only when both
        // sides are non-zero, the mode is 1 and getPipPosState() is true.
        if (size->width() != 0 && size->height() != 0 && p && p->getPipPosState() && p->getPipModeState() == 1)
            m_video->placeCaptureInset();
    }
}

void CameraMainUI::onRecordEvent(Record::record_event event, const boost::any& payload)
{
    // File events carry a path and push events a number. For a push event this cast gives null and
    // the path stays empty, and the cases below that need a number cast the payload again
    // themselves. The file failures are compared as integers, ahead of the switch, and each of
    // them returns, so the switch deals with the push alone.
    const std::string* path = boost::any_cast<std::string>(&payload);
    const std::string file = path ? *path : std::string();
    const QString filePath = QString::fromStdString(file);
    const QString folder = QDir::toNativeSeparators(QFileInfo(filePath).absolutePath());
    // (The file writer logs the cause of these two with the file's name.)
    if (int(event) == kFileOpenFailed) {
        recordingFailed(tr("The recording file could not be made"), folder);
        return;
    }
    if (int(event) == kFileWriteFailed) {
        recordingFailed(tr("The recording could not be written"), tr("what was recorded until then is kept"));
        return;
    }
    if (int(event) == kFileDiskFull) {
        OV_LOG(ov::logger::kWarning, "ui\\CameraMainUI", __LINE__, "recording stopped: the disk is full: " << file);
        recordingFailed(tr("The disk is full"));
        return;
    }
    if (int(event) == kFolderNotWritable) {
        // Refused at the start (no file was made), or while it ran (the
        // folder's disk turned read-only): what it holds until then is kept.
        const bool started = QFileInfo::exists(filePath);
        OV_LOG(ov::logger::kWarning, "ui\\CameraMainUI", __LINE__,
            (started ? "recording stopped" : "recording not started")
                << ": the recording folder cannot be written: " << file);
        recordingFailed(folder, started ? tr("the recording stopped") : tr("the recording did not start"),
            tr("The recording folder cannot be written"));
        return;
    }
    if (int(event) == kFileRemoved) {
        // One event covers two causes, told apart by whether the parent folder still exists. For
        // /videos/a.mp4 the test looks at /videos: if that is gone the folder was removed,
        // otherwise just the file was deleted.
        if (!QFileInfo(QFileInfo(QString::fromStdString(file)).path()).isDir()) {
            OV_LOG(ov::logger::kWarning, "ui\\CameraMainUI", __LINE__,
                "recording stopped: the recording folder was removed: " << file);
            recordingFailed(tr("The recording folder was removed"));
        } else {
            OV_LOG(ov::logger::kWarning, "ui\\CameraMainUI", __LINE__,
                "recording stopped: the file was deleted: " << file);
            recordingFailed(tr("The recording file was deleted"));
        }
        return;
    }
    if (int(event) == kFileFinished) {
        withPanel([&filePath](TabPanel& panel) { panel.recordingFinished(filePath); });
        return;
    }
    switch (event) {
    case Record::rtmp_send_failed: {
        // The push's connection broke under a send (the server closed it),
        // or the server took nothing for seconds (it, or the network, stalled).
        const int* reason = boost::any_cast<int>(&payload);
        const bool stalled = reason && *reason == Record::kServerStalled;
        // Several sends can fail after one break, so the log gets one line per connection;
        // rtmp_connected clears the flag for the next. The panel and the tip are updated at each
        // event.
        if (!m_pushBreakLogged) {
            m_pushBreakLogged = true;
            OV_LOG(ov::logger::kWarning, "ui\\CameraMainUI", __LINE__,
                "push stopped: " << (stalled ? "the server stopped taking the stream" : "the server closed the connection"));
        }
        withPanel([](TabPanel& panel) { panel.pushResult(2); });
        showTip(m_messageTip, QString(),
            stalled ? tr("The server stopped taking the stream") : tr("The server closed the connection"),
            tr("the push stopped"), true);
        break;
    }
    case Record::rtmp_connect_failed: {
        const int* reason = boost::any_cast<int>(&payload);
        // Translates the recorder's reason into the code the panel understands. 0 is used for a
        // connection that was made and 2 for one that broke later, so neither may be given to a
        // refusal here. A missing or unknown reason becomes 1, the general failure.
        const int result = !reason                ? 1
            : *reason == Record::kLoginAsked      ? 3
            : *reason == Record::kNotTrusted      ? 4
            : *reason == Record::kAddressTooLong  ? 5
            : *reason == Record::kStreamRefused   ? 6
            : *reason == Record::kAddressHasLogin ? 7
            : *reason == Record::kAddressHasBlank ? 8
            : *reason == Record::kAddressIsIpv6   ? 9
                                                  : 1;
        withPanel([result](TabPanel& panel) { panel.pushResult(result); });
        break;
    }
    case Record::rtmp_send_starved: {
        // The push goes on; the user learns how much of it viewers miss, and
        // may lower the bit rate or look at the network.
        const int* percent = boost::any_cast<int>(&payload);
        const int missed = percent ? *percent : 0;
        OV_LOG(ov::logger::kWarning, "ui\\CameraMainUI", __LINE__,
            "push goes on, but viewers miss " << missed << " % of its pictures");
        showTip(m_messageTip, QString(), tr("Viewers miss %1% of the live stream").arg(missed),
            tr("the network or the server is too slow"), true);
        break;
    }
    case Record::rtmp_connected:
        m_pushBreakLogged = false;
        withPanel([](TabPanel& panel) { panel.pushResult(0); });
        break;
    default:
        break;
    }
}

// The microphone stopped handing sound while it was captured (it hangs, or
// it was unplugged): the user learns it now rather than from a silent
// recording. The tip goes once it hands sound again, as the camera's does.
void CameraMainUI::onMicrophoneEvent(KalaOK::MicrophoneEvent event)
{
    const QString stalled = tr("The microphone sends no sound");
    if (event == KalaOK::MicrophoneEvent::Stalled) {
        showTip(
            m_messageTip, stalled, tr("Recordings have silence meanwhile"), tr("Check that it is plugged in"), false);
        return;
    }
    // One tip widget serves many messages. Its first text is compared so that only this message is
    // taken away and a different one shown in the meantime stays. The comparison holds because
    // both sides use the same translated string.
    if (m_messageTip && m_messageTip->isVisible() && m_messageTip->text(0) == stalled)
        m_messageTip->hide();
}

// The pointer is passed by reference, so a tip made here is kept in the caller's member and used
// again the next time. A new message replaces the one on show.
void CameraMainUI::showTip(
    MessageTipWidget*& tip, const QString& first, const QString& second, const QString& third, bool lowIcon)
{
    if (!tip)
        tip = new MessageTipWidget(this, 2);
    tip->clearTexts();
    tip->setTexts(first, second, third, lowIcon);
    // Measured after the texts are set, since they may change the tip's size. Both halves are
    // rounded up: a window 641 wide and a tip 301 wide give 321 - 151 = 170.
    const QPoint local((width() + 1) / 2 - (tip->width() + 1) / 2, (height() + 1) / 2 - (tip->height() + 1) / 2);
    // The tip is a window of its own: its position is global.
    tip->move(mapToGlobal(local));
    tip->showWindow();
}

// ---- Start-up ----

void CameraMainUI::chooseDefaultSoundDevices()
{
    // Settles the microphone and the loudspeaker by their displayed names, so the settings have to
    // be loaded before this runs. A stored microphone that is not listed is kept in the settings
    // on purpose: storing the replacement would forget the user's choice because of one start
    // without the device.
    SettingConfig& settings = SettingConfig::instance();
    if (KalaOK* k = sound()) {
        std::vector<KalaOK::DeviceMsg> devices;
        k->EnumAudioCaptureDevice(devices);
        const std::wstring stored = settings.micDevice().toStdWString();
        const bool listed = std::any_of(devices.begin(), devices.end(),
            [&](const KalaOK::DeviceMsg& device) { return device.displayName == stored; });
        // Nothing was chosen yet, so the first device listed becomes the stored choice. With no
        // device at all the setting stays empty, and the next start tries again.
        if (stored.empty()) {
            if (!devices.empty())
                settings.setMicDevice(QString::fromStdWString(devices.front().displayName));
        } else if (listed) {
            // Handed before the capture starts: the first words come from
            // the microphone the user chose.
            k->setCaptureDevice(stored);
        } else {
            // Unplugged, or no sound server yet: the first one listed is
            // captured, and the choice stays stored for the next start.
            const std::string instead = devices.empty()
                ? std::string("the server's default one")
                : QString::fromStdWString(devices.front().displayName).toStdString();
            OV_LOG(ov::logger::kNotice, "ui\\CameraMainUI", __LINE__,
                "the microphone chosen, " << settings.micDevice().toStdString()
                                          << ", is not listed (unplugged?); capturing " << instead << " instead");
        }
    }
    // Only an empty setting is filled in. A stored loudspeaker is kept without looking whether it
    // is listed, and playMediaFile passes that name on to the player.
    if (settings.loudspeakerDevice().isEmpty()) {
        if (PlayFileControl* m = player()) {
            std::vector<PlayFileControl::DeviceMsg> devices;
            m->EnumAudioRendererDevice(devices);
            if (!devices.empty())
                settings.setLoudspeakerDevice(QString::fromStdWString(devices.front().displayName));
        }
    }
}

void CameraMainUI::loadStickers()
{
    boost::shared_ptr<effects_config> config = SettingConfig::instance().effectsConfig();
    if (!config)
        return;
    UsedEffectSettings used;
    config->readUsedEffectXml(used);
    m_video->loadPendants(used.effects);
}

void CameraMainUI::saveAll()
{
    SettingConfig::instance().saveAll();
    withPanel([](TabPanel& panel) { panel.saveAll(); });
    if (m_liveEffectWindow)
        m_liveEffectWindow->saveLiveEffectData();
}

// ---- Window ----

void CameraMainUI::clickedClosed()
{
    // Hiding leaves the program and its sources running. The hide event then ends the preview feed
    // unless another display target needs it.
    if (SettingConfig::instance().m_closeToTray)
        hide();
    else
        emit closeActionTriggered();
}

void CameraMainUI::showSwitch()
{
    // The first call goes by the real visibility, and while the member holds a value that value is
    // flipped instead. Starting from a visible window, the first call stores false and hides it,
    // and the second stores true and shows it, even if something else changed the visibility in
    // between.
    m_switchShown = !m_switchShown.value_or(isVisible());
    if (*m_switchShown)
        showWindow();
    else
        hide();
}

void CameraMainUI::minimizeSwitch()
{
    if (isMinimized())
        showNormal();
    else
        showMinimized();
}

void CameraMainUI::onPopMainWidget()
{
    showWindow();
}

void CameraMainUI::onTitleSettingClicked()
{
    QMenu* menu = createSettingMenu();
    menu->move(QCursor::pos());
    // exec() waits in its own event loop until the menu closes, so the menu may be deleted on the
    // next line.
    menu->exec();
    delete menu;
}

void CameraMainUI::setMusicTrackCheck()
{
    if (!m_musicTrackPopup)
        return;
    m_trackButton->setChecked(false);
    m_musicTrackPopup->hide();
}

// Shows or hides the play bar. When showing, showControls decides whether the slider and the
// buttons appear with it, except that controls already on show under an open track pop-up are left
// as they are. Hiding can be refused while that pop-up is in use.
void CameraMainUI::showBottomBar(bool show, bool showControls)
{
    const bool trackOpen = m_musicTrackPopup && m_musicTrackPopup->isVisible();
    if (show) {
        m_playBar->setVisible(true);
        // An open track pop-up keeps the play controls it was opened with.
        if (!(m_musicTrackPopup && !m_musicTrackPopup->isHidden() && !m_container->isHidden()))
            m_container->setVisible(showControls);
        m_playBar->raise();
        return;
    }
    // The bar and the pop-up go together. Both stay while the track list has the focus or the
    // cursor is not outside the pop-up; otherwise the pop-up closes first and its button is
    // released, so that the button does not stay pressed without a pop-up.
    if (trackOpen) {
        // The bar stays while the user works in the pop-up.
        if (m_musicTrackPopup->isTrackListFocused())
            return;
        if (!m_musicTrackPopup->cursorOutside)
            return;
        m_musicTrackPopup->hide();
        m_trackButton->setChecked(false);
    }
    m_playBar->setVisible(false);
}

// Answers the hover signals of the video widget and of the volume pop-ups. It does nothing while
// the picture is shown on another display target. The controls come with the bar only when there
// is something to control: a file playing or paused, or a cut-out background video.
void CameraMainUI::onIsShowBottomWidget(bool show)
{
    if (m_displayTarget != 0)
        return;
    if (show) {
        const bool playing = m_sourceMode == SourceMediaPlaying || m_sourceMode == SourceMediaPaused;
        showBottomBar(true, playing || m_cutoutVideoActive);
        return;
    }
    // Kind 0 is the microphone's pop-up and any other kind the media one. While the pop-up in
    // question is open the bar stays, so moving the mouse from the bar onto it does not take the
    // bar away.
    const bool popupOpen = m_volumePopupKind == 0 ? m_micVolumePopup->isVisible() : m_mediaVolumePopup->isVisible();
    if (!popupOpen)
        showBottomBar(false, false);
}

void CameraMainUI::onBtnRightClicked()
{
    if (m_sourceMode == SourceMediaPlaying || m_sourceMode == SourceMediaPaused)
        withPanel([](TabPanel& panel) { panel.playAdjacentVideo(0); });
}

void CameraMainUI::onChangeCursorShape(bool eyedropper)
{
    // The hot spot is the cursor picture's left edge, 20 pixels down, so that is the point a click
    // reports. It belongs to straw.png and has to move with it if the picture is replaced.
    if (eyedropper)
        setCursor(QCursor(m_eyedropperCursor, 0, 20));
    else
        setCursor(Qt::ArrowCursor);
}

void CameraMainUI::onAddPendantFromEffect(PendantMoveInfo info)
{
    m_video->addPendant(info);
}

void CameraMainUI::onDelPendantFromEffect(const QString& name)
{
    m_video->removePendant(name);
}

void CameraMainUI::onMovePendant(PendantMoveInfo info)
{
    withPanel([&info](TabPanel& panel) { panel.movePendant(info); });
}

void CameraMainUI::onShowVirbackUse()
{
    // Made on first use and kept until the destructor. Its title and picture follow the language
    // at that moment, and a later change of language does not reach a window that already exists.
    if (!m_instructionWindow) {
        const bool english = SettingConfig::instance().language() != 0;
        const QStringList steps = {
            tr("1. Sit before a plain backdrop of one colour (green works best), evenly lit."),
            tr("2. Turn the camera on and switch On/Off on in the Fantasy tab."),
            tr("3. Click Pick beside Key colour, then click the backdrop in the preview."),
            tr("4. Move Similarity, Mix, Spill and Smooth until only you remain."),
            tr("5. Click a background to put it behind you, or add your own pictures, GIFs and videos."),
        };
        m_instructionWindow = english ? new InstructionWidget(tr("How to use"),
                                  QStringLiteral(":/Resources/english_image/virBack_use.png"), nullptr,
                                  steps.join(QLatin1Char('\n')))
                                      : new InstructionWidget(tr("使用方法"),
                                          QStringLiteral(":/Resources/submainui_image/virBack_use.png"), nullptr,
                                          steps.join(QLatin1Char('\n')));
    }
    centreOnThis(m_instructionWindow);
    m_instructionWindow->showWindow();
}

bool CameraMainUI::eventFilter(QObject* watched, QEvent* event)
{
    // The base window watches its own native window (dragging, resizing);
    // the button tips concern only the six big buttons.
    const QObject* bigButtons[] = {
        m_screenCapButton, m_snapshotButton, m_cameraButton, m_recordButton, m_liveEffectsButton, m_changeModeButton};
    if (std::find(std::begin(bigButtons), std::end(bigButtons), watched) == std::end(bigButtons))
        return CamerBasalWidget::eventFilter(watched, event);
    if (!m_changeModeButton->isChecked()) {
        if (m_buttonTip) {
            m_buttonTip->hide();
            return true;
        }
        return false;
    }
    // For the camera and recording buttons the text names what a click would do, so it follows
    // their state. The last branch can only be the mode button, which is checked whenever this
    // point is reached, so a click on it leads back to the horizontal layout.
    QString text;
    if (watched == m_screenCapButton)
        text = tr("Capture");
    else if (watched == m_snapshotButton)
        text = tr("Take photo");
    else if (watched == m_cameraButton)
        text = m_cameraButton->isChecked() ? tr("Turn off the camera") : tr("Turn on the camera");
    else if (watched == m_recordButton)
        text = m_recordButton->isChecked() ? tr("Stop recording") : tr("Start recording");
    else if (watched == m_liveEffectsButton)
        text = tr("Live effect");
    else
        text = tr("Horizontal mode");
    if (event->type() == QEvent::Enter) {
        if (!m_buttonTip)
            m_buttonTip = new OVToolTips(this);
        // The text goes in first because the width read for centring may depend on it. The tip
        // hangs centred below the button: at x 235 a button 70 wide with a tip 100 wide puts the
        // tip at 235 + (70 - 100) / 2 = 220.
        m_buttonTip->setTipText(text);
        auto* w = static_cast<QWidget*>(watched);
        const QPoint at = w->mapToGlobal(QPoint(0, 0));
        m_buttonTip->move(at.x() + (w->width() - m_buttonTip->width()) / 2, at.y() + w->height());
        m_buttonTip->show();
        return true;
    }
    if (event->type() == QEvent::Leave && m_buttonTip) {
        m_buttonTip->hide();
        return true;
    }
    return false;
}

OVButton* CameraMainUI::button(const char* objectName) const
{
    // Searches the whole child tree by the name given in makeButton and returns null when there is
    // no such button, so callers have to test the result.
    return findChild<OVButton*>(QString::fromLatin1(objectName));
}

// ---- Source switching ----

void CameraMainUI::switchSource(SourceSwitchRequest request)
{
    // A case that breaks goes on to finishSwitch, which makes the new mode current. A case that
    // returns leaves m_sourceMode as it was: a camera that did not open, a capture end without
    // capture mode, or a pause when nothing was playing. A mode without a case is simply recorded.
    switch (request.mode) {
    case SourceCamera:
        if (!switchToCamera(request))
            return;
        break;
    case SourceScreenCapture:
        switchToScreenCapture();
        break;
    case SourceCaptureEnded:
        if (m_sourceMode != SourceScreenCapture)
            return;
        break;
    case SourceMediaPlaying:
        switchToMediaFile();
        break;
    case SourceMediaPaused:
        if (m_sourceMode != SourceMediaPlaying)
            return;
        // This branch deals with the screen only. Pausing the player is up to the caller, as
        // pausePlayVideo and rebackVideoState do just before they ask for this mode.
        if (m_progressTimer->isActive())
            m_progressTimer->stop();
        m_pauseButton->setChecked(false);
        break;
    case SourcePictures:
        switchToPictures();
        break;
    case SourceNone:
        switchToNothing();
        break;
    default:
        break;
    }
    finishSwitch(request.mode);
}

// Tries the camera before anything else is stopped. On failure it returns ahead of setDataType and
// the stop calls, so the source that was running goes on. A device named in the request takes
// precedence over the one in m_cameraSelection.
bool CameraMainUI::switchToCamera(const SourceSwitchRequest& request)
{
    setMusicTrackCheck();
    if (auto* app = qobject_cast<OvelaCameraApp*>(qApp))
        app->sendDailyStartEvent();
    std::wstring name = request.deviceName.empty() ? m_cameraSelection.deviceName.toStdWString() : request.deviceName;
    RealCamera* c = camera();
    if (!c)
        return false;
    // A camera that already runs is moved to the device instead of being started a second time.
    // Neither call's result is read; the isCaptureing() test that follows decides about success
    // for both.
    if (c->isCaptureing())
        c->setCurrentDevice(name);
    else
        c->startCapture(nullptr, m_startRect, name);
    if (!c->isCaptureing()) {
        if (m_sourceMode != SourceScreenCapture)
            setShowBtnOpenCameraState();
        showTip(m_messageTip, tr("can not open device"), tr("check device is normal"), tr("camera beused by others"),
            false);
        // setShowBtnOpenCameraState has just put up the button and the default picture. When a
        // file or pictures were showing, the button is hidden again, which lets onVideoData draw
        // the next frame of that source over the default picture.
        if (m_sourceMode != SourceBeforeFirstSwitch && m_sourceMode != SourceInitial && m_sourceMode != SourceCamera
            && m_sourceMode != SourceNone)
            m_openCamera->hide();
        m_cameraButton->setChecked(false);
        return false;
    }
    chooseCameraFormat();
    m_cameraButton->setChecked(true);
    hideOpenCameraButton();
    if (VideoDataProcess* p = pipeline())
        p->setDataType(kDataCamera);
    // A running screen capture is kept and combined with the camera as picture in picture. Files
    // and pictures cannot be combined with it and are stopped below.
    if (captureRunning())
        setPipInset(true);
    else
        stopCapture();
    stopMediaFile();
    stopPictures();
    // stopMediaFile may just have stopped the progress timer, which the cut-out video uses as
    // well. It is therefore started again here, after the stops and not before them.
    if (m_cutoutVideoActive && cutoutPlayer())
        startProgressTimer();
    return true;
}

// Applies the format and size the user picked on the camera page. It expects a camera that was
// just started and uses it without a test. With no format picked, or with a name this camera does
// not offer, the camera keeps the format it started with.
void CameraMainUI::chooseCameraFormat()
{
    if (m_cameraSelection.formatName.isEmpty())
        return;
    RealCamera* c = camera();
    for (const RealCamera::DeviceFormat& format : c->getAllFormat()) {
        if (QString::fromStdString(format.name) != m_cameraSelection.formatName)
            continue;
        // Index 0 also serves when the wanted size is not offered. With sizes 640x480 and
        // 1280x720, a choice of 1280x720 gives index 1, and a choice of 1920x1080 falls back to 0.
        int index = 0;
        for (int i = 0; i < int(format.sizes.size()); ++i) {
            if (format.sizes[i] == QSize(m_cameraSelection.width, m_cameraSelection.height)) {
                index = i;
                break;
            }
        }
        c->setFormat(format.subtype, index);
        return;
    }
}

void CameraMainUI::switchToScreenCapture()
{
    report(kUsageStartRecordScreen, QString());
    // Remembered so that endScreenCapture can turn the camera on again if it has stopped by then.
    // The flag is only ever raised here; it is cleared when the user turns the camera off or when
    // the capture's end has used it.
    if (cameraRunning())
        m_cameraRanAtCapture = true;
    if (VideoDataProcess* p = pipeline())
        p->setDataType(kDataScreenCapture);
    if (ScreenCapture* s = capture())
        s->beginCapture(static_cast<ScreenCapture::capture_type>(m_captureType));
    m_screenCapButton->setChecked(true);
    hideOpenCameraButton();
    if (cameraRunning())
        setPipInset(true);
    stopMediaFile();
    stopPictures();
}

// Also runs when a paused file is resumed, so each step has to bear repeating: the length is read
// again and the stops find nothing to stop. The player must already be playing the file, as its
// duration is asked for here.
void CameraMainUI::switchToMediaFile()
{
    setMusicTrackCheck();
    if (VideoDataProcess* p = pipeline())
        p->setDataType(kDataMediaFile);
    hideOpenCameraButton();
    m_pauseButton->setChecked(true);
    const int duration = player() ? player()->getDuration() : 0;
    m_totalTime->setText(ClockTexts::duration(duration));
    // The slider's range is the duration as the player gives it, so its positions are in the
    // player's own unit. Without a player the range is 0 to 0.
    m_progress->setRange(0, duration);
    startProgressTimer();
    if (VideoDataProcess* p = pipeline())
        p->setIsPipMode(PipNone);
    stopCamera();
    stopCapture();
    stopPictures();
    m_video->repaint();
}

void CameraMainUI::switchToPictures()
{
    if (VideoDataProcess* p = pipeline())
        p->setDataType(kDataPictures);
    hideOpenCameraButton();
    if (VideoDataProcess* p = pipeline())
        p->setIsPipMode(PipNone);
    stopCamera();
    stopCapture();
    stopMediaFile();
}

void CameraMainUI::switchToNothing()
{
    // A recording or a push shows the standby picture from now on, as camera
    // programs soon do.
    if (Record* r = HalvaneInterface::instance().record().get())
        r->picture_source_ended();
    m_video->setCursor(Qt::ArrowCursor);
    // The button goes up before the sources stop. From then on onVideoData leaves the embedded
    // preview alone, and once finishSwitch has set SourceNone it drops frames altogether, so a
    // queued one cannot cover the default picture.
    setShowBtnOpenCameraState();
    stopCamera();
    stopCapture();
    stopMediaFile();
    if (VideoDataProcess* p = pipeline())
        p->setIsPipMode(PipNone);
    m_pauseButton->setChecked(false);
}

// The common end of each switch that succeeded. Because it clears m_cameraLost, code that wants
// the wait for a lost camera has to set the flag after switchSource, as cameraLost does.
void CameraMainUI::finishSwitch(int mode)
{
    // A source the user chose (or the camera taken again) ends the wait for
    // a camera that went away.
    m_cameraLost = false;
    m_sourceMode = mode;
    withPanel([mode](TabPanel& panel) { panel.setCameraActive(mode == SourceCamera); });
    // The cut-out video is a background behind the camera's picture, so it ends with any switch
    // that leaves the camera off. The test asks the camera and not the mode, since a camera may
    // also run beside a screen capture.
    if (!cameraRunning() && m_cutoutVideoActive)
        stopCutoutVideo();
}

void CameraMainUI::stopCutoutVideo()
{
    m_cutoutVideoActive = false;
    m_video->setCutoutFlag(false);
    if (PlayFileControl* cutout = cutoutPlayer())
        cutout->stopPlay();
    if (VideoDataProcess* p = pipeline())
        p->setMatEffectSource(-1);
}

// A source started: the open-camera button goes from the screen and from
// the full-screen view, where it would otherwise stand over the picture.
void CameraMainUI::hideOpenCameraButton()
{
    if (m_openCamera->isVisible())
        m_openCamera->hide();
    m_fullScreenWindow->setOpenCameraVisible(false);
}

// Turns the combination of camera and screen capture on or off. Turning it on also resets the
// exchanged position and puts the inset at its default place, so an arrangement the user made
// earlier is not carried over.
void CameraMainUI::setPipInset(bool on)
{
    VideoDataProcess* p = pipeline();
    if (!p)
        return;
    if (!on) {
        p->setIsPipMode(PipNone);
        return;
    }
    p->setIsPipMode(PipInset);
    p->exchangePipPos(false);
    m_video->placeDefaultInset();
}

void CameraMainUI::startProgressTimer()
{
    // Starting a QTimer that already runs begins its interval anew. Without the test, calls that
    // come less than a second apart would keep pushing the next progress update back.
    if (!m_progressTimer->isActive())
        m_progressTimer->start(kProgressTickMs);
}

// Called by the watch timer, in one of two states. Normally it looks for a running camera whose
// stream has ended. After cameraLost has set the flag it waits instead for the device to be listed
// again.
void CameraMainUI::watchCamera()
{
    RealCamera* c = camera();
    if (!c)
        return;
    if (!m_cameraLost) {
        if (c->isCaptureing() && c->captureEnded())
            cameraLost();
        return;
    }
    if (c->isCaptureing() || !c->deviceListed())
        return;
    OV_LOG(ov::logger::kNotice, "ui\\CameraMainUI", __LINE__, "the camera is back: opening it again");
    // The request names no device, so the one in m_cameraSelection is opened. If that fails,
    // finishSwitch is not reached, m_cameraLost stays true and the next tick tries again. The
    // failure has then put its own texts on the tip, so the check below does not hide it.
    switchSource(SourceSwitchRequest {SourceCamera, {}});
    // The tip that told of the disconnection no longer holds.
    if (m_messageTip && m_messageTip->isVisible() && m_messageTip->text(0) == tr("The camera was disconnected"))
        m_messageTip->hide();
}

// The camera stopped delivering while in use. The screen lets it go as when
// the user turns it off, so that camera programs get the standby picture
// once its last frame is no longer fresh, and says so. The open-camera
// button is there meanwhile, and the camera is taken again when it returns
// unless the user chose another source by then.
void CameraMainUI::cameraLost()
{
    // With a screen capture running only the camera's part is taken away and the capture goes on.
    // Otherwise there is nothing left to show and the screen goes to SourceNone.
    if (captureRunning()) {
        setPipInset(false);
        stopCamera();
        m_pipModeButton->setChecked(false);
    } else {
        switchSource(SourceSwitchRequest {SourceNone, {}});
    }
    // Set after the switch above, because finishSwitch clears it. Set earlier it would be lost,
    // and watchCamera would not look for the camera's return.
    m_cameraLost = true;
    showTip(m_messageTip, tr("The camera was disconnected"), tr("Programs see the standby picture"),
        tr("It comes back when plugged in again"), false);
}

// Each stop acts only when its source runs.
void CameraMainUI::stopCamera()
{
    RealCamera* c = camera();
    if (!c || !c->isCaptureing())
        return;
    c->stopCamera();
    // setChecked() does not emit clicked, so onBtnCameraClicked is not run by this. A click() here
    // would start a second switch in the middle of the first.
    if (m_cameraButton->isChecked())
        m_cameraButton->setChecked(false);
}

void CameraMainUI::stopCapture()
{
    ScreenCapture* s = capture();
    if (!s || s->getState() == ScreenCapture::state_none)
        return;
    s->stopCapture();
    if (m_screenCapButton->isChecked())
        m_screenCapButton->setChecked(false);
    withPanel([](TabPanel& panel) { panel.setScreenCaptureChecked(false); });
}

void CameraMainUI::stopMediaFile()
{
    PlayFileControl* m = player();
    // A paused file is stopped too, as only eStopped counts as not running. This early return is
    // what lets the switch helpers call the method without knowing what was active.
    if (!m || m->playState() == PlayFileControl::eStopped)
        return;
    m->stopPlay();
    withPanel([](TabPanel& panel) { panel.clearPlayingVideo(); });
    if (m_progressTimer->isActive())
        m_progressTimer->stop();
    m_playBar->hide();
}

void CameraMainUI::stopPictures()
{
    PictureSource* s = pictures();
    if (!s || !s->isPlaying())
        return;
    s->stopPictureSource();
    withPanel([](TabPanel& panel) { panel.resetPicturePlay(); });
}

void CameraMainUI::setShowBtnOpenCameraState()
{
    m_openCamera->show();
    m_video->setImage(m_defaultImage);
    // The views that show the picture elsewhere drop the last frame too: no
    // picture stays frozen there once no source runs.
    if (m_popButton->isChecked())
        m_popupWindow->showImage(m_defaultImage);
    if (m_displayTarget == 1) {
        m_fullScreenWindow->setImage(m_defaultImage);
        m_fullScreenWindow->setOpenCameraVisible(true);
    }
}

void CameraMainUI::onBtnOpenCamera()
{
    // The panel hands over its camera page's choice.
    withPanel([this](TabPanel& panel) {
        // Copied into a member rather than passed in the request, because it is needed again
        // later: switchToCamera takes the device name from it, chooseCameraFormat the format and
        // size, and watchCamera's reopening relies on both.
        CameraChoice choice;
        panel.currentCameraSelection(&choice);
        m_cameraSelection = CameraSelection {choice.name, choice.format, choice.width, choice.height};
    });
    withPanel([](TabPanel& panel) { panel.resumeVirtualBackgroundVideo(); });
    switchSource(SourceSwitchRequest {SourceCamera, {}});
}

void CameraMainUI::onBtnCameraClicked()
{
    // A checkable button changes its state before clicked is emitted, so checked means that the
    // user wants the camera on. If it cannot be opened, switchToCamera unchecks the button again.
    if (m_cameraButton->isChecked()) {
        onBtnOpenCamera();
        return;
    }
    if (captureRunning()) {
        setPipInset(false);
        stopCamera();
        m_pipModeButton->setChecked(false);
    } else {
        switchSource(SourceSwitchRequest {SourceNone, {}});
    }
    // The user turned the camera off on purpose, so the end of a running capture must not bring it
    // back.
    m_cameraRanAtCapture = false;
    if (m_cutoutVideoActive)
        stopCutoutVideo();
}

void CameraMainUI::onBtnScreenCaptureClicked()
{
    if (m_screenCapButton->isChecked())
        withPanel([](TabPanel& panel) { panel.showCaptureTab(); });
    else
        endScreenCapture(true, true);
    // A click on the unlit button only opens the capture tab, and no capture need be running yet,
    // so the light that the click itself caused is taken back. switchToScreenCapture lights the
    // button when a capture begins.
    m_screenCapButton->setChecked(false);
}

void CameraMainUI::startScreenCapture(int type, bool force)
{
    // The type is kept, and put in the settings, even when no capture starts now, so the next
    // start uses it. A lit button means that a capture is on, and the new type is then applied at
    // once; force starts one in any case.
    m_captureType = type;
    SettingConfig::instance().m_screenCaptureType = type;
    if (m_screenCapButton->isChecked() || force)
        switchSource(SourceSwitchRequest {SourceScreenCapture, {}});
}

void CameraMainUI::stopScreenCapture()
{
    endScreenCapture(true, false);
}

// Shared by the Capture page, the capture button and the capture's own end
// (which leaves the recording and the Capture page alone).
void CameraMainUI::endScreenCapture(bool fromUser, bool fromButton)
{
    // With the camera running, only the capture and the picture in picture end and the camera's
    // picture stays. A recording goes on, since there is still something to record.
    if (cameraRunning()) {
        setPipInset(false);
        stopCapture();
        m_pipModeButton->setChecked(false);
        return;
    }
    // The camera ran when the capture began but does not now, for instance because it was
    // disconnected meanwhile. The click checks the button and opens the camera through
    // onBtnCameraClicked, so this relies on the button being unchecked, which stopCamera sees to.
    // A recording goes on here too.
    if (m_cameraRanAtCapture) {
        m_cameraButton->click();
        m_cameraRanAtCapture = false;
        return;
    }
    switchSource(SourceSwitchRequest {SourceNone, {}});
    if (!fromUser)
        return;
    // No source is left, so an end asked for by the user also ends the recording, by way of the
    // button and its usual slots. A capture that ended by itself has returned above and leaves the
    // recording running.
    if (m_recordButton->isChecked())
        m_recordButton->click();
    if (fromButton)
        withPanel([](TabPanel& panel) { panel.setScreenCaptureChecked(false); });
}

bool CameraMainUI::playMediaFile(const QString& path)
{
    if (m_cutoutVideoActive)
        if (PlayFileControl* cutout = cutoutPlayer())
            cutout->stopPlay();
    showPlayedFileName(path);
    PlayFileControl* m = player();
    if (!m)
        return false;
    // The file has to start before the switch, because switchToMediaFile reads its duration. If it
    // does not start, no switch is made, m_sourceMode keeps its value and the caller gets false.
    const bool started = m->playVideoFile(
        path.toStdWString(), nullptr, m_startRect, SettingConfig::instance().loudspeakerDevice().toStdWString());
    if (started)
        switchSource(SourceSwitchRequest {SourceMediaPlaying, {}});
    return started;
}

// The name goes on both layouts' play bars, elided before its extension.
void CameraMainUI::showPlayedFileName(const QString& path)
{
    // Only the base name is shortened, so the extension stays readable, with 50 pixels held back
    // for it. With the label 200 wide the base name gets 150. The horizontal label's width is used
    // for both layouts.
    const PlayBarText::NameParts parts = PlayBarText::fileNameParts(QDir::toNativeSeparators(path));
    const QString shown
        = QFontMetrics(font()).elidedText(parts.base, Qt::ElideRight, m_nameHorizontal->width() - 50) + parts.extension;
    m_nameVertical->setText(shown);
    m_nameHorizontal->setText(shown);
}

// Stops the playback and sets the slider back without changing m_sourceMode or the default
// picture. A full end of the source goes through switchSource with SourceNone.
void CameraMainUI::resetMediaPlayback()
{
    if (m_progressTimer->isActive())
        m_progressTimer->stop();
    if (PlayFileControl* m = player())
        m->stopPlay();
    m_progress->setValue(0);
}

// The cut-out video takes precedence over an ordinary file, the same order as in pausePlayVideo,
// so the tracks listed belong to the video that the pause button acts on. With no player the list
// is empty.
std::vector<QString> CameraMainUI::audioTracks()
{
    if (m_cutoutVideoActive)
        if (PlayFileControl* cutout = cutoutPlayer())
            return cutout->getCurrentTracks();
    if (PlayFileControl* m = player())
        return m->getCurrentTracks();
    return {};
}

void CameraMainUI::pausePlayVideo()
{
    // The click has already changed the button, so checked means play. A cut-out video is handled
    // first and without switchSource: the camera remains the source and only the video behind it
    // pauses. Its progress timer is therefore started and stopped here by hand.
    if (m_cutoutVideoActive) {
        if (PlayFileControl* cutout = cutoutPlayer()) {
            if (m_pauseButton->isChecked()) {
                startProgressTimer();
                cutout->startPlay();
            } else {
                cutout->pausePlay();
                m_progressTimer->stop();
            }
            return;
        }
    }
    // Nothing is loaded that could be paused, so the check mark made by the click is taken back.
    if (m_sourceMode != SourceMediaPlaying && m_sourceMode != SourceMediaPaused) {
        m_pauseButton->setChecked(false);
        return;
    }
    PlayFileControl* m = player();
    if (m_pauseButton->isChecked()) {
        m->startPlay();
        switchSource(SourceSwitchRequest {SourceMediaPlaying, {}});
        withPanel([](TabPanel& panel) { panel.setVideoPlayState(0); });
    } else {
        m->pausePlay();
        switchSource(SourceSwitchRequest {SourceMediaPaused, {}});
        withPanel([](TabPanel& panel) { panel.setVideoPlayState(1); });
    }
}

// The panel's way to play or pause, the counterpart of pausePlayVideo. It sets the button itself
// and does not report the state back, since the panel is where the request came from. A second
// pause changes nothing in the mode, because switchSource accepts a pause only from
// SourceMediaPlaying.
void CameraMainUI::rebackVideoState(bool play)
{
    if (m_sourceMode != SourceMediaPlaying && m_sourceMode != SourceMediaPaused) {
        m_pauseButton->setChecked(false);
        return;
    }
    PlayFileControl* m = player();
    m_pauseButton->setChecked(play);
    if (play) {
        m->startPlay();
        switchSource(SourceSwitchRequest {SourceMediaPlaying, {}});
    } else {
        m->pausePlay();
        switchSource(SourceSwitchRequest {SourceMediaPaused, {}});
    }
}

void CameraMainUI::stopPlayVideo()
{
    // Ends just the background video and leaves the camera running, so there is no switch of
    // source. The flag is cleared before the panel is told, so whatever the panel calls back finds
    // the video already ended.
    if (m_cutoutVideoActive) {
        m_cutoutVideoActive = false;
        m_video->setCutoutFlag(false);
        m_playBar->hide();
        withPanel([](TabPanel& panel) { panel.stopVirtualBackgroundVideo(); });
        update();
        return;
    }
    // Camera mode is accepted as well as the two media modes, and there the stop button turns the
    // camera off through SourceNone. In other modes, such as pictures or a screen capture, it does
    // nothing.
    if (m_sourceMode != SourceCamera && m_sourceMode != SourceMediaPlaying && m_sourceMode != SourceMediaPaused)
        return;
    m_playBar->hide();
    if (PlayFileControl* m = player())
        m->stopPlay();
    switchSource(SourceSwitchRequest {SourceNone, {}});
    // 2 stands for stopped, next to the 0 for playing and 1 for paused that pausePlayVideo sends.
    // It is sent after the switch, so the panel hears of it when m_sourceMode is already
    // SourceNone.
    withPanel([](TabPanel& panel) { panel.setVideoPlayState(2); });
}
