#include "HalvaneInterface.h"

#include "EngineHolderImpl.h"
#include "OvelaSourceDataCallBack.h"
#include "ShellScreens.h"

#include "AudioHandle.h"
#include "KalaOK.h"
#include "LiveModule.h"
#include "OvelaCameraPreview.h"
#include "PictureSource.h"
#include "PlayFileControl.h"
#include "RealCamera.h"
#include "Record.h"
#include "ScreenCapture.h"
#include "VideoDataProcess.h"

#include <QWidget>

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
