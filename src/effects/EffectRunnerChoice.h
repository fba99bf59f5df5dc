#pragma once

#include "src/effects/EffectRunner.h"

#include "platform/gpu/GlContext.h"

#include <memory>
#include <string>

struct EffectRunnerOptions {
    // The highest OpenGL version the runners may use; below 4.3 the compute
    // runner cannot start, below 3.3 neither graphics runner can.
    ov::gpu::GlVersion glCeiling {99, 0};
    // Whether a software OpenGL renderer may run the graphics runners. It runs
    // the shaders on the same processor cores as the fast processor runner,
    // with an upload and a read-back on top, so by default it counts as no
    // graphics processor.
    bool acceptSoftwareRenderer = false;
};

// The first runner, in rank order compute, fragment, fast processor, that can
// be set up for frames of width x height; the graphics runners only when the
// OpenGL renderer is a graphics processor (or options accept a software one).
// The choice holds for the runner's life; the log names it when it differs
// from the last one logged.
std::unique_ptr<EffectRunner> chooseEffectRunner(const EffectRunnerOptions& options, int width, int height);

// The OpenGL renderer's name here ("" without OpenGL), read once by a probe
// context that is let go at once (with the driver, when nothing else holds it).
const std::string& openGlRenderer();
// Whether the graphics runners would run on a graphics processor here: a
// graphics device is listed and the renderer is no software one. Learned
// once, without loading a driver when no graphics device is listed.
bool graphicsProcessorHere();
// Whether that renderer draws on the processor (llvmpipe, softpipe, swrast).
bool isSoftwareRenderer(const std::string& renderer);
