#pragma once

#include "src/effects/EffectParams.h"
#include "src/effects/EffectRunner.h"

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

// Effect settings that the runner tests run every runner through.
namespace effect_cases {

struct EffectCase {
    const char* name;
    std::function<void(EffectSettings&)> set;
};

extern const std::span<const EffectCase> kCases;

// The values that make a runner stop after the first `count` passes of its
// plan: later passes are switched off (a colour pass with nothing to do
// copies the frame).
EffectParams prefixOf(EffectParams params, const std::vector<EffectStep>& steps, size_t count);

} // namespace effect_cases
