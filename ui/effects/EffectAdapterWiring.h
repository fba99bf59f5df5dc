#pragma once

#include "ui/effects/store/EffectAdapter.h"

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>

class VideoDataProcess;

// The adapter's hooks in the application: the engine holder's pipeline asked
// for at every call (empty in live mode), answers carried to the GUI thread
// by the dispatcher, and item data read from the catalogue's cells.
class EffectAdapterWiring {
public:
    using PipelineHolder = std::function<boost::shared_ptr<VideoDataProcess>()>;

    static EffectAdapter::Hooks hooks(PipelineHolder holder);
};
