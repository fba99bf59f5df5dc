#pragma once

#include "app/shell/EngineHolder.h"

#include <QString>

class AudioHandle;
class KalaOK;
class OvelaCameraPreview;
class OvelaSourceDataCallBack;
class PictureSource;
class PlayFileControl;
class QWidget;
class RealCamera;
class Record;
class ScreenCapture;
class SourceDataCallBack;
class VideoDataProcess;

// The engine's types as the holder builds them.
struct HalvaneEngine {
    using Camera = RealCamera;
    using Preview = OvelaCameraPreview;
    using Recorder = Record;
    using Pipeline = VideoDataProcess;
    using Player = PlayFileControl;
    using Capture = ScreenCapture;
    using Sound = KalaOK;
    using Pictures = PictureSource;
    using Mixer = AudioHandle;
    using Screen = QWidget;
    using Callback = OvelaSourceDataCallBack;
    using CallbackBase = SourceDataCallBack;

    static QString resourcePrefix();
    static boost::shared_ptr<OvelaSourceDataCallBack> makeCallback(
        const std::shared_ptr<SourceLink<VideoDataProcess, AudioHandle>>& link);
};

extern template class EngineHolder<HalvaneEngine>;

// The GUI's one owner of the engine objects and the main camera screen
// (one instance per process). The live mode's module is looked for beside
// the program; none ships, so the switch to live mode is refused.
class HalvaneInterface : public EngineHolder<HalvaneEngine> {
public:
    static HalvaneInterface& instance();

    bool isLiveModuleLoaded() const { return m_liveModule != nullptr; }
    bool loadLiveModule();

private:
    HalvaneInterface();
    void* m_liveModule = nullptr;
};
