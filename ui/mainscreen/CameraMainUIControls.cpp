// The controls on and around the main camera screen's preview: play bar,
// sound, picture-in-picture strip, rotation, pop-out and full screen, the
// layout exchange and the stored frame rate.
#include "ui/mainscreen/CameraMainUI.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "src/audio/KalaOK.h"
#include "src/capture/RealCamera.h"
#include "src/media/PlayFileControl.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/recorder/Record.h"
#include "src/screencap/PictureSource.h"
#include "src/screencap/ScreenCapture.h"
#include "ui/livesound/LiveEffectsOpener.h"
#include "ui/livesound/specialeffects.h"
#include "ui/mainscreen/CameraPopupWidget.h"
#include "ui/mainscreen/PlayCameraFullSreen.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "ui/mainscreen/core/ClockTexts.h"
#include "ui/mainscreen/core/FrameRateRule.h"
#include "ui/mainscreen/core/MicrophoneState.h"
#include "ui/mainscreen/core/ScreenLayout.h"
#include "ui/setup/CameraMusicTrack.h"
#include "ui/setup/SetupHost.h"
#include "widgets/ChannelMicroSlider.h"
#include "widgets/OVButton.h"
#include "widgets/OVSlider.h"
#include "widgets/OvTimerLabel.h"
#include "widgets/OvVolumeSlider.h"
#include "widgets/ToolButtonSlider.h"

#include <QCursor>
#include <QLabel>
#include <QSettings>
#include <QTimer>

namespace {

// Each tip names what a click will do next, not the present state: the muted microphone shows
// "turn on microphone". The text is translated at the first call and then kept, so a translator
// installed later does not change it.
const QString& mutedMicTip()
{
    static const QString text = QObject::tr("打开麦克风");
    return text;
}

const QString& openMicTip()
{
    static const QString text = QObject::tr("关闭麦克风");
    return text;
}

// The microphone calls go to the engine's sound capture, when there is one.
class EngineMicrophone final : public MicrophoneSink {
public:
    bool startCapture() override
    {
        KalaOK* k = sound();
        // The sound capture reports success as 0, while this interface reports it as true. With no
        // engine sound the answer is false, the same as a failed start.
        return k && k->startCapture() == 0;
    }
    void stopCapture() override
    {
        if (KalaOK* k = sound())
            k->stopCapture();
    }
    bool startRender() override
    {
        KalaOK* k = sound();
        return k && k->startRender() == 0;
    }
    void setSoundLevel(int level) override
    {
        if (KalaOK* k = sound())
            k->setSoundLevel(level);
    }
    void setTestSoundInLevel(int level) override
    {
        if (KalaOK* k = sound())
            k->setTestSoundInLevel(level);
    }

private:
    // Looked up afresh for each call, so no pointer outlives a sound object that the engine
    // replaces or drops. The caller gets a plain pointer and does not own it.
    static KalaOK* sound() { return HalvaneInterface::instance().kalaOK().get(); }
};

} // namespace

// Gives the rule the stored setting and a way to read the file, then hands the resulting rate to
// whichever sources exist at that moment. A source created later gets nothing from this call.
void applyStoredFrameRate()
{
    const std::optional<int> rate = FrameRateRule::rate(SettingConfig::instance().frameRate(), [] {
        // Read again from the file itself, not from the store's memory.
        QSettings file(SettingConfig::settingFilePath(), QSettings::IniFormat);
        // A missing key, or text that is not a number, reads as 0.
        return file.value(QStringLiteral("frameRate/type"), 0).toInt();
    });
    // No rate from the rule means the sources keep the one they have.
    if (!rate)
        return;
    HalvaneInterface& engine = HalvaneInterface::instance();
    if (auto& p = engine.pictureSource())
        p->setFrameRate(*rate);
    if (auto& c = engine.realCamera())
        c->setFrameRate(*rate);
    if (auto& f = engine.playFileControl())
        f->setFrameRate(*rate);
    if (auto& s = engine.screenCapture())
        s->setFrameRate(*rate);
}

