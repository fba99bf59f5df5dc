// Recording, snapshots and effect pictures of the main camera screen.
#include "ui/mainscreen/CameraMainUI.h"

#include "app/settings/SettingConfig.h"
#include "app/settings/XmlListFile.h"
#include "app/shell/HalvaneInterface.h"
#include "platform/tracewell/Logger.h"
#include "src/audio/KalaOK.h"
#include "src/recorder/Record.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/screencap/ScreenCapture.h"
#include "ui/effects/store/EffectThumbnails.h"
#include "ui/mainscreen/CameraPopupWidget.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "ui/mainscreen/PlayCameraFullSreen.h"
#include "ui/mainscreen/WidgetVideo.h"
#include "ui/mainscreen/core/ClockTexts.h"
#include "ui/mainscreen/core/MicrophoneState.h"
#include "ui/mainscreen/core/MediaFileNames.h"
#include "widgets/OVButton.h"
#include "widgets/OvTimerLabel.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QTimer>

#include <cstdlib>

namespace {

// One tick adds one to m_recordSeconds, so the clock counts true seconds only while this interval
// is 1000 ms.
constexpr int kRecordTickMs = 1000;
constexpr int kUsageStartRecordCamera = 9;
constexpr int kUsageSavePhoto = 10;
constexpr int kMediaKindRecording = 0;
constexpr int kMediaKindPicture = 1;
const char* const kLogSource = "ui\\CameraMainUI";

// Borrowed pointer, not to be deleted or kept. It can be null, and each caller here tests it
// before use.
Record* recorder()
{
    return HalvaneInterface::instance().record().get();
}

} // namespace

// Clicks the button rather than calling startRecording(), so the checked state that the other
// methods read flips along with it. For the same reason a call during a recording stops it.
void CameraMainUI::onStartRecord()
{
    m_recordButton->click();
}

void CameraMainUI::onBtnScreenRecordClicked()
{
    // Qt flips a checkable button before it emits clicked(), so isChecked() already holds the
    // state the user wants: checked means start, unchecked means stop.
    if (m_recordButton->isChecked()) {
        if (m_sourceMode == SourceNone || m_sourceMode == SourceInitial) {
            showTip(m_messageTip, QString(), tr("There is no content"), tr("turn on the camera or play video"), true);
            // setChecked() emits no clicked(), so taking the toggle back does not run the stop
            // branch.
            m_recordButton->setChecked(false);
            return;
        }
        Record* r = recorder();
        m_mic->keep();
        m_recordSeconds = 0;
        startRecording();
        m_recordTimer->start(kRecordTickMs);
        // The first tick comes only after a second, so zero is drawn by hand.
        showRecordClock(ClockTexts::elapsed(0));
        // The recorder refuses at once when it cannot record (no encoder):
        // the button and the clock must not claim a recording.
        if (!m_recordFilePath.isEmpty() && !(r && r->is_recording())) {
            // The button is still checked, so recordingFailed() clicks it and this handler runs
            // again, nested, through its stop branch. That inner call also sends
            // startRecord(false) to the capture, so the outer one must return before its own
            // startRecord() below.
            recordingFailed();
            return;
        }
    } else {
        m_recordTimer->stop();
        m_recordSeconds = 0;
        stopRecord();
        m_recordTime->hide();
        if (m_fullScreenWindow)
            m_fullScreenWindow->setRecordTime(QTime(), true);
    }
    // Both branches arrive here, and the button's state tells the capture whether to start or
    // stop.
    if (ScreenCapture* c = capture())
        c->startRecord(m_recordButton->isChecked());
}

// Target 0 uses the label on the main screen, target 1 the full-screen window. With target 2, the
// pop-out, no clock is drawn, but the seconds go on counting and show correctly after a switch
// back.
void CameraMainUI::showRecordClock(const QTime& time)
{
    if (m_displayTarget == 0) {
        m_recordTime->setTime(time);
        if (!m_recordTime->isVisible())
            m_recordTime->show();
    } else if (m_displayTarget == 1 && m_fullScreenWindow) {
        m_fullScreenWindow->setRecordTime(time, false);
    }
}

