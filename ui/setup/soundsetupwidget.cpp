/*
 * Lets the user choose a microphone and a loudspeaker and set both volumes against live level
 * meters, then keep or drop the result. A dragged slider goes straight to the engine's test
 * levels, and a chosen device leaves as a signal. The settings store takes the choices on OK,
 * apart from a first device written while a list fills and none was stored. The constructor fills
 * no device list, so the two load methods have to be called on the finished page. OK and cancel
 * both end in closePage, which acts once and lets the event loop delete the page.
 */
#include "ui/setup/soundsetupwidget.h"

#include "app/settings/SettingConfig.h"
#include "ui/setup/SetupEngine.h"
#include "ui/setup/LevelMeterSlider.h"
#include "ui/setup/SetupHost.h"
#include "widgets/OVButton.h"
#include "widgets/OVComboBox.h"
#include "widgets/TitleBar.h"

#include <QLabel>
#include <QTimer>

namespace {

// Ten meter readings a second.
constexpr int kLevelIntervalMs = 100;

QFont namedFont(const char* family, int points)
{
    QFont font(QString::fromUtf8(family));
    font.setPointSize(points);
    return font;
}

// A row of -1 (nothing selected) and a row without user data both give an empty string, which
// settingOK takes as no device to store.
QString deviceOf(const OVComboBox* list, int index)
{
    return index < 0 ? QString() : list->itemData(index, Qt::UserRole).toString();
}

} // namespace

soundsetupwidget::soundsetupwidget(QWidget* parent)
    : BasalWidget(parent, false)
{
    setupForm();
    setBackgroundPicture(QStringLiteral(":/Resources/setting_image/voiceadjust_bg.png"));
    m_titleOnStrip = true;
    setWindowModality(Qt::ApplicationModal);
    m_resizable = false;
    setMinButtonVisible(false);
    setTitle(tr("voice adjust"));
    m_titleBar->setIconPicture(QStringLiteral(":/Resources/setting_image/setting_title.png"));
    m_titleBar->closeButton()->setButtonType(1);
    m_titleBar->closeButton()->setPicture(QStringLiteral(":/Resources/mainui_image/window_close.png"));
    // Closing from the title bar counts as a cancel, so volumes that were changed are put back.
    connect(m_titleBar, &TitleBar::closeClicked, this, &soundsetupwidget::settingCancel);
    m_escEnabled = true;

    SettingConfig& store = SettingConfig::instance();
    const QString folder = store.language() == 0 ? QStringLiteral(":/Resources/setting_image/")
                                                 : QStringLiteral(":/Resources/english_image/");
    soundsetoktbn->setButtonType(1);
    soundsetoktbn->setPicture(folder + QStringLiteral("sure.png"));
    soundcanceltbn->setButtonType(1);
    soundcanceltbn->setPicture(folder + QStringLiteral("cancel.png"));
    // The range has to be set before the values below: a QSlider starts with 0 to 99 and would cut
    // a stored volume of 100 down to 99.
    for (OVSlider* slider : {slider_mic, slider_loudspeaker}) {
        slider->setRange(0, 100);
        slider->setMarkPercent(0);
    }
    // The volumes as they were when the page was built, kept for settingCancel to put back in the
    // store and the engine.
    m_micVolume = store.m_micVolume;
    m_loudspeakerVolume = store.m_mediaVolume;
    slider_mic->setValue(m_micVolume);
    slider_loudspeaker->setValue(m_loudspeakerVolume);

    m_levelTimer = new QTimer(this);
    m_levelTimer->setInterval(kLevelIntervalMs);
    m_levelTimer->start();

    connect(soundset_cbx, &QComboBox::currentIndexChanged, this, &soundsetupwidget::micDeviceIndexChanged);
    connect(soundset_cbx_2, &QComboBox::currentIndexChanged, this, &soundsetupwidget::audioDeviceIndexChanged);
    // sliderMoved comes only while the handle is held down, so the setValue calls above send no
    // test level. OK reads value() itself and so also keeps a volume changed by the keyboard.
    connect(slider_mic, &QSlider::sliderMoved, this, &soundsetupwidget::microphoneValueChanged);
    connect(slider_loudspeaker, &QSlider::sliderMoved, this, &soundsetupwidget::soundValueChanged);
    connect(soundsetoktbn, &QPushButton::clicked, this, &soundsetupwidget::settingOK);
    connect(soundcanceltbn, &QPushButton::clicked, this, &soundsetupwidget::settingCancel);
    connect(m_levelTimer, &QTimer::timeout, this, &soundsetupwidget::sltLevelTimeout);
}

soundsetupwidget::~soundsetupwidget() = default;

