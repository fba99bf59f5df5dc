#pragma once

#include <cstdint>
#include <string>

// The engine's source as the main camera screen keeps it.
enum SourceMode : std::int32_t {
    SourceBeforeFirstSwitch = 0,
    SourceInitial = 1,
    SourceCamera = 2,
    SourceScreenCapture = 3,
    SourceCaptureEnded = 4,
    SourceMediaPlaying = 5,
    SourceMediaPaused = 6,
    SourceStoredOnly = 7,
    SourcePictures = 8,
    SourceNone = 9,
};

// A request to switch the engine's source. Only the camera mode reads the
// device name; empty means the camera chosen on the effect page.
struct SourceSwitchRequest {
    std::int32_t mode = SourceInitial;
    std::wstring deviceName;
};