// Connects the widgets to their slots. It must run once, after the widgets exist: a second run
// would double most connections, so one click would act twice, and would create another
// full-screen window.
void CameraMainUI::wireControls()
{
    // Comes first because the volume slots connected below use m_mic without checking it.
    initMicrophone();
    // valueChanged also fires when code moves the slider, so updatePlayProgress() and
    // onShowPlayTools() reach videoProgressChanged() as well, not just the user's drag.
    connect(m_progress, &QSlider::valueChanged, this, &CameraMainUI::videoProgressChanged);
    connect(m_mediaVolumePopup, &ChannelMicroSlider::iconStateChange, this, &CameraMainUI::onChangeCameraVoiceIcon);
    // clicked, unlike toggled, is not emitted by setChecked(). Code can therefore set the button
    // without running the slot, and must call the slot itself when it wants the effect.
    connect(m_voiceButton, &QAbstractButton::clicked, this, &CameraMainUI::onPlayFileSoundLevel);
    connect(m_micVolumePopup, &ChannelMicroSlider::iconStateChange, this, &CameraMainUI::onChangeCameraMicroIcon);
    connect(m_micVolumePopup, &ChannelMicroSlider::sliderValueChanged, this, &CameraMainUI::onChangeMicroPlayFileLevel);
    // A held volume slider is written once, at its release.
    for (QSlider* volume :
        {static_cast<QSlider*>(m_voiceSlider), static_cast<QSlider*>(m_micVolumePopup->verticalSlider())}) {
        connect(volume, &QSlider::sliderPressed, this, [] { SettingConfig::instance().beginDrag(); });
        connect(volume, &QSlider::sliderReleased, this, [] { SettingConfig::instance().endDrag(); });
    }
    connect(m_volumeButton, &ToolButtonSlider::mouseEnter, this, &CameraMainUI::onShowCameraMicroSlider);
    connect(m_volumeButton, &QAbstractButton::clicked, this, &CameraMainUI::setVolumeMute);
    connect(m_popButton, &QAbstractButton::clicked, this, &CameraMainUI::onBtnPopupClicked);
    connect(m_recordButton, &QAbstractButton::clicked, this, &CameraMainUI::onBtnScreenRecordClicked);
    connect(m_snapshotButton, &QAbstractButton::clicked, this, &CameraMainUI::onTakePictureClicked);
    connect(m_changeModeButton, &QAbstractButton::clicked, this, &CameraMainUI::onIsChangeMode);
    connect(m_rotateButton, &QAbstractButton::clicked, this, &CameraMainUI::onRotateVideo);
    connect(m_pipModeButton, &QAbstractButton::clicked, this, &CameraMainUI::onChangePipMode);
    connect(m_changePosButton, &QAbstractButton::clicked, this, &CameraMainUI::onChangePos);
    connect(m_trackButton, &QAbstractButton::clicked, this, &CameraMainUI::onMusicTrackClicked);
    connect(m_liveEffectsButton, &QAbstractButton::clicked, this, &CameraMainUI::onBtnLiveEffectsClicked);
    // Queued, so the strip changes from the event loop after the preview has finished the work
    // that sent the signal.
    connect(m_video, &WidgetVideo::eShowRotateButton, this, &CameraMainUI::onShowRotateButton, Qt::QueuedConnection);
    m_fullScreenWindow = new PlayCameraFullSreen(this);
    connect(m_fullScreenWindow, &PlayCameraFullSreen::ehideFullScreen, this, &CameraMainUI::onHideFullCameraScreen);
}

void CameraMainUI::initMicrophone()
{
    // The sink is made first because the state is built on a reference to it, and it must live as
    // long as the state does.
    m_micSink = std::make_unique<EngineMicrophone>();
    m_mic = std::make_unique<MicrophoneState>(*m_micSink);
}

// ---- Play bar ----

