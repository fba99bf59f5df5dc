#pragma once

#include "src/effects/EffectRunner.h"

#include "platform/gpu/GlContext.h"

#include <memory>

struct EffectRunnerOptions {
    // The highest OpenGL version the runners may use; below 4.3 the compute
    // runner cannot start, below 3.3 neither graphics runner can.
    ov::gpu::GlVersion glCeiling {99, 0};
};

// The first runner, in rank order compute, fragment, processor, that can be
// set up for frames of width x height. The choice holds for the runner's life.
std::unique_ptr<EffectRunner> chooseEffectRunner(const EffectRunnerOptions& options, int width, int height);
