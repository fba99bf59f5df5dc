#include "src/effects/EffectRunner.h"

std::vector<EffectStep> EffectRunner::plan(const EffectParams& params, EffectRunnerKind kind)
{
    std::vector<EffectStep> steps;
    const bool fragment = kind == EffectRunnerKind::Fragment;
    if (fragment || params[EffectParams::StretchRate] > 0) {
        steps.push_back(EffectStep::Stretch);
    }
    steps.push_back(EffectStep::Colour);
    const float derma = params[EffectParams::Derma];
    if (fragment ? derma > 0 : derma != 0) {
        steps.push_back(EffectStep::Bilateral);
    }
    const float sharpening = params[EffectParams::Sharpening];
    if (fragment ? sharpening > 0 : sharpening != 0) {
        steps.push_back(EffectStep::Sharpen);
    }
    return steps;
}