void CameraMainUI::updatePlayProgress()
{
    // Called while a file plays. An active cutout video takes the bar over from the main player;
    // if its player is gone, the main one is used.
    PlayFileControl* cut = cutoutPlayer();
    if (m_cutoutVideoActive && cut) {
        const int p = cut->getCurrentPosition();
        if (m_progress->isVisible())
            m_elapsedTime->setText(ClockTexts::position(p));
        m_progress->setValue(p);
        return;
    }
    PlayFileControl* media = player();
    const int p = media ? media->getCurrentPosition() : 0;
    // The main player's progress is drawn only while the picture is in this window (target 0), not
    // in full screen (1) or the pop-out (2).
    if (m_displayTarget != 0)
        return;
    if (m_progress->isVisible())
        m_elapsedTime->setText(ClockTexts::position(p));
    // A changed value goes on to videoProgressChanged(), which reads the position again and seeks
    // only if the two differ.
    m_progress->setValue(p);
}

// Serves both the user's drag and moves made by code. With the player at 5000, a slider value of
// 5000 causes no seek, while 9000 moves the player there.
void CameraMainUI::videoProgressChanged(int nValue)
{
    PlayFileControl* media = player();
    PlayFileControl* cut = cutoutPlayer();
    // A missing player counts as stopped. When neither player is running the move is ignored, so
    // resetting the slider does not seek in a stopped file.
    const bool mediaStopped = !media || media->playState() == PlayFileControl::eStopped;
    if (mediaStopped && (!cut || cut->playState() == PlayFileControl::eStopped))
        return;
    PlayFileControl* target = m_cutoutVideoActive ? cut : media;
    if (!target)
        return;
    const int p = target->getCurrentPosition();
    if (p != nValue)
        target->setCurrentPosition(nValue);
    m_elapsedTime->setText(ClockTexts::position(p));
}

// Turns the play bar over to the cutout video, or gives it back. Giving it back clears the flags
// and stops the timer, but leaves the bar's range and texts for the next owner to set.
void CameraMainUI::onShowPlayTools(bool bShow, const QString& strPath)
{
    // Set before the slider is touched: setRange() and setValue() below can fire valueChanged, and
    // videoProgressChanged() picks the player to seek by this flag.
    m_cutoutVideoActive = bShow;
    m_video->setCutoutFlag(bShow);
    if (!bShow) {
        m_progressTimer->stop();
        return;
    }
    // A null path keeps the file name already shown. An empty but non-null string is still passed
    // on.
    if (!strPath.isNull())
        showPlayedFileName(strPath);
    m_pauseButton->setChecked(true);
    PlayFileControl* cut = cutoutPlayer();
    // Without a cutout player the duration is 0, so the range collapses to 0..0 and the slider
    // cannot move.
    const int d = cut ? cut->getDuration() : 0;
    m_totalTime->setText(ClockTexts::duration(d));
    m_progress->setRange(0, d);
    m_progress->setValue(0);
    startProgressTimer();
}

// ---- Played-file sound ----

void CameraMainUI::onPlayFileSoundLevel()
{
    // A checked button means muted. Muting sends level 0 to the player but leaves the slider where
    // it was: with the slider at 60, muting sends 0 and unmuting sends 60 again.
    PlayFileControl* cut = cutoutPlayer();
    const bool muted = m_voiceButton->isChecked();
    if (m_cutoutVideoActive) {
        if (!cut)
            return;
        cut->setSoundLevel(muted ? 0 : m_voiceSlider->value());
        m_cutoutMuted = muted;
    } else if (PlayFileControl* media = player()) {
        media->setSoundLevel(muted ? 0 : m_voiceSlider->value());
    }
    m_voiceSlider->setEnabled(!muted);
    // A cutout's mute is remembered in m_cutoutMuted and is not saved from here; the main player's
    // mute is a stored setting, saved even when no player exists.
    if (!(m_cutoutVideoActive && cut))
        storeVolumeSettings();
}

void CameraMainUI::onChangeCameraVoiceIcon(bool bChecked)
{
    // setChecked() emits no clicked signal, so the slot is called by hand.
    m_voiceButton->setChecked(bChecked);
    onPlayFileSoundLevel();
}

void CameraMainUI::onChangePlayFileLevel(int v)
{
    // While muted, a slider move must not reach the player, or it would become audible with the
    // button still showing mute.
    if (m_voiceButton->isChecked())
        return;
    // The cutout's level is kept in m_cutoutLevel for onResetPlaySetting(false) to put back, and
    // is not saved here.
    if (m_cutoutVideoActive) {
        if (PlayFileControl* cut = cutoutPlayer()) {
            cut->setSoundLevel(v);
            m_cutoutLevel = v;
        }
        return;
    }
    if (PlayFileControl* media = player())
        media->setSoundLevel(v);
    storeVolumeSettings();
}

