/*
 * Copies the page's control values into the two records that get saved, and formats the colour
 * values as text. Both records take the ticked flips from appendFlips, but they differ in which
 * chips and settings they carry. Nothing is kept between calls.
 */
#include "ui/effects/store/EffectPageState.h"

#include "ui/effects/store/EffectType.h"

void EffectPageState::appendFlips(const Page& page, std::list<UsedFilterEntry>& out)
{
    // flips[i] belongs to visualEffects[i], so with any other count the pairing is unknown and no
    // flip is added.
    if (page.visualEffects.size() != 3)
        return;
    for (std::size_t i = 0; i < 3; ++i) {
        if (!page.flips[i])
            continue;
        UsedFilterEntry e;
        e.EffectType = EffectVisual;
        e.name = page.visualEffects[i].name;
        e.path = page.visualEffects[i].path;
        out.push_back(e);
    }
}

UsedEffectSettings EffectPageState::currentEffectSettings(const Page& page)
{
    UsedEffectSettings out;
    out.effects = page.chips;
    appendFlips(page, out.effects);
    out.beauty = page.beauty;
    out.colour = page.colour;
    // Set after the colour copy, which would otherwise overwrite it with the page's unused
    // UsedConfig.
    out.colour.UsedConfig = page.appliedConfig;
    out.distance = page.distance;
    out.face = page.face;
    return out;
}

UsedEffectSettings EffectPageState::graphicsConfig(const QString& picturePath, const Camera& camera, const Page& page)
{
    UsedEffectSettings out;
    out.camera.EffectPath = picturePath;
    out.camera.DeviceName = camera.deviceName;
    out.camera.CaptureFormat = camera.format;
    out.camera.width = camera.width;
    out.camera.height = camera.height;
    // These flags are stored even when the catalogue gave no visual effects and appendFlips adds
    // no entries.
    out.camera.isUsedMirror = page.flips[0];
    out.camera.isUsedHor = page.flips[1];
    out.camera.isUsedVer = page.flips[2];
    out.camera.properties = camera.properties;
    for (const UsedFilterEntry& e : page.chips) {
        if (e.EffectType == EffectFilter)
            out.effects.push_back(e);
    }
    appendFlips(page, out.effects);
    out.beauty = page.beauty;
    out.colour = page.colour;
    // Keeps a saved configuration from naming another one as applied; distance and face stay at
    // their defaults here.
    out.colour.UsedConfig.clear();
    return out;
}

QString EffectPageState::colourUsageText(const video_setting_effect& c)
{
    // Cyan 10, hue -5 and the rest 0 give "10,0,0,0,0,-5".
    return QStringLiteral("%1,%2,%3,%4,%5,%6")
        .arg(c.CyanValue)
        .arg(c.MagentaValue)
        .arg(c.YellowValue)
        .arg(c.ContrastValue)
        .arg(c.SaturationValue)
        .arg(c.HueValue);
}
