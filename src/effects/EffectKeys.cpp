/*
 * Converts a colour of 0-255 parts into the key constants.
 */
#include "src/effects/EffectKeys.h"

EffectKeys EffectKeys::fromColour(int red, int green, int blue, int alpha)
{
    const float r = red / 255.0f;
    const float g = green / 255.0f;
    const float b = blue / 255.0f;
    const float a = alpha / 255.0f;
    EffectKeys keys;
    keys.colorKey = {r, g, b, a};
    // Each row's colour weights sum to zero, so any opaque grey gives about 0.502 twice.
    keys.chromaKey = {-0.100644f * r - 0.338572f * g + 0.439216f * b + 0.501961f * a,
        0.439216f * r - 0.398942f * g - 0.040274f * b + 0.501961f * a};
    return keys;
}
