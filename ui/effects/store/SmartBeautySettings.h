#pragma once

// The beauty values. SlimType 0 selects the first slimming kind (amount
// VantiroSlimValue), any other value the second (amount ClassSlimValue).
struct SmartBeautySettings {
    int SlimType = 1;
    int VantiroSlimValue = 0;
    int ClassSlimValue = 6;
    bool UsedSlim = true;
    int DermaValue = 80;
    bool usedDerma = true;
    int LightnessValue = 24;
    bool isUseLightness = true;
    int DistinctValue = 80;
    bool isUseDistinct = true;

    bool operator==(const SmartBeautySettings&) const = default;
};
