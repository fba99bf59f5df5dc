/*
 * Supplies the name stems of the camera properties; they are matched to the properties array by
 * position, so their order must not change.
 */
#include "ui/effects/store/CameraConfigData.h"

const std::array<const char*, CameraConfigData::kPropertyCount>& CameraConfigData::propertyNames()
{
    static const std::array<const char*, kPropertyCount> names = {
        "Brightness", "Contrast", "Hue", "Saturation", "Sharpness", "Gamma", "WhiteBalance", "BacklightCompensation",
        "Gain", "ColorEnable", "Pan", "Tilt", "Roll", "Zoom", "Exposure", "Iris", "Focus",
    };
    return names;
}
