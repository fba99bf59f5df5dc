#pragma once

#include "EffectPass.h"
#include "FilterLink.h"
#include "BackgroundVideo.h"
#include "FaceShaper.h"
#include "FlashOverlay.h"
#include "OverlayList.h"
#include "TextOverlay.h"

#include <cstdint>
#include <functional>
#include <memory>

// What the pipeline works with besides its own state: how it reaches the
// filter, its clock, and the steps that other components provide. A missing
// step leaves the frame as it is.
struct PipelineParts {
    FilterConnector connector;
    // 100-ns ticks that never run backwards.
    std::function<std::int64_t()> clock;
    std::shared_ptr<EffectPass> effectPass;
    std::shared_ptr<FaceShaper> face;
    std::shared_ptr<OverlayList> overlays;
    std::shared_ptr<TextOverlay> caption;
    std::shared_ptr<TextOverlay> lyric;
    std::shared_ptr<BackgroundVideo> backgroundVideo;
    std::shared_ptr<FlashOverlay> flash;

    // The parts of a real engine: the registered filter and the system clock.
    static PipelineParts standard();
};