// Puts the button and slider back to one player's values. False restores the cutout's own mute and
// level if a cutout is active and has a player; every other case returns to the stored main
// settings and ends the cutout state.
void CameraMainUI::onResetPlaySetting(bool bVideo)
{
    if (!bVideo && m_cutoutVideoActive && cutoutPlayer()) {
        m_voiceButton->setChecked(m_cutoutMuted);
        m_voiceSlider->setValue(m_cutoutLevel);
    } else {
        SettingConfig& store = SettingConfig::instance();
        // Cleared before the slider moves, because setValue() can run onChangePlayFileLevel(),
        // which would otherwise send the main level to the cutout player and record it as the
        // cutout's.
        m_cutoutVideoActive = false;
        // The button goes before the slider, so that onChangePlayFileLevel() already sees whether
        // the sound is muted.
        m_voiceButton->setChecked(!store.m_mediaSoundOn);
        m_voiceSlider->setValue(store.m_mediaVolume);
    }
    m_voiceSlider->setEnabled(!m_voiceButton->isChecked());
}

void CameraMainUI::onResetPlaySetting()
{
    onResetPlaySetting(true);
}

void CameraMainUI::applyMediaVolumeSetting()
{
    SettingConfig& store = SettingConfig::instance();
    PlayFileControl* media = player();
    if (!store.m_mediaSoundOn) {
        m_voiceButton->setChecked(true);
        if (media)
            media->setSoundLevel(0);
    } else {
        m_voiceButton->setChecked(false);
        if (media)
            media->setSoundLevel(store.m_mediaVolume);
    }
    // The slider gets the stored volume even when the sound is off. With 60 stored and sound off,
    // the player gets 0 and the slider shows 60, ready for unmuting. The unique connection below
    // lets this method run repeatedly without handling a change twice.
    m_voiceSlider->setValue(store.m_mediaVolume);
    // Connected only now, so the stored value is not handled as a change.
    connect(m_voiceSlider, &QSlider::valueChanged, this, &CameraMainUI::onChangePlayFileLevel, Qt::UniqueConnection);
}

// Collects all four values from the widgets and the microphone state, whichever of them changed.
// Callers must therefore bring the widgets up to date first, or an old value is written back.
void CameraMainUI::storeVolumeSettings()
{
    SettingConfig& store = SettingConfig::instance();
    store.m_micVolume = m_micVolumePopup->value();
    store.m_micMuted = m_mic->muted();
    store.m_mediaVolume = m_voiceSlider->value();
    // The stored flag says that the sound is on, while the button is checked when it is off, hence
    // the negation.
    store.m_mediaSoundOn = !m_voiceButton->isChecked();
    store.requestSave();
}

void CameraMainUI::setAudioTone(int tone)
{
    PlayFileControl* cut = cutoutPlayer();
    // The tone goes to the cutout's player if one is active and present, else to the main player.
    // setAudioTrack() chooses the same way.
    PlayFileControl* target = m_cutoutVideoActive && cut ? cut : player();
    if (target)
        target->SetAudioTone(tone);
}

void CameraMainUI::setAudioTrack(int index)
{
    PlayFileControl* cut = cutoutPlayer();
    PlayFileControl* target = m_cutoutVideoActive && cut ? cut : player();
    if (target)
        target->setCurrentTrackIndex(index);
}

void CameraMainUI::updateBottomBarVisibility()
{
    // The pointer position is in screen coordinates, so the preview's rectangle is mapped to the
    // screen before the two are compared.
    const QRect area(m_video->mapToGlobal(QPoint(0, 0)), m_video->size());
    if (area.contains(QCursor::pos())) {
        m_playBar->show();
        m_container->show();
        m_playBar->raise();
    } else {
        showBottomBar(false, false);
    }
}

// ---- Microphone ----

