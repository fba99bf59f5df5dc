#pragma once

#include "platform/dshow/DeviceEntry.h"
#include "platform/pulse/PulseServer.h"

namespace ov::pulse {

// Display names of PulseAudio capture devices begin with this.
inline constexpr char16_t kPulseDisplayPrefix[] = u"@device:pulse:";

// The server's sources other than monitors (the loop-back has a path of its
// own) as devices of the audio input category.
std::vector<DeviceEntry> pulseAudioInputDevices(const std::vector<SourceInfo>& sources);
// A capture filter for a device of ours (by its display name; the prefix
// alone: the server's default source) while no sound server answers: it
// hands on silence until the server is there, then the source's sound.
// Nothing when a server answers (the device is not there at all) or the
// name is not one of ours.
IBaseFilter* awaitedCaptureFilter(const std::u16string& displayName);
// Adds the PulseAudio sources to every later enumeration of the audio input
// category and makes the audio renderer available; once per process.
void providePulseDevices();

} // namespace ov::pulse
