#pragma once

#include <array>

// The key constants derived from the colour key's colour: the colour itself
// (carried along, read by no formula) and its Cb, Cr by the BT.709
// studio-range matrix, with alpha as the offsets' multiplier.
struct EffectKeys {
    std::array<float, 4> colorKey {0, 0, 0, 0};
    std::array<float, 2> chromaKey {0, 0};

    static EffectKeys fromColour(int red, int green, int blue, int alpha);
};