void CameraMainUI::setVolumeMute()
{
    // The button has already toggled when clicked arrives, so this is the new state.
    const bool muted = m_volumeButton->isChecked();
    m_volumeButton->setToolTip(muted ? mutedMicTip() : openMicTip());
    m_mic->setMuted(muted, SettingConfig::instance().m_micVolume);
    m_micVolumePopup->setVoiceOn(!muted);
    // Must come before storeVolumeSettings(), which takes the microphone volume from this pop-up.
    m_micVolumePopup->setValue(m_mic->savedLevel());
    storeVolumeSettings();
}

void CameraMainUI::onChangeCameraMicroIcon(bool bChecked)
{
    m_volumeButton->setChecked(bChecked);
    setVolumeMute();
}

void CameraMainUI::onChangeMicroPlayFileLevel(int v)
{
    // The microphone state decides, from the level and whether the pop-up is visible, if the move
    // counts as a change to be saved.
    if (m_mic->changeLevel(v, m_micVolumePopup->isVisible()))
        storeVolumeSettings();
}

void CameraMainUI::onShowCameraMicroSlider()
{
    if (!m_micVolumePopup)
        return;
    // While muted, the level to return to is held by the microphone state; otherwise the stored
    // volume is the current one.
    m_micVolumePopup->setValue(m_volumeButton->isChecked() ? m_mic->savedLevel() : SettingConfig::instance().m_micVolume);
    m_volumePopupKind = 0;
    const QPoint at = m_volumeButton->mapTo(this, QPoint(0, 0));
    // The pop-up grows upward over the button, its bottom one pixel below the button's. A button
    // at (200, 500), 30 high, with a pop-up 150 high puts it at (197, 381), ending at 531.
    m_micVolumePopup->move(at.x() - 3, at.y() + m_volumeButton->height() - m_micVolumePopup->height() + 1);
    m_micVolumePopup->popup();
}

void CameraMainUI::applyMicVolumeSetting()
{
    SettingConfig& store = SettingConfig::instance();
    // The stored values go through the microphone state first, and the widgets are then set from
    // that state. Setting the button here emits no clicked, so setVolumeMute() does not run.
    m_mic->apply(store.m_micVolume, store.m_micMuted);
    m_volumeButton->setChecked(m_mic->muted());
    m_volumeButton->setToolTip(m_mic->muted() ? mutedMicTip() : openMicTip());
    m_micVolumePopup->setVoiceOn(!m_mic->muted());
    m_micVolumePopup->setValue(m_mic->savedLevel());
    // The sound settings may have changed the loudspeaker the scene sounds use.
    if (m_liveEffectWindow)
        m_liveEffectWindow->resetSceneSound();
}

// ---- Live effects and the track pop-up ----

void CameraMainUI::onBtnLiveEffectsClicked()
{
    if (!m_liveEffectsButton->isChecked()) {
        if (m_liveEffectWindow) {
            // The keyboard hook goes off before the window hides, so keys are not caught for a
            // window nobody sees. The window itself is kept for the next opening.
            m_liveEffectWindow->setKeyboardHookEnabled(false);
            m_liveEffectWindow->hide();
        }
        return;
    }
    if (!m_liveEffectWindow) {
        // Created at first use. The connection is made in the same branch, so reopening the window
        // does not add a second one.
        m_liveEffectWindow = LiveEffectsOpener::create(this);
        connect(m_liveEffectWindow, &specialeffects::closeClicked, this, &CameraMainUI::onCloseEffectClicked);
    }
    // Its left edge touches the content's right edge, bottoms level.
    m_liveEffectWindow->move(mapToGlobal(QPoint(widgetTop->width(), height() - m_liveEffectWindow->height())));
    m_liveEffectWindow->setKeyboardHookEnabled(true);
    m_liveEffectWindow->showLoading();
}

void CameraMainUI::onCloseEffectClicked()
{
    // Emits no clicked, so onBtnLiveEffectsClicked() does not run as well.
    m_liveEffectsButton->setChecked(false);
    if (!m_liveEffectWindow)
        return;
    m_liveEffectWindow->setKeyboardHookEnabled(false);
    m_liveEffectWindow->saveLiveEffectData();
}

