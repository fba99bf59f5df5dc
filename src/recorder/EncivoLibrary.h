#pragma once

#include "platform/encivo/EncivoEncoder.h"

// The H.264 encoder library, loaded once per process from the engine's own
// folder. A failed load is tried again by the next call.
namespace EncivoLibrary {

bool load();
// Null until a load succeeded.
NewVideoEncoderFn newVideoEncoder();
DeleteVideoEncoderFn deleteVideoEncoder();

} // namespace EncivoLibrary
