#pragma once

#include "platform/dshow/DeviceEntry.h"
#include "platform/v4l2/V4l2Io.h"

#include <memory>
#include <vector>

namespace ov::v4l2 {

// Display names of V4L2 devices begin so; they identify a device by its bus
// position and node, which keeps two cameras of one model apart.
inline constexpr char16_t kV4l2DisplayPrefix[] = u"@device:pnp:v4l2:";

// The capture devices of `io` as video input devices: friendly name = the
// device's card name, a "DevicePath" property, bound as a V4l2CaptureFilter.
std::vector<DeviceEntry> v4l2VideoInputDevices(const std::shared_ptr<V4l2Io>& io);

// Adds the process's V4L2 devices to the video input category of the system
// device enumerator (once per process; later calls do nothing).
void provideV4l2Devices();

} // namespace ov::v4l2
