#pragma once

#include "ui/effects/VideoEffectWidget.h"

#include <boost/shared_ptr.hpp>

#include <functional>

class VideoDataProcess;

// The effect page's hooks in the application: the engine holder's pipeline
// asked for at every call (empty in live mode) and the webcam panel device.
class EffectPageWiring {
public:
    using PipelineHolder = std::function<boost::shared_ptr<VideoDataProcess>()>;

    static VideoEffectWidget::Hooks hooks(PipelineHolder pipeline, std::shared_ptr<CameraPanelDevice> camera);
    // On the engine holder: its pipeline, its webcam moved by the main camera
    // screen's source switch (property pages owned by that screen), usage
    // events through the application object.
    static VideoEffectWidget::Hooks engineHooks();
};
