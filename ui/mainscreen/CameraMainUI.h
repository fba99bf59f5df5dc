#pragma once

#include "platform/win32/WinTypes.h"
#include "ui/effects/store/PendantMoveInfo.h"
#include "ui/mainscreen/CamerBasalWidget.h"
#include "ui/mainscreen/CameraSelection.h"
#include "ui/mainscreen/SourceSwitchRequest.h"
#include "ui/mainscreen/TabPanel.h"
#include "src/audio/KalaOK.h"
#include "src/recorder/Record.h"
#include "src/screencap/ScreenCapture.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <boost/any.hpp>
#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CameraMusicTrack;
class CameraPopupWidget;
class ChannelMicroSlider;
class InstructionWidget;
class KalaOK;
class MicrophoneSink;
class MicrophoneState;
class MessageTipWidget;
class OVButton;
class OVSlider;
class OVToolTips;
class OvTimerLabel;
class OvVolumeSlider;
class PictureSource;
class PlayCameraFullSreen;
class PlayFileControl;
class QAbstractButton;
class QLabel;
class QTime;
class QTimer;
class RealCamera;
class ToolButtonSlider;
class VideoDataProcess;
class WidgetVideo;
class specialeffects;
struct CallbackImg;

// The window the user works in: the preview with its play bar, the big tool
// buttons, the panel area for the source and effect pages, and the tips.
// It owns the choice of the engine's source (switchSource) and receives the
// engine's events, which reach it on the GUI thread through the dispatcher
// and are dropped once the screen is gone.
class CameraMainUI : public CamerBasalWidget {
    Q_OBJECT
public:
    explicit CameraMainUI(QWidget* parent = nullptr);
    ~CameraMainUI() override;

    // The panel area: the tab panel of the source and effect pages goes
    // here, and its signals reach the screen's slots; the screen runs
    // without one too.
    void setTabPanel(TabPanel* panel);
    TabPanel* tabPanel() const { return m_tabPanel; }
    QWidget* panelArea() const { return m_panelArea; }

    // Usage reports; the application object's by default.
    void setUsageReporter(std::function<void(int, const QString&)> report) { m_usage = std::move(report); }

    void switchSource(SourceSwitchRequest request);
    bool playMediaFile(const QString& path);
    void resetMediaPlayback();
    void startScreenCapture(int type, bool force);
    void stopScreenCapture();
    std::vector<QString> audioTracks();
    void saveAll();
    void showBottomBar(bool show, bool showControls);
    QAbstractButton* lastPopupButton() const { return m_trackPopupButton; }
    void setBottomBarLayout(bool horizontal);

    // The engine's events, on the GUI thread.
    void onVideoData(boost::shared_ptr<CallbackImg> frame);
    void onCaptureEvent(ScreenCapture::capture_event event, const boost::any& payload);
    void onRecordEvent(Record::record_event event, const boost::any& payload);
    void onMicrophoneEvent(KalaOK::MicrophoneEvent event);

    int sourceMode() const { return m_sourceMode; }
    int captureType() const { return m_captureType; }
    bool cameraRanAtCapture() const { return m_cameraRanAtCapture; }
    WidgetVideo* preview() const { return m_video; }
    MessageTipWidget* messageTip() const { return m_messageTip; }
    const CameraSelection& cameraSelection() const { return m_cameraSelection; }
    void setCameraSelection(const CameraSelection& selection) { m_cameraSelection = selection; }

    // Named children, for the screen's own layout code and for tests.
    OVButton* button(const char* objectName) const;
    QLabel* totalTimeLabel() const { return m_totalTime; }
    QLabel* horizontalNameLabel() const { return m_nameHorizontal; }
    OVSlider* progressSlider() const { return m_progress; }
    QWidget* playBar() const { return m_playBar; }

    // Recording, snapshots and effect pictures.
    void startRecording();
    void stopRecord();
    QImage currentPreviewImage() const;
    QString saveSnapshot(const QImage& image);
    QString saveEffectPicture(int number, const QImage& image);
    QString recordFilePath() const { return m_recordFilePath; }

