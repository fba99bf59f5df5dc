/*
 * Packs the stored settings into the parameter block, in the order of its enums.
 */
#include "src/effects/EffectParams.h"

#include <algorithm>

EffectParams fillEffectParams(const EffectSettings& s)
{
    EffectParams p;
    // The lower limits keep ReduceFlow and BroderSmooth at 0.001 or more, because the colour key
    // divides by them.
    p.values
        = {s.hueDegrees, s.lightness, s.saturation, s.cyan, s.magenta, s.yellow, std::max(s.similarity, 1.0f) / 1000.0f,
            std::max(s.blend, 1.0f) / 1000.0f, std::max(s.reduceFlow, 1.0f) / 1000.0f, std::max(s.broderSmooth, 0.001f),
            s.contrast, static_cast<float>(s.stretchRate2) / 100.0f, s.dermaB, s.sharpening};
    p.flags = {
        static_cast<uint8_t>(s.backgroundPresent), static_cast<uint8_t>(s.mat), static_cast<uint8_t>(s.blendPresent)};
    return p;
}
