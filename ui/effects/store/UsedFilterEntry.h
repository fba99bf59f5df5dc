/*
 * A plain value record: the defaults stand for whatever its filler does not set, and the defaulted
 * comparison takes in each member, so a new field joins equality by itself.
 */
#pragma once

#include <QString>

// One applied effect as the used-effect file keeps it.
struct UsedFilterEntry {
    int EffectType = 6;
    QString name;
    QString realname;
    QString path;
    int showtype = 1;
    int transparentColor = 0; // 0xRRGGBB
    int EffectId = -1;
    int HueValue = 0;
    int ContrastValue = 0;
    int SaturationValue = 0;
    int CyanValue = 0;
    int MagentaValue = 0;
    int YellowValue = 0;
    bool EffectChecked = true;
    int width = 0;
    int height = 0;

    bool operator==(const UsedFilterEntry&) const = default;
};