void CameraMainUI::onMusicTrackClicked()
{
    if (!m_trackButton->isChecked()) {
        setMusicTrackCheck();
        return;
    }
    if (!m_musicTrackPopup)
        m_musicTrackPopup = new CameraMusicTrack(m_video);
    // Refreshed before the move, which reads the pop-up's size.
    m_musicTrackPopup->refreshTracks();
    // Places it in the preview's right corner, directly above the play bar, in the preview's
    // coordinates. For a 640x480 preview, a bar 40 high and a pop-up of 200x100 this gives (440,
    // 340).
    m_musicTrackPopup->move(m_video->width() - m_musicTrackPopup->width(),
        m_video->height() - m_playBar->height() - m_musicTrackPopup->height());
    m_musicTrackPopup->show();
    m_trackPopupButton = m_trackButton;
    // The controls keep whatever visibility they had.
    m_playBar->show();
    m_playBar->raise();
}

// The settings dialog, its sound page and the track pop-up reach this screen
// through the setup host; a call after the screen is gone does nothing.
void CameraMainUI::registerSetupHost()
{
    SetupHost& host = SetupHost::instance();
    // Becomes null by itself when the screen is destroyed. Capturing this directly would leave the
    // host's callbacks with a dangling pointer. Callbacks that return something then give an empty
    // list or a null pointer.
    QPointer<CameraMainUI> self(this);
    host.applyMicVolumeSetting = [self] {
        if (self)
            self->applyMicVolumeSetting();
    };
    host.audioTracks = [self] {
        QStringList names;
        if (self) {
            for (const QString& name : self->audioTracks())
                names << name;
        }
        return names;
    };
    host.setAudioTrack = [self](int trackId) {
        if (self)
            self->setAudioTrack(trackId);
    };
    host.setAudioTone = [self](int tone) {
        if (self)
            self->setAudioTone(tone);
    };
    host.lastPopupButton = [self]() -> QWidget* { return self ? self->lastPopupButton() : nullptr; };
    host.setMusicTrackCheck = [self] {
        if (self)
            self->setMusicTrackCheck();
    };
    host.updateBottomBarVisibility = [self] {
        if (self)
            self->updateBottomBarVisibility();
    };
    host.showBottomBar = [self](bool show, bool flag) {
        if (self)
            self->showBottomBar(show, flag);
    };
}

void CameraMainUI::onMicroChangeSlot()
{
    KalaOK* k = sound();
    if (!k)
        return;
    const short level = k->getSountInWaves();
    // A negative reading is dropped and the meter keeps its last level. The level is written
    // straight into the field, so the repaint has to be requested.
    if (level >= 0) {
        m_horizontalSlider->m_level = level;
        m_horizontalSlider->update();
    }
}

// ---- Picture-in-picture strip ----

void CameraMainUI::onShowRotateButton(bool bFlag)
{
    RealCamera* c = camera();
    // The two picture-in-picture buttons and the strip's width are settled before the strip
    // appears. When nothing is being captured they stay as last set, and only the strip's
    // visibility follows the flag.
    if (bFlag && c && c->isCaptureing()) {
        VideoDataProcess* p = pipeline();
        const bool pip = p && p->getPipModeState() != 0;
        m_pipModeButton->setVisible(pip);
        m_changePosButton->setVisible(pip);
        m_pipTools->setFixedWidth(pip ? 154 : 86);
    }
    m_pipTools->setVisible(bFlag);
}

void CameraMainUI::onChangePipMode()
{
    // The mode and the exchange button's picture depend on both this button and the layout button,
    // so exchangeLayout() has to translate the mode when the layout changes.
    const ScreenLayout::PipChoice choice =
        ScreenLayout::pipModeChoice(m_pipModeButton->isChecked(), m_changeModeButton->isChecked());
    VideoDataProcess* p = pipeline();
    if (m_pipModeButton->isChecked()) {
        m_changePosButton->setPicture(choice.exchangePicture);
        if (p)
            p->setIsPipMode(PipMode(choice.mode));
        return;
    }
    if (p) {
        p->setIsPipMode(PipMode(choice.mode));
        // Leaving the checked state also puts the inset back, at the place that matches the
        // current exchange state. The checked branch leaves the inset alone.
        if (p->getPipPosState())
            m_video->placeCaptureInset();
        else
            m_video->placeDefaultInset();
    }
    m_changePosButton->setPicture(choice.exchangePicture);
}

