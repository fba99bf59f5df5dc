/*
 * Turns a set of effect values into the ordered list of passes a runner has to execute. plan()
 * applies the rules of the runner's kind, and effectivePlan() then drops what passChangesNothing()
 * reports as leaving every level alone. The order is part of the result, since the passes work on
 * the frame in place. When the list ends up empty, makeOpaque() gives the result of the run.
 */
#include "src/effects/EffectRunner.h"

#include <algorithm>
#include <cmath>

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

int EffectRunner::sharpenOffset(float sharpening)
{
    // Beyond 8192 pixels every offset sample of a frame up to that size lies
    // on its edge.
    return static_cast<int>(std::floor(std::clamp(sharpening, -8192.0f, 8192.0f) * 1024.0f + 0.5f));
}

bool EffectRunner::passChangesNothing(EffectStep step, const EffectParams& p)
{
    switch (step) {
    case EffectStep::Stretch:
        // Negated rather than written as <= 0, so a NaN rate counts as nothing to do, just as it
        // fails the > 0 test in plan().
        return !(p[EffectParams::StretchRate] > 0);
    case EffectStep::Colour:
        return p[EffectParams::Hue] == 0 && p[EffectParams::Lightness] == 0 && p[EffectParams::Saturation] == 0
            && p[EffectParams::Contrast] == 0 && p[EffectParams::Cyan] == 0 && p[EffectParams::Magenta] == 0
            && p[EffectParams::Yellow] == 0 && !p.flag(EffectParams::IsFilter)
            && !(p.flag(EffectParams::IsBack) && p.flag(EffectParams::IsMat)
                && (p[EffectParams::Similarity] > 0 || p[EffectParams::Blend] > 0));
    case EffectStep::Bilateral:
        return p[EffectParams::Derma] == 0;
    case EffectStep::Sharpen:
        // All eight samples on the pixel itself.
        return sharpenOffset(p[EffectParams::Sharpening]) == 0;
    }
    return false;
}

std::vector<EffectStep> EffectRunner::effectivePlan(const EffectParams& params, EffectRunnerKind kind)
{
    std::vector<EffectStep> steps = plan(params, kind);
    // A fragment plan at stretch rate 0 loses its copying stretch here. A sharpening of 0.0004
    // goes too: 0.4096 + 0.5 floors to offset 0.
    std::erase_if(steps, [&params](EffectStep step) { return passChangesNothing(step, params); });
    return steps;
}

void EffectRunner::makeOpaque(const EffectFrame& frame)
{
    for (int y = 0; y < frame.height; ++y) {
        // The stride counts bytes, and is widened before the multiplication so that tall frames do
        // not overflow int.
        uint8_t* row = frame.pixels + static_cast<ptrdiff_t>(y) * frame.stride;
        for (int x = 0; x < frame.width; ++x) {
            row[4 * x + 3] = 0xFF;
        }
    }
}
