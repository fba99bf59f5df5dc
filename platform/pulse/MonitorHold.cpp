/*
 * Counts back from the newest sample read to the block's end: 300 ms less 120 ms held gives 180.
 */
#include "platform/pulse/MonitorHold.h"

#include <algorithm>

namespace ov::pulse {

std::optional<double> MonitorHold::holdMs(const std::optional<Timing>& timing, double heldMs, bool mayAsk)
{
    if (mayAsk && (!timing || !timing->fresh))
        return std::nullopt;
    if (!timing)
        return 0.0;
    return std::clamp(timing->afterMs - heldMs, 0.0, kMostAheadMs);
}

} // namespace ov::pulse
