#pragma once

#include "platform/dshow/DeviceEntry.h"

#include <vector>

// The sound server's output sinks as the audio renderer category of the
// system device enumerator: first the default output, then every sink by its
// description, named the way the media player's device choice reads them.
class PulseRendererDevices {
public:
    // Empty when no sound server answers.
    static std::vector<DeviceEntry> list();
    // Adds the sinks to every later enumeration of the category (once per
    // process).
    static void provide();
};
