/*
 * Instantiates the engine holder for the real engine types and supplies what that template asks of
 * them: the resource prefix and the callback sink. Sources hand pictures and sound to the sink,
 * which passes them to the link shared with the holder. The single holder instance gets its screen
 * factory in its constructor, so it is in place before init can run.
 */
#include "app/shell/HalvaneInterface.h"

#include "app/shell/EngineHolderImpl.h"
#include "app/shell/OvelaSourceDataCallBack.h"
#include "app/shell/ShellScreens.h"

#include "src/audio/AudioHandle.h"
#include "src/audio/KalaOK.h"
#include "platform/brosca/LiveModule.h"
#include "src/capture/OvelaCameraPreview.h"
#include "src/screencap/PictureSource.h"
#include "src/media/PlayFileControl.h"
#include "src/capture/RealCamera.h"
#include "src/recorder/Record.h"
#include "src/screencap/ScreenCapture.h"
#include "src/pipeline/VideoDataProcess.h"

#include <QWidget>

// Matches the extern template declaration in the header; without it the holder's member bodies
// would be missing at link time.
template class EngineHolder<HalvaneEngine>;

QString HalvaneEngine::resourcePrefix()
{
    return QStringLiteral(":/Resources/");
}

boost::shared_ptr<OvelaSourceDataCallBack> HalvaneEngine::makeCallback(
    const std::shared_ptr<SourceLink<VideoDataProcess, AudioHandle>>& link)
{
    return boost::make_shared<OvelaSourceDataCallBack>(link);
}

void OvelaSourceDataCallBack::onVideoSource(boost::shared_ptr<VideoData>& data)
{
    m_link->forwardVideo(data);
}

void OvelaSourceDataCallBack::onAudioSource(boost::shared_ptr<AudioData>& data)
{
    m_link->forwardAudio(data);
}

HalvaneInterface::HalvaneInterface()
{
    setScreenFactory([]() -> QWidget* {
        // Looked up when init calls the factory, so a makeMainScreen set after this constructor
        // still counts.
        const auto& make = ShellScreens::instance().makeMainScreen;
        return make ? make() : nullptr;
    });
}

HalvaneInterface& HalvaneInterface::instance()
{
    static HalvaneInterface holder;
    return holder;
}

bool HalvaneInterface::loadLiveModule()
{
    m_liveModule = LiveModule::load();
    return m_liveModule != nullptr;
}
