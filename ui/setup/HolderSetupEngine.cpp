#include "ui/setup/HolderSetupEngine.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "src/audio/KalaOK.h"
#include "src/capture/RealCamera.h"
#include "src/media/PlayFileControl.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/recorder/Record.h"
#include "src/screencap/PictureSource.h"
#include "src/screencap/ScreenCapture.h"

#include <QCoreApplication>

namespace {

SetupEngine* g_engine = nullptr;

HalvaneInterface& holder()
{
    return HalvaneInterface::instance();
}

template <class DeviceMsg>
std::vector<SetupEngine::Device> toDevices(const std::vector<DeviceMsg>& list)
{
    // The engine names the system's default loudspeaker in Chinese; the user
    // reads it in the interface's language (the display name stays the key).
    static const QString kDefaultRenderer = QStringLiteral("默认设备");
    std::vector<SetupEngine::Device> devices;
    for (const DeviceMsg& msg : list) {
        QString shown = QString::fromStdWString(msg.friendlyName);
        if (shown == kDefaultRenderer)
            shown = QCoreApplication::translate("soundsetupwidget", "默认设备");
        devices.push_back({shown, QString::fromStdWString(msg.displayName)});
    }
    return devices;
}

} // namespace

SetupEngine& SetupEngine::current()
{
    static HolderSetupEngine holderEngine;
    return g_engine ? *g_engine : holderEngine;
}

void SetupEngine::setCurrent(SetupEngine* engine)
{
    g_engine = engine;
}

void HolderSetupEngine::setFrameRate(int framesPerSecond)
{
    if (auto& pictures = holder().pictureSource())
        pictures->setFrameRate(framesPerSecond);
    if (auto& camera = holder().realCamera())
        camera->setFrameRate(framesPerSecond);
    if (auto& player = holder().playFileControl())
        player->setFrameRate(framesPerSecond);
    if (auto& capture = holder().screenCapture())
        capture->setFrameRate(framesPerSecond);
}

void HolderSetupEngine::setLogoPosition(int corner)
{
    if (auto& pipeline = holder().videoDataProcess())
        pipeline->setLogPostion(corner);
}

std::vector<SetupEngine::Device> HolderSetupEngine::microphones()
{
    std::vector<KalaOK::DeviceMsg> list;
    if (auto& sound = holder().kalaOK())
        sound->EnumAudioCaptureDevice(list);
    return toDevices(list);
}

std::vector<SetupEngine::Device> HolderSetupEngine::loudspeakers()
{
    std::vector<PlayFileControl::DeviceMsg> list;
    if (auto& player = holder().playFileControl())
        player->EnumAudioRendererDevice(list);
    return toDevices(list);
}

bool HolderSetupEngine::setCaptureDevice(const QString& displayName)
{
    auto& sound = holder().kalaOK();
    if (!sound)
        return false;
    sound->setCaptureDevice(displayName.toStdWString());
    return true;
}

void HolderSetupEngine::startTestCapture()
{
    auto& sound = holder().kalaOK();
    if (!sound)
        return;
    // A recording or a push takes the microphone as it runs: the test shows
    // the level of that capture instead of making its own, which would cut
    // the words of its first moments out of the file and play the
    // microphone into the computer's sound that the file also takes. A muted
    // microphone stays out of it.
    auto& recorder = holder().record();
    if (recorder && (recorder->is_recording() || recorder->is_rtmp_pusing())) {
        sound->meterRunningCapture();
        return;
    }
    sound->startTestCapture();
}

void HolderSetupEngine::endTestCapture()
{
    auto& sound = holder().kalaOK();
    if (!sound)
        return;
    if (SettingConfig::instance().m_micMuted)
        sound->stopCapture();
    else
        sound->captureWithoutTest();
}

void HolderSetupEngine::setTestSoundInLevel(int level)
{
    if (auto& sound = holder().kalaOK())
        sound->setTestSoundInLevel(level);
}

void HolderSetupEngine::setTestSoundOutLevel(int level)
{
    if (auto& sound = holder().kalaOK())
        sound->setTestSoundOutLevel(level);
}

int HolderSetupEngine::soundInWaves()
{
    auto& sound = holder().kalaOK();
    return sound ? sound->getSountInWaves() : 0;
}

int HolderSetupEngine::soundOutWaves()
{
    auto& sound = holder().kalaOK();
    return sound ? sound->getSoundOutWaves() : 0;
}

void HolderSetupEngine::setMicrophoneLevel(int level)
{
    if (auto& sound = holder().kalaOK())
        sound->setSoundLevel(level);
}

void HolderSetupEngine::setPlayerLevel(int level)
{
    if (auto& player = holder().playFileControl())
        player->setSoundLevel(level);
}