void CameraMainUI::onChangePos()
{
    VideoDataProcess* p = pipeline();
    if (!p)
        return;
    // Read before the exchange, so it is the old state: if the pictures were swapped, they now
    // return to normal and the default inset applies.
    const bool swapped = p->getPipPosState();
    p->exchangePipPos(!swapped);
    if (swapped)
        m_video->placeDefaultInset();
    else
        m_video->placeCaptureInset();
}

void CameraMainUI::onRotateVideo()
{
    const ScreenLayout::Rotation next = ScreenLayout::nextRotation(m_rotation);
    // The state advances even without a pipeline; only the degrees are passed on.
    m_rotation = next.state;
    if (VideoDataProcess* p = pipeline())
        p->setRotateValue(next.degrees);
}

// ---- Pop-out and full screen ----

void CameraMainUI::onBtnPopupClicked()
{
    const bool popped = m_popButton->isChecked();
    const bool horizontal = !m_changeModeButton->isChecked();
    m_popupWindow->setPreviewSize(popped, horizontal);
    m_video->setPoppedOut(popped);
    // Where the preview is drawn: 0 this window, 1 full screen, 2 the pop-out. The slots here call
    // updatePreviewFeed() right after each change.
    m_displayTarget = popped ? 2 : 0;
    updatePreviewFeed();
    if (!popped) {
        // Replaces the last frame, so the pop-out does not show an old picture when it is next
        // opened.
        m_popupWindow->showImage(m_defaultImage);
        m_popupWindow->hide();
        return;
    }
    m_popupWindow->move(pos() + ScreenLayout::popoutOffset(horizontal));
    m_popupWindow->showWindow();
    m_popupWindow->raise();
    m_video->setImage(m_defaultImage);
}

void CameraMainUI::onClosePopupScreenClicked()
{
    m_displayTarget = 0;
    updatePreviewFeed();
    m_popupWindow->setPreviewSize(false, !m_changeModeButton->isChecked());
    m_popupWindow->showImage(m_defaultImage);
    m_popupWindow->hide();
    // Unchecking emits no clicked, so onBtnPopupClicked() does not repeat the closing steps.
    if (m_popButton->isChecked())
        m_popButton->setChecked(false);
    m_video->setPoppedOut(false);
    // The main window may have been hidden or minimised while the pop-out was in use; it is
    // brought back so the camera still has a window on screen.
    if (isHidden() || isMinimized())
        showWindow();
}

void CameraMainUI::onShowCameraScreen()
{
    // Full screen is refused while the preview is popped out, so the pop-out keeps its feed.
    if (m_displayTarget == 2)
        return;
    m_displayTarget = 1;
    updatePreviewFeed();
    m_fullScreenWindow->setReturnFlag(true);
    const bool noSource = noSourceShows();
    m_fullScreenWindow->showFull(noSource);
    // With no source there are no frames to cover the window, so it gets the default picture.
    if (noSource)
        m_fullScreenWindow->setImage(m_defaultImage);
}

bool CameraMainUI::noSourceShows() const
{
    return m_sourceMode == SourceBeforeFirstSwitch || m_sourceMode == SourceInitial || m_sourceMode == SourceNone;
}

void CameraMainUI::onHideFullCameraScreen(bool)
{
    m_fullScreenWindow->hide();
    m_displayTarget = 0;
    updatePreviewFeed();
    showWindow();
    if (m_tabPanel)
        m_tabPanel->show();
    // Narrower than noSourceShows(): the two start-up modes do not take this step.
    if (m_sourceMode == SourceNone)
        setShowBtnOpenCameraState();
}

// ---- Layout exchange ----