void CameraMainUI::startRecording()
{
    // Returning here leaves m_recordFilePath empty, as stopRecord() left it. By that the button
    // handler tells a recording that was never begun from one the recorder refused.
    if (m_sourceMode == SourceBeforeFirstSwitch || m_sourceMode == SourceInitial || m_sourceMode == SourceNone)
        return;
    SettingConfig& store = SettingConfig::instance();
    const QString folder = store.videoSavePath();
    QDir().mkpath(folder);
    // Padded fields and a free suffix: no recording overwrites an older one.
    m_recordFilePath = MediaFileNames::recordingPath(folder, QDateTime::currentDateTime(), store.m_recordFormatFlv);
    OV_LOG(ov::logger::kNotice, kLogSource, 1233, "record file path " << m_recordFilePath.toStdString());
    Record* r = recorder();
    if (r) {
        // The recorder gets its path, as UTF-8, before start_record().
        r->set_record_file_path(m_recordFilePath.toUtf8().toStdString());
        // The mode button picks the shape: 360x640 upright when checked, 640x480 otherwise. The
        // size is read once, at the start, which is why a layout change during a recording has to
        // stop it first.
        QSize size = m_changeModeButton->isChecked() ? QSize(360, 640) : QSize(640, 480);
        r->start_record(size);
    }
    // The entry is added before the button handler checks for a refusal. A refused recording still
    // passes through stopRecord(), whose recordStopped() follows this call.
    withPanel([this](TabPanel& panel) { panel.addMediaFile(m_recordFilePath, kMediaKindRecording); });
    report(kUsageStartRecordCamera, QString());
}

void CameraMainUI::stopRecord()
{
    if (Record* r = recorder())
        r->stop_record();
    // A push that ended during the recording left the pictures at its size
    // for the recording's sake; with both over, they take the clients' size
    // again.
    if (!m_pushOn)
        if (VideoDataProcess* p = pipeline())
            p->useRtmpResolution(false);
    // A path is set only once startRecording() has got as far as adding a list entry, so
    // recordStopped() is sent just for such an entry. Clearing the path afterwards makes a second
    // stop silent.
    if (!m_recordFilePath.isEmpty()) {
        withPanel([](TabPanel& panel) { panel.recordStopped(); });
        m_recordFilePath.clear();
    }
}

// With an empty cause the general failure text is shown and hint and title are ignored. With a
// cause, an empty hint is replaced by a standard one.
void CameraMainUI::recordingFailed(const QString& cause, const QString& hint, const QString& title)
{
    // The stop path resets the button, the clock and the sound capture.
    if (m_recordButton->isChecked())
        m_recordButton->click();
    if (cause.isEmpty()) {
        showTip(m_messageTip, QString(), tr("recording failed"), tr("check the recording folder and try again"), true);
        return;
    }
    showTip(m_messageTip, title, cause, hint.isEmpty() ? tr("the recording stopped") : hint, title.isEmpty());
}

// The time shown is a count of ticks, not a length asked from the recorder. While the timer is
// stopped the count keeps its value, so a clock paused at 42 goes on with 43.
void CameraMainUI::onTimerOutSlot()
{
    ++m_recordSeconds;
    showRecordClock(ClockTexts::elapsed(m_recordSeconds));
}

// Brings the button, the timer and the recorder in line with what the capture reports. The button
// is clicked only when its state differs from the event; without that test a click would reverse
// the state instead of confirming it.
void CameraMainUI::onRecordCaptureEvent(ScreenCapture::capture_event event)
{
    switch (event) {
    case ScreenCapture::event_record_started: {
        if (!m_recordButton->isChecked())
            m_recordButton->click();
        // After a pause the button is still checked and only the timer is stopped, so this
        // restarts the ticks without resetting m_recordSeconds.
        if (m_recordTimer && !m_recordTimer->isActive())
            m_recordTimer->start(kRecordTickMs);
        if (Record* r = recorder()) {
            QSize size(640, 480);
            r->start_record(size);
        }
        break;
    }
    case ScreenCapture::event_record_paused:
        if (m_recordTimer->isActive())
            m_recordTimer->stop();
        if (Record* r = recorder())
            r->pause_record();
        break;
    case ScreenCapture::event_record_stopped:
        if (m_recordButton->isChecked())
            m_recordButton->click();
        break;
    default:
        break;
    }
}

