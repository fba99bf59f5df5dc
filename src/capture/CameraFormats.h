#pragma once

#include "src/capture/RealCamera.h"

#include <string>
#include <vector>

// The device-independent part of the camera's format handling: naming,
// grouping the capture capabilities by subtype, the automatic choice of a
// frame size, and the range rule for control values.
namespace CameraFormats {

using FormatList = std::vector<RealCamera::DeviceFormat>;

// "YUY2", "MJPG", "RGB32", ... or "Unknown".
std::string formatName(const GUID& subtype);

// Adds one capability: its size joins the entry of its subtype, or starts a
// new entry at the end. A negative height counts by its magnitude.
void addCapability(FormatList& formats, const GUID& subtype, int width, int height);

const RealCamera::DeviceFormat* findFormat(const FormatList& formats, const GUID& subtype);

// The index of the frame size closest to the default size, among the sizes of
// the chosen subtype (or of the first entry when that subtype is absent);
// -1 when there is none.
int automaticIndex(const FormatList& formats, const GUID& chosenSubtype, int defaultWidth, int defaultHeight);

// Where the connected size sits among the chosen subtype's sizes; 0 when absent.
int connectedIndex(const FormatList& formats, const GUID& chosenSubtype, int width, int height);

// The value to write for a control: the device's default when the wanted one
// is outside the device's range (it is not clamped).
long valueWithinRange(long wanted, long minimum, long maximum, long defaultValue);

} // namespace CameraFormats
