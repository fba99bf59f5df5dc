#pragma once

namespace ov::v4l2 {

// Makes the capture graph's helper classes (capture graph builder, Smart
// Tee, colour converter, AVI decompressor, video renderer) creatable through
// CoCreateInstance in this module, and adds the V4L2 cameras to the video
// input devices. Safe to call any number of times.
void registerCaptureClasses();

} // namespace ov::v4l2