    // The controls around the preview.
    // Whether the preview shows no source (none chosen yet, or it ended).
    bool noSourceShows() const;
    void exchangeLayout();
    void applyMicVolumeSetting();
    void applyMediaVolumeSetting();
    void storeVolumeSettings();
    void updateBottomBarVisibility();
    void setAudioTone(int tone);
    void setAudioTrack(int index);
    int displayTarget() const { return m_displayTarget; }
    int rotation() const { return m_rotation; }
    CameraPopupWidget* popupWindow() const { return m_popupWindow; }
    PlayCameraFullSreen* fullScreenWindow() const { return m_fullScreenWindow; }
    OvTimerLabel* recordTimeLabel() const { return m_recordTime; }
    QTimer* recordTimer() const { return m_recordTimer; }
    MessageTipWidget* recordPrompt() const { return m_recordPrompt; }
    // The live-effect window and the track pop-up, made on first use.
    specialeffects* liveEffectWindow() const { return m_liveEffectWindow; }
    CameraMusicTrack* musicTrackPopup() const { return m_musicTrackPopup; }

signals:
    void closeActionTriggered();

public slots:
    void showSwitch();
    void minimizeSwitch();
    void onPopMainWidget();
    void onTitleSettingClicked();
    void setMusicTrackCheck();
    void onIsShowBottomWidget(bool show);
    void onShowCameraScreen();
    void onBtnRightClicked();
    void onChangeCursorShape(bool eyedropper);
    void onAddPendantFromEffect(PendantMoveInfo info);
    void onDelPendantFromEffect(const QString& name);
    void onMovePendant(PendantMoveInfo info);
    void onShowVirbackUse();
    void clickedClosed() override;

    void onBtnOpenCamera();
    void onBtnCameraClicked();
    void onBtnScreenCaptureClicked();
    void pausePlayVideo();
    void stopPlayVideo();
    void rebackVideoState(bool play);
    void setShowBtnOpenCameraState();

    void onBtnScreenRecordClicked();
    void onStartRecord();
    void onTimerOutSlot();
    void onIsChangeMode();
    void onIsAgreeChangeMode(bool agree);
    void onTakePictureClicked();
    void onGetEffectPicture(int index);

    void onShowCameraMicroSlider();
    void onPlayFileSoundLevel();
    void onChangeCameraVoiceIcon(bool bChecked);
    void onChangeCameraMicroIcon(bool bChecked);
    void onShowRotateButton(bool bFlag);
    void onHideFullCameraScreen(bool bFlag);
    void onBtnPopupClicked();
    void onClosePopupScreenClicked();
    void updatePlayProgress();
    void videoProgressChanged(int nValue);
    void onChangePlayFileLevel(int value);
    void onChangeMicroPlayFileLevel(int value);
    void setVolumeMute();
    void onMicroChangeSlot();
    void onRotateVideo();
    void onChangePipMode();
    void onChangePos();
    void onShowPlayTools(bool bShow, const QString& strPath);
    void onResetPlaySetting(bool bVideo);
    void onResetPlaySetting();
    void onPushStreamState(bool bStart);
    void onBtnLiveEffectsClicked();
    void onCloseEffectClicked();
    void onMusicTrackClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Construction steps.
    void buildForm();
    void buildPlayBar();
    void buildPipTools();
    void buildBigButtons();
    void styleButtons();
    void wirePlayTools();
    void applyButtonPictures(bool vertical);
    void applyPlayBarPictures();
    void wireControls();
    void initMicrophone();
    void showRecordClock(const QTime& time);
    // Stops the recording and says why: a cause and what became of the
    // recording (by default that it stopped), or the recording folder.
    void recordingFailed(const QString& cause = QString(), const QString& hint = QString(), const QString& title = QString());
    void onRecordCaptureEvent(ScreenCapture::capture_event event);
    void registerPipelineCallbacks();
    // The engine fits a preview only while one is seen: this window shown
    // and not minimised, or the pop-out or full-screen view showing it.
    void updatePreviewFeed();
    void registerEventCallbacks();
    void registerSetupHost();
    void chooseDefaultSoundDevices();
    void placeOnScreen();
    void loadStickers();
    // Says once a run, in the screen's tip box, that the settings file
    // cannot keep the user's settings.
    void reportSettingsProblem();

    // Source switching steps.
    bool switchToCamera(const SourceSwitchRequest& request);
    void switchToScreenCapture();
    void switchToMediaFile();
    void switchToPictures();
    void switchToNothing();
    void finishSwitch(int mode);
    void chooseCameraFormat();
    void hideOpenCameraButton();
    void stopCamera();
    // While the camera runs: whether its stream ended by itself (unplugged,
    // failed). After that: whether it is back, to take it again.
    void watchCamera();
    void cameraLost();
    void stopCapture();
    void stopMediaFile();
    void stopPictures();
    void endScreenCapture(bool fromUser, bool fromButton);
    void setPipInset(bool on);
    void stopCutoutVideo();
    void startProgressTimer();
    void showPlayedFileName(const QString& path);
    void showTip(
        MessageTipWidget*& tip, const QString& first, const QString& second, const QString& third, bool lowIcon);

    void report(int type, const QString& text);
    // Runs `call` on the tab panel when there is one.
    template <class Call> void withPanel(Call call)
    {
        if (m_tabPanel)
            call(*m_tabPanel);
    }

