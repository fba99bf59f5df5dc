/*
 * Supplies named effect settings for runner tests and a way to cut a runner's plan short. Each
 * case is a function that changes only the fields it is about, so it has to be applied to fresh
 * settings. prefixOf() works one stage later, on the computed parameters, and sets the values of
 * later passes to zero so that a result can be looked at after each pass.
 */
#include "tests/src/effects/EffectCases.h"

namespace effect_cases {

namespace {

// Pipeline values as their setters store them (slider value v in comments).
const EffectCase kCaseList[] = {
    {"nothing", [](EffectSettings&) {}},
    {"hue", [](EffectSettings& s) { s.hueDegrees = 35.0f / 100 * 360; }},
    {"hue_backwards", [](EffectSettings& s) { s.hueDegrees = -80.0f / 100 * 360; }},
    {"lightness_up", [](EffectSettings& s) { s.lightness = 0.45f; }},
    {"lightness_down", [](EffectSettings& s) { s.lightness = -0.6f; }},
    {"saturation", [](EffectSettings& s) { s.saturation = 0.7f; }},
    {"contrast", [](EffectSettings& s) { s.contrast = 0.35f; }},
    {"cyan_magenta_yellow",
        [](EffectSettings& s) {
            // Mixed signs: sliders 40, -30 and 55 become 0.2, -0.15 and 0.275. The float literals
            // matter, as 40 / 200 in integers would be 0.
            s.cyan = 40.0f / 200;
            s.magenta = -30.0f / 200;
            s.yellow = 55.0f / 200;
        }},
    {"skin_smoothing", [](EffectSettings& s) { s.dermaB = 60.0f / 75 * 2; }},
    {"sharpening_whole", [](EffectSettings& s) { s.sharpening = 50.0f / 50; }},
    {"sharpening_fraction", [](EffectSettings& s) { s.sharpening = 17.0f / 50; }},
    {"negative_smoothing_and_sharpening",
        [](EffectSettings& s) {
            // Both values lie below zero, about -1.07 and -0.4, to cover the side of the sliders
            // where neither effect has its usual sign.
            s.dermaB = -40.0f / 75 * 2;
            s.sharpening = -20.0f / 50;
        }},
    {"stretch", [](EffectSettings& s) { s.stretchRate2 = 40; }},
    {"colour_key_with_background",
        [](EffectSettings& s) {
            s.mat = true;
            s.backgroundPresent = true;
            s.similarity = 120;
            s.blend = 50;
            s.reduceFlow = 80;
            s.broderSmooth = 100.0f / 1000;
        }},
    {"colour_key_without_background",
        [](EffectSettings& s) {
            // Sets only the key and its similarity; the remaining key fields keep the defaults of
            // the settings.
            s.mat = true;
            s.similarity = 120;
        }},
    {"filter", [](EffectSettings& s) { s.blendPresent = true; }},
    {"all_together",
        [](EffectSettings& s) {
            s.hueDegrees = 20.0f / 100 * 360;
            s.lightness = 0.2f;
            s.saturation = -0.3f;
            s.contrast = 0.25f;
            s.cyan = 0.05f;
            s.magenta = 0.1f;
            s.yellow = -0.05f;
            s.dermaB = 80.0f / 75 * 2;
            s.sharpening = 30.0f / 50;
            s.stretchRate2 = 25;
            s.mat = true;
            s.backgroundPresent = true;
            s.similarity = 150;
            s.blend = 20;
            s.reduceFlow = 100;
            s.broderSmooth = 0.08f;
            s.blendPresent = true;
        }},
};

} // namespace

const std::span<const EffectCase> kCases {kCaseList};

// The parameters come in by value, so the caller's set stays whole and can be cut at several
// counts.
EffectParams prefixOf(EffectParams params, const std::vector<EffectStep>& steps, size_t count)
{
    // With the steps Stretch, Colour, Sharpen and a count of 1, colour and sharpening are switched
    // off. A count at or above the number of steps changes nothing. Values belong to a kind of
    // step and not to its position, so a kind that also stood before the cut would be switched off
    // there too.
    for (size_t i = count; i < steps.size(); ++i) {
        switch (steps[i]) {
        case EffectStep::Stretch:
            params.values[EffectParams::StretchRate] = 0;
            break;
        case EffectStep::Colour:
            for (auto v : {EffectParams::Hue, EffectParams::Lightness, EffectParams::Saturation, EffectParams::Cyan,
                     EffectParams::Magenta, EffectParams::Yellow, EffectParams::Contrast}) {
                params.values[v] = 0;
            }
            // The seven values alone are not enough: the flags have to be cleared as well for this
            // pass to have nothing to do.
            params.flags = {0, 0, 0};
            break;
        case EffectStep::Bilateral:
            params.values[EffectParams::Derma] = 0;
            break;
        case EffectStep::Sharpen:
            params.values[EffectParams::Sharpening] = 0;
            break;
        }
    }
    return params;
}

} // namespace effect_cases
