#pragma once

#include "src/pipeline/FilterLink.h"
#include "src/pipeline/BackgroundVideo.h"
#include "src/pipeline/FaceShaper.h"
#include "src/pipeline/FlashOverlay.h"
#include "src/pipeline/OverlayList.h"
#include "src/pipeline/PipelineEffectPass.h"
#include "src/pipeline/TextOverlay.h"

#include <cstdint>
#include <functional>
#include <memory>

class CameraNode;

// What the pipeline works with besides its own state: how it reaches the
// filter, its clock, and the steps that other components provide. A missing
// step leaves the frame as it is.
struct PipelineParts {
    FilterConnector connector;
    // 100-ns ticks that never run backwards.
    std::function<std::int64_t()> clock;
    // Null: no effect pass, the frame goes on unchanged.
    std::shared_ptr<PipelineEffectPass> effectPass;
    std::shared_ptr<FaceShaper> face;
    std::shared_ptr<OverlayList> overlays;
    std::shared_ptr<TextOverlay> caption;
    std::shared_ptr<TextOverlay> lyric;
    std::shared_ptr<BackgroundVideo> backgroundVideo;
    std::shared_ptr<FlashOverlay> flash;
    // The camera for PipeWire programs, made when the pipeline starts and
    // removed when it stops; null (or a factory returning null) runs without.
    std::function<std::unique_ptr<CameraNode>()> cameraNode;

    // The parts of a real engine: the registered filter, the system clock,
    // the effect pass, face shaping and the PipeWire camera node.
    static PipelineParts standard();
    // The performance counter in 100-ns ticks; capture times use the same.
    static std::int64_t systemClock();
};