void CameraMainUI::onIsChangeMode()
{
    Record* r = recorder();
    if (!(r && r->is_recording())) {
        exchangeLayout();
        return;
    }
    // The prompt is made once and reused. Connecting inside this branch keeps one answer from
    // arriving several times.
    if (!m_recordPrompt) {
        m_recordPrompt = new MessageTipWidget(this, 1);
        connect(m_recordPrompt, &MessageTipWidget::eIsAgree, this, &CameraMainUI::onIsAgreeChangeMode);
    }
    showTip(m_recordPrompt, QString(), tr("now is recording continue will stop"), tr("are you sure to continue"), true);
}

void CameraMainUI::onIsAgreeChangeMode(bool agree)
{
    if (agree) {
        // The click runs the stop branch, so the recording has ended before the layout changes.
        m_recordButton->click();
        exchangeLayout();
    } else {
        // The user's click had already flipped the mode button. Flipping it back makes it match
        // the unchanged layout again.
        m_changeModeButton->setChecked(!m_changeModeButton->isChecked());
    }
}

void CameraMainUI::onTakePictureClicked()
{
    const QString path = saveSnapshot(currentPreviewImage());
    // The picture the user looks at says where the photo went, or that it
    // could not be saved.
    WidgetVideo* shown = m_video;
    // The main preview stays the fallback when the target's window does not exist.
    if (m_displayTarget == 1 && m_fullScreenWindow)
        shown = m_fullScreenWindow->preview();
    else if (m_displayTarget == 2 && m_popupWindow)
        shown = m_popupWindow->preview();
    if (path.isEmpty()) {
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
            "photo not saved: " << SettingConfig::instance().pictureSavePath().toStdString());
        shown->showTip(tr("The photo could not be saved"),
            QDir::toNativeSeparators(SettingConfig::instance().pictureSavePath()));
        return;
    }
    shown->showTip(tr("Photo saved"), QDir::toNativeSeparators(path));
    withPanel([&path](TabPanel& panel) { panel.addMediaFile(path, kMediaKindPicture); });
}

// The index counts from zero and the file numbers from one: index 0 is stored as picture 1.
void CameraMainUI::onGetEffectPicture(int index)
{
    const QString path = saveEffectPicture(index + 1, currentPreviewImage());
    if (!path.isEmpty())
        withPanel([&path](TabPanel& panel) { panel.addEffectPicture(path); });
}

// Gives a null image when the target's window is gone. Neither the caller nor saveSnapshot() needs
// a test for it, because saving a null image fails and ends in the empty path that means "not
// saved".
QImage CameraMainUI::currentPreviewImage() const
{
    switch (m_displayTarget) {
    case 0:
        return m_video->currentPicture();
    case 1:
        return m_fullScreenWindow ? m_fullScreenWindow->currentPicture() : QImage();
    case 2:
        return m_popupWindow ? m_popupWindow->currentPicture() : QImage();
    default:
        return QImage();
    }
}

QString CameraMainUI::saveSnapshot(const QImage& image)
{
    const QString folder = SettingConfig::instance().pictureSavePath();
    QDir().mkpath(folder);
    // Reported before the picture is encoded, so failed attempts are counted too.
    report(kUsageSavePhoto, QString());
    // The picture is made whole in memory; the file then appears whole
    // under a free name or not at all (a kill or a full disk meanwhile leaves
    // no cut-off picture to list), and never through a link placed under
    // the name.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPG"))
        return QString();
    // The last number, 0 to 999, helps to keep apart pictures taken at the same moment.
    return MediaFileNames::writeSnapshot(folder, QDateTime::currentDateTime(), std::rand() % 1000, jpeg);
}

QString CameraMainUI::saveEffectPicture(int number, const QImage& image)
{
    const QString folder = XmlListFile::appDataPath("vantiro\\config\\VideoEffect\\EffectPicture");
    const QString path = MediaFileNames::effectPicturePath(folder, tr("effect pictrue"), number);
    QDir().mkpath(folder);
    return EffectThumbnails::storeSnapshot(image, path) ? path : QString();
}
