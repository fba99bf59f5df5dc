/*
 * Translates a capture filter's numbered picture and lens properties into V4L2 controls and
 * carries out range, read and write requests on an opened camera. Each operation first asks
 * controlBinding for the value control and its optional automatic switch, then talks to the
 * device. An unmapped property and a control the device does not answer for give the same result,
 * -1.
 */
#include "platform/v4l2/CameraControlMap.h"

#include <linux/videodev2.h>

namespace ov::v4l2 {

std::optional<ControlBinding> controlBinding(ControlSet set, long property)
{
    // The same number means different things in the two sets: 3 is saturation here but zoom in the
    // lens set below.
    if (set == ControlSet::VideoProcAmp) {
        switch (property) {
        case 0:
            return ControlBinding {V4L2_CID_BRIGHTNESS};
        case 1:
            return ControlBinding {V4L2_CID_CONTRAST};
        case 2:
            return ControlBinding {V4L2_CID_HUE, V4L2_CID_HUE_AUTO};
        case 3:
            return ControlBinding {V4L2_CID_SATURATION};
        case 4:
            return ControlBinding {V4L2_CID_SHARPNESS};
        case 5:
            return ControlBinding {V4L2_CID_GAMMA};
        case 7:
            return ControlBinding {V4L2_CID_WHITE_BALANCE_TEMPERATURE, V4L2_CID_AUTO_WHITE_BALANCE};
        case 8:
            return ControlBinding {V4L2_CID_BACKLIGHT_COMPENSATION};
        case 9:
            return ControlBinding {V4L2_CID_GAIN, V4L2_CID_AUTOGAIN};
        default:
            return std::nullopt;
        }
    }
    switch (property) {
    case 0:
        return ControlBinding {V4L2_CID_PAN_ABSOLUTE};
    case 1:
        return ControlBinding {V4L2_CID_TILT_ABSOLUTE};
    case 3:
        return ControlBinding {V4L2_CID_ZOOM_ABSOLUTE};
    case 4:
        // Exposure's switch is a menu, not a plain 0/1 control, so both of its values are spelled
        // out: aperture priority for automatic, manual for off.
        return ControlBinding {
            V4L2_CID_EXPOSURE_ABSOLUTE, V4L2_CID_EXPOSURE_AUTO, V4L2_EXPOSURE_APERTURE_PRIORITY, V4L2_EXPOSURE_MANUAL};
    case 5:
        return ControlBinding {V4L2_CID_IRIS_ABSOLUTE};
    case 6:
        return ControlBinding {V4L2_CID_FOCUS_ABSOLUTE, V4L2_CID_FOCUS_AUTO};
    default:
        return std::nullopt;
    }
}

int CameraControls::getRange(
    ControlSet set, long property, long& minimum, long& maximum, long& step, long& defaultValue, long& capsFlags)
{
    const auto binding = controlBinding(set, property);
    V4l2ControlRange range;
    if (!binding || !camera_.queryControl(binding->valueId, range))
        return -1;
    minimum = range.minimum;
    maximum = range.maximum;
    step = range.step;
    defaultValue = range.defaultValue;
    V4l2ControlRange autoRange;
    capsFlags = kControlFlagManual;
    // An autoId of 0 means the binding has no switch. Brightness therefore reports flags 2
    // (manual), while a hue whose switch the device also answers for reports 3 (manual and
    // automatic).
    if (binding->autoId && camera_.queryControl(binding->autoId, autoRange))
        capsFlags |= kControlFlagAuto;
    return 0;
}

int CameraControls::get(ControlSet set, long property, long& value, long& flags)
{
    const auto binding = controlBinding(set, property);
    std::int32_t v = 0;
    if (!binding || !camera_.getControl(binding->valueId, v))
        return -1;
    value = v;
    flags = kControlFlagManual;
    std::int32_t automatic = 0;
    // Comparing with autoOff rather than autoOn lets every non-manual exposure mode count as
    // automatic. If the switch cannot be read, the property is reported as manual.
    if (binding->autoId && camera_.getControl(binding->autoId, automatic) && automatic != binding->autoOff)
        flags = kControlFlagAuto;
    return 0;
}

int CameraControls::set(ControlSet set, long property, long value, long flags)
{
    const auto binding = controlBinding(set, property);
    // The query only establishes that the device has the control; the range is not applied to the
    // value.
    V4l2ControlRange range;
    if (!binding || !camera_.queryControl(binding->valueId, range))
        return -1;
    const bool automatic = (flags & kControlFlagAuto) != 0;
    // The switch must be set before the value, since a manual value is accepted only once
    // automatic regulation is off. A property without a switch takes the value even when the flags
    // ask for automatic.
    if (binding->autoId)
        camera_.setControl(binding->autoId, automatic ? binding->autoOn : binding->autoOff);
    // While the device regulates a property itself it refuses manual values.
    if (automatic && binding->autoId)
        return 0;
    return camera_.setControl(binding->valueId, static_cast<std::int32_t>(value)) ? 0 : -1;
}

} // namespace ov::v4l2
