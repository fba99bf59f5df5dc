#pragma once

#include "platform/v4l2/V4l2Camera.h"

#include <cstdint>
#include <optional>

namespace ov::v4l2 {

// The two control sets a capture filter offers, numbered as their properties
// are numbered (picture: brightness 0 .. gain 9; lens: pan 0 .. focus 6).
enum class ControlSet { VideoProcAmp, CameraControl };

inline constexpr long kControlFlagAuto = 1;
inline constexpr long kControlFlagManual = 2;

// Which V4L2 control carries a property, and which switch (if any) turns
// the device's own automatic regulation of it on and off.
struct ControlBinding {
    std::uint32_t valueId = 0;
    std::uint32_t autoId = 0;
    std::int32_t autoOn = 1;
    std::int32_t autoOff = 0;
};

// Nullopt for properties V4L2 has no control for (colour enable, roll).
std::optional<ControlBinding> controlBinding(ControlSet set, long property);

// The property operations of a capture filter over an opened device.
// Results are 0 on success, -1 when the device lacks the property.
class CameraControls {
public:
    explicit CameraControls(V4l2Camera& camera)
        : camera_(camera)
    {
    }
    int getRange(
        ControlSet set, long property, long& minimum, long& maximum, long& step, long& defaultValue, long& capsFlags);
    int get(ControlSet set, long property, long& value, long& flags);
    int set(ControlSet set, long property, long value, long flags);

private:
    V4l2Camera& camera_;
};

} // namespace ov::v4l2
