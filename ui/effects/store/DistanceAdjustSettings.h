#pragma once

// The camera distance handed to the pipeline: zoom amount and offsets.
struct DistanceAdjustSettings {
    int Distance = 0;
    int XPos = 20;
    int YPos = 30;

    bool operator==(const DistanceAdjustSettings&) const = default;
};
