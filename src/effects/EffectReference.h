#pragma once

#include "src/effects/EffectRunner.h"

#include <cstdint>
#include <vector>

// The effect maths on the processor, step for step as the shaders compute
// it (same float operations in the same order, same exact hue degrees, the
// same tables and fixed-point steps), over frames of packed pixels. It is the
// yardstick of every runner.
class EffectReference {
public:
    struct Inputs {
        int width = 0;
        int height = 0;
        const uint32_t* background = nullptr; // frame-sized, read when IsBack is set
        const uint32_t* filter = nullptr; // frame-sized, read when IsFilter is set
        EffectParams params;
        EffectKeys keys;
    };

    // One pass from `source` into `target` (both width * height pixels).
    static void runStep(EffectStep step, const uint32_t* source, uint32_t* target, const Inputs& inputs);
    // The given passes in order, in place.
    static void run(std::vector<uint32_t>& frame, const Inputs& inputs, const std::vector<EffectStep>& steps);
    // The whole degrees of hue of a colour (0..360), as the hue step finds them.
    static int hueDegrees(int red, int green, int blue);
};