void CameraMainUI::exchangeLayout()
{
    // Rebuilds the screen for the layout button's current state: window skin, widget places,
    // default picture, and the pipeline's output size and picture-in-picture mode. A checked
    // button means vertical.
    const bool vertical = m_changeModeButton->isChecked();
    const bool horizontal = !vertical;
    VideoDataProcess* p = pipeline();
    // Taken before the pipeline is changed, as the mode to translate further down. Without a
    // pipeline it is 0.
    const int m = p ? int(p->getPipModeState()) : 0;

    applyButtonPictures(vertical);
    m_popupWindow->setPreviewSize(m_popButton->isChecked(), horizontal);
    m_video->setLayoutChanged(true);
    m_fixedTitleBar = vertical;
    OVButton* const bigButtons[] = {m_screenCapButton, m_snapshotButton, m_cameraButton, m_recordButton,
        m_liveEffectsButton, m_changeModeButton};
    for (OVButton* b : bigButtons) {
        // The filter is needed in the vertical layout only. Qt does not double a filter installed
        // twice on one object, so repeating the same layout is harmless.
        if (vertical)
            b->installEventFilter(this);
        else
            b->removeEventFilter(this);
    }
    setSkinLayout(vertical ? 1 : 0);

    const ScreenLayout::Geometry& g = ScreenLayout::geometry(vertical);
    // Flipped top to bottom once here, then reused by the preview, the pop-out and the full-screen
    // window.
    m_defaultImage = QImage(g.defaultPicture).mirrored(false, true);
    m_video->setVertical(vertical);

    // The panel lives in its area and moves with it.
    m_panelArea->move(g.tabPanel);
    // The order must match that of the geometry's button positions, and it differs from bigButtons
    // above. A button added in the wrong slot lands in another one's place.
    OVButton* const ordered[ScreenLayout::ButtonCount] = {m_changeModeButton, m_screenCapButton, m_snapshotButton,
        m_cameraButton, m_recordButton, m_liveEffectsButton};
    for (int i = 0; i < ScreenLayout::ButtonCount; ++i) {
        ordered[i]->move(g.buttons[i]);
        ordered[i]->setFixedWidth(g.buttonWidth);
    }
    m_video->setFixedSize(g.video.size());
    m_video->move(g.video.topLeft());
    m_openCamera->move(g.openCamera);
    m_recordTime->move(g.recordTime);
    m_pipTools->setFixedWidth(g.pipToolWidth);

    m_stripExclusion = vertical;
    if (p) {
        // A user's exchange takes the new layout's standard output size; otherwise the last output
        // size is kept. The flag is set back to true below, so a caller wanting the kept size must
        // clear it before each call.
        const QSize out = m_modeChangeByUser ? g.outputSize : QSize(m_lastOutputWidth, m_lastOutputHeight);
        p->setVerticalMode(vertical, out.width(), out.height());
        // Mode 1 stays as it is and only its inset moves, given to both the preview and the
        // pipeline so the two agree. Other modes are swapped for their counterpart in the new
        // layout, or left alone if the rule gives none.
        if (m == 1) {
            m_video->setInset(g.inset.x(), g.inset.y(), g.inset.width(), g.inset.height());
            p->setPipInfo(PipInfo {g.inset.x(), g.inset.y(), g.inset.width(), g.inset.height()});
        } else if (const std::optional<int> swapped = ScreenLayout::exchangedPipMode(m, vertical)) {
            p->setIsPipMode(PipMode(*swapped));
        }
    }
    m_modeChangeByUser = true;

    m_video->setImage(m_defaultImage);
    if (m_popButton->isChecked())
        m_popupWindow->showImage(m_defaultImage);
    setBottomBarLayout(horizontal);
    withPanel([horizontal](TabPanel& panel) { panel.setHorizontalMode(horizontal); });
    update();
}

void CameraMainUI::onPushStreamState(bool bStart)
{
    // Told before the push starts: its sound is there from its first moment,
    // and while no source shows its viewers see the standby picture.
    if (bStart) {
        m_mic->keep();
        if (Record* r = HalvaneInterface::instance().record().get(); r && noSourceShows())
            r->picture_source_ended();
    }
    m_pushOn = bStart;
    // Locked for the whole push, since exchangeLayout() gives the pipeline a new output size,
    // which must not change in mid-stream.
    m_changeModeButton->setEnabled(!bStart);
    // The recorder runs a recording and a push side by side: a push starting
    // or stopping leaves the recording alone (a recording that took the
    // push's size keeps it to its end; see stopRecord).
}