void soundsetupwidget::setupForm()
{
    setObjectName(QStringLiteral("soundsetupwidget"));
    setFixedSize(512, 412);
    // These helpers make the widgets as children of the page, which deletes them with itself.
    // Lists and sliders share the left edge 110 and the width 320, so each slider lines up under
    // its list.
    const auto list = [this](const char* name, int y) {
        auto* box = new OVComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(110, y, 320, 26);
        box->setFont(namedFont("宋体", 10));
        box->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
        // A row with text but no user data: deviceOf gives an empty string for it, so it is never
        // stored as a device. The first load clears it.
        box->addItem(QStringLiteral("SoundMax HD Audio"));
        return box;
    };
    const auto slider = [this](const char* name, int y) {
        auto* s = new LevelMeterSlider(Qt::Horizontal, this);
        s->setObjectName(QString::fromLatin1(name));
        s->setGeometry(110, y, 320, 20);
        return s;
    };
    const auto button = [this](const char* name, int x) {
        auto* b = new OVButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(x, 360, 60, 26);
        b->setFont(namedFont("宋体", 10));
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    const auto label = [this](const char* name, const QRect& geometry, const QString& text, const char* style) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(geometry);
        l->setStyleSheet(QString::fromLatin1(style));
        return l;
    };
    soundset_cbx = list("soundset_cbx", 70);
    slider_mic = slider("slider_mic", 110);
    soundset_cbx_2 = list("soundset_cbx_2", 150);
    slider_loudspeaker = slider("slider_loudspeaker", 190);
    soundsetoktbn = button("soundsetoktbn", 270);
    soundcanceltbn = button("soundcanceltbn", 370);
    for (QLabel* l : {label("label", {20, 70, 76, 26}, tr("Mic Phone"), "color: rgb(144,144,144);"),
             label("label_2", {20, 150, 76, 26}, tr("Soundcar"), "color: rgb(144,144,144);")}) {
        l->setFont(namedFont("微软雅黑", 9));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    QLabel* tip = label("lbTip", {90, 234, 16, 16}, QString(), "");
    tip->setPixmap(QPixmap(QStringLiteral(":/Resources/setting_image/samll_tip.png")));
    label("label_5", {110, 234, 341, 16}, tr("If there is no sound, there may be reasons"), "color: rgb(253, 145, 68);");
    label("label_6", {90, 260, 380, 16}, tr("1.The speaker or headset is not plugged in"), "color: rgb(144,144,144);");
    label("label_7", {90, 279, 380, 16}, tr("2.The speaker jack is wrong and the jack is usually green"),
        "color: rgb(144,144,144);");
    label("label_8", {90, 299, 380, 16}, tr("3.The speaker is not turned on, or the sound is too small"),
        "color: rgb(144,144,144);");
}

// Fills one list for either kind of device: the row shows the friendly name and carries the
// display name, which is what gets stored and compared. The member pointer selects the setter for
// the microphone or the loudspeaker. With no devices the list stays empty at index -1 and the
// store is left alone.
void soundsetupwidget::loadDevices(OVComboBox* list, const std::vector<SetupEngine::Device>& devices,
    const QString& stored, void (SettingConfig::*store)(const QString&))
{
    // clear() and the first addItem both change the current index and so emit signals; the two
    // index handlers ignore them while this flag is set.
    m_loading = true;
    list->clear();
    for (const SetupEngine::Device& device : devices)
        list->addItem(device.friendlyName, device.displayName);
    if (list->count() > 0) {
        // With devices A and B and C stored, the search gives -1, so A is shown while C stays
        // stored. With nothing stored, A is shown and stored at once.
        const int at = stored.isEmpty() ? -1 : list->findData(stored);
        if (at < 0) {
            list->setCurrentIndex(0);
            // A stored device that is only unplugged stays the choice.
            if (stored.isEmpty())
                (SettingConfig::instance().*store)(deviceOf(list, 0));
        } else {
            list->setCurrentIndex(at);
        }
    }
    m_loading = false;
}

// While a list fills it passes through no device and through others than
// the one it shows at the end; the device it shows is told once it is
// whole (a capture that runs, a recording's, is not rebuilt on the way).
void soundsetupwidget::loadMicDevices()
{
    loadDevices(soundset_cbx, SetupEngine::current().microphones(), SettingConfig::instance().micDevice(),
        &SettingConfig::setMicDevice);
    // Emitted directly and not through micDeviceIndexChanged, so m_micChosen keeps meaning that
    // the selection was changed after loading.
    if (soundset_cbx->currentIndex() >= 0)
        emit micDeviceChanged(deviceOf(soundset_cbx, soundset_cbx->currentIndex()));
}

void soundsetupwidget::loadSpeakerDevices()
{
    loadDevices(soundset_cbx_2, SetupEngine::current().loudspeakers(), SettingConfig::instance().loudspeakerDevice(),
        &SettingConfig::setLoudspeakerDevice);
    if (soundset_cbx_2->currentIndex() >= 0)
        emit audioDeviceChanged(deviceOf(soundset_cbx_2, soundset_cbx_2->currentIndex()));
}

void soundsetupwidget::micDeviceIndexChanged(int index)
{
    if (m_loading || index < 0)
        return;
    // Lets settingOK tell a selection made in the list from the first row shown in place of an
    // absent device.
    m_micChosen = true;
    emit micDeviceChanged(deviceOf(soundset_cbx, index));
}

void soundsetupwidget::audioDeviceIndexChanged(int index)
{
    if (m_loading || index < 0)
        return;
    m_speakerChosen = true;
    emit audioDeviceChanged(deviceOf(soundset_cbx_2, index));
}

void soundsetupwidget::microphoneValueChanged(int value)
{
    SetupEngine::current().setTestSoundInLevel(value);
}

void soundsetupwidget::soundValueChanged(int value)
{
    SetupEngine::current().setTestSoundOutLevel(value);
}

// Polled by the timer: the handle of each slider shows the volume, and its mark shows the level
// the engine measures at that moment.
void soundsetupwidget::sltLevelTimeout()
{
    SetupEngine& engine = SetupEngine::current();
    slider_mic->setMarkPercent(engine.soundInWaves());
    slider_loudspeaker->setMarkPercent(engine.soundOutWaves());
}

// Compares what the widgets show with the store, not with the state at opening. It is therefore
// also true without any input from the user when a list is empty or when the stored device is
// absent and another row is shown.
bool soundsetupwidget::hasChanges() const
{
    const SettingConfig& store = SettingConfig::instance();
    if (soundset_cbx->currentIndex() < 0 || deviceOf(soundset_cbx, soundset_cbx->currentIndex()) != store.micDevice())
        return true;
    if (slider_mic->value() != store.m_micVolume)
        return true;
    if (soundset_cbx_2->currentIndex() < 0
        || deviceOf(soundset_cbx_2, soundset_cbx_2->currentIndex()) != store.loudspeakerDevice())
        return true;
    return slider_loudspeaker->value() != store.m_mediaVolume;
}

void soundsetupwidget::settingOK()
{
    if (hasChanges()) {
        SettingConfig& store = SettingConfig::instance();
        // No device listed, or a stored one that is only unplugged and was
        // not replaced by the user: the stored choice stays.
        const QString mic = deviceOf(soundset_cbx, soundset_cbx->currentIndex());
        // When the stored device is in the list, loading selected it, so a different row now can
        // only come from a later selection. When it is absent, m_micChosen has to vouch for the
        // row.
        const bool micStoredPresent = soundset_cbx->findData(store.micDevice()) >= 0;
        if (!mic.isEmpty() && mic != store.micDevice() && (m_micChosen || micStoredPresent))
            store.setMicDevice(mic);
        const QString speaker = deviceOf(soundset_cbx_2, soundset_cbx_2->currentIndex());
        const bool speakerStoredPresent = soundset_cbx_2->findData(store.loudspeakerDevice()) >= 0;
        if (!speaker.isEmpty() && speaker != store.loudspeakerDevice() && (m_speakerChosen || speakerStoredPresent))
            store.setLoudspeakerDevice(speaker);
        SetupEngine& engine = SetupEngine::current();
        store.m_micVolume = slider_mic->value();
        engine.setMicrophoneLevel(store.m_micVolume);
        store.m_mediaVolume = slider_loudspeaker->value();
        engine.setPlayerLevel(store.m_mediaVolume);
        // Any accepted change ends the mute, even one that concerns only the loudspeaker.
        if (store.m_micMuted)
            store.m_micMuted = false;
        store.requestSave();
        // Comes last because the main screen reads the volume and the mute flag from the store,
        // and both must be final by then.
        if (const auto& apply = SetupHost::instance().applyMicVolumeSetting)
            apply();
    }
    closePage();
}

void soundsetupwidget::onEscapeKey()
{
    // After the key has been delivered: it is still on its way through the
    // page, which the cancel deletes.
    QMetaObject::invokeMethod(this, &soundsetupwidget::settingCancel, Qt::QueuedConnection);
}

void soundsetupwidget::settingCancel()
{
    if (hasChanges()) {
        SettingConfig& store = SettingConfig::instance();
        // Selecting the stored row again runs the index handler, which emits the device signal, so
        // listeners return to the stored device too. If that device is absent, findData gives -1:
        // the selection is cleared and the handler emits nothing.
        if (!store.micDevice().isEmpty())
            soundset_cbx->setCurrentIndex(soundset_cbx->findData(store.micDevice()));
        if (!store.loudspeakerDevice().isEmpty())
            soundset_cbx_2->setCurrentIndex(soundset_cbx_2->findData(store.loudspeakerDevice()));
        SetupEngine& engine = SetupEngine::current();
        // The stored volumes and the engine's levels are set together, so that they agree after
        // the page is gone.
        store.m_micVolume = m_micVolume;
        engine.setMicrophoneLevel(m_micVolume);
        store.m_mediaVolume = m_loudspeakerVolume;
        engine.setPlayerLevel(m_loudspeakerVolume);
    }
    closePage();
}

void soundsetupwidget::closePage()
{
    // A second request can arrive before the deferred deletion happens, for example from two
    // queued Esc presses; without this check the signal would be emitted twice.
    if (m_closed)
        return;
    m_closed = true;
    hide();
    emit sglSoundWidgetDeleted();
    // Deletion waits for the event loop because the button or title bar whose signal led here is a
    // child of the page and is still running its own code.
    deleteLater();
}
