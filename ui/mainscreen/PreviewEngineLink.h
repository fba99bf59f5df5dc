#pragma once

#include "src/pipeline/VideoDataProcess.h"

#include <functional>

// What the preview asks of the engine: the picture-in-picture state, the new
// inset for the pipeline, whether sources run, and the application mode.
// Each call is optional; an empty one reads as "off" (no pipeline in live
// mode, nothing running).
struct PreviewEngineLink {
    std::function<int()> pipMode;
    std::function<bool()> captureIsInset;
    std::function<void(const PipInfo&)> setPipInfo;
    std::function<bool()> cameraRunning;
    std::function<bool()> playerExists;
    std::function<bool()> playerRunning;
    std::function<bool()> picturesRunning;
    std::function<bool()> captureRunning;
    std::function<int()> applicationMode;

    // The engine objects of the application's engine holder, looked up at each call.
    static PreviewEngineLink fromHolder();

    int pipModeNow() const { return pipMode ? pipMode() : 0; }
    bool anySourceRunning() const;
    int mode() const { return applicationMode ? applicationMode() : 1; }
};