    RealCamera* camera() const;
    VideoDataProcess* pipeline() const;
    PlayFileControl* player() const;
    PlayFileControl* cutoutPlayer() const;
    ScreenCapture* capture() const;
    PictureSource* pictures() const;
    KalaOK* sound() const;
    bool cameraRunning() const;
    bool captureRunning() const;

    // Form.
    WidgetVideo* m_video = nullptr;
    QWidget* m_playBar = nullptr;
    QLabel* m_edgeLine = nullptr;
    QLabel* m_nameVertical = nullptr;
    QWidget* m_container = nullptr;
    OVSlider* m_progress = nullptr;
    OVButton* m_stopButton = nullptr;
    OVButton* m_pauseButton = nullptr;
    OVButton* m_nextButton = nullptr;
    ToolButtonSlider* m_voiceButton = nullptr;
    OVSlider* m_voiceSlider = nullptr;
    QLabel* m_nameHorizontal = nullptr;
    QLabel* m_elapsedTime = nullptr;
    QLabel* m_totalTime = nullptr;
    ToolButtonSlider* m_volumeButton = nullptr;
    OVButton* m_trackButton = nullptr;
    OVButton* m_openCamera = nullptr;
    OvTimerLabel* m_recordTime = nullptr;
    QWidget* m_pipTools = nullptr;
    OVButton* m_popButton = nullptr;
    OVButton* m_pipModeButton = nullptr;
    OVButton* m_changePosButton = nullptr;
    OVButton* m_rotateButton = nullptr;
    OVButton* m_screenCapButton = nullptr;
    OVButton* m_snapshotButton = nullptr;
    OVButton* m_cameraButton = nullptr;
    OVButton* m_recordButton = nullptr;
    OVButton* m_liveEffectsButton = nullptr;
    OVButton* m_changeModeButton = nullptr;
    OvVolumeSlider* m_horizontalSlider = nullptr;
    QWidget* m_panelArea = nullptr;

    // State.
    ChannelMicroSlider* m_mediaVolumePopup = nullptr;
    ChannelMicroSlider* m_micVolumePopup = nullptr;
    QPointer<TabPanel> m_tabPanel;
    int m_displayTarget = 0; // 0 this window, 1 full screen, 2 pop-out
    bool m_previewFed = true; // whether the engine hands this screen previews
    bool m_shownOnce = false;
    QTimer* m_recordTimer = nullptr;
    int m_recordSeconds = 0;
    QString m_recordFilePath;
    int m_sourceMode = SourceBeforeFirstSwitch;
    QImage m_defaultImage;
    CameraSelection m_cameraSelection;
    int m_captureType = 2;
    MessageTipWidget* m_messageTip = nullptr;
    MessageTipWidget* m_recordPrompt = nullptr;
    RECT m_startRect {0, 0, 480, 640};
    QTimer* m_progressTimer = nullptr;
    QAbstractButton* m_trackPopupButton = nullptr;
    unsigned char m_volumePopupKind = 1; // 0 microphone, 1 played file
    int m_rotation = 0;
    bool m_cameraRanAtCapture = false;
    int m_lastOutputWidth = 0;
    int m_lastOutputHeight = 0;
    QPixmap m_eyedropperCursor;
    bool m_modeChangeByUser = true;
    // The Live page asked for a push and has not stopped it.
    bool m_pushOn = false;
    // A broken push is logged once, however many sends fail after the break.
    bool m_pushBreakLogged = false;
    // What the hot key last asked for: it toggles this, not what the window
    // shows; the window's state at the first press is the start.
    std::optional<bool> m_switchShown;
    bool m_cutoutVideoActive = false;
    QTimer* m_cameraWatch = nullptr;
    // The camera, the screen's source, went away and is to be taken again
    // when it returns, unless the user chooses another source meanwhile.
    bool m_cameraLost = false;
    OVToolTips* m_buttonTip = nullptr;
    InstructionWidget* m_instructionWindow = nullptr;
    specialeffects* m_liveEffectWindow = nullptr;
    CameraMusicTrack* m_musicTrackPopup = nullptr;
    bool m_cutoutMuted = false;
    int m_cutoutLevel = 100;

    std::function<void(int, const QString&)> m_usage;

    CameraPopupWidget* m_popupWindow = nullptr;
    PlayCameraFullSreen* m_fullScreenWindow = nullptr;
    std::unique_ptr<MicrophoneSink> m_micSink;
    std::unique_ptr<MicrophoneState> m_mic;
};

// The frame rate of the four video sources from the stored choice; run once
// when the screen is built.
void applyStoredFrameRate();
