#pragma once

#include <QString>

// The colour adjustment values. UsedConfig names the saved graphics
// configuration in use by its picture path; the colour dialog leaves it empty.
struct video_setting_effect {
    int HueValue = 0;
    int SaturationValue = 0;
    int CyanValue = 0;
    int MagentaValue = 0;
    int YellowValue = 0;
    int ContrastValue = 0;
    QString UsedConfig;

    bool operator==(const video_setting_effect&) const = default;
};
