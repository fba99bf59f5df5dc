#pragma once

#include <array>
#include <cstdint>

// The effect parameter block that the pipeline fills for every frame it sends
// through the effect pass: 14 values and 3 flags in this order.
struct EffectParams {
    enum Value {
        Hue, // degrees
        Lightness,
        Saturation,
        Cyan,
        Magenta,
        Yellow,
        Similarity,
        Blend,
        ReduceFlow,
        BroderSmooth,
        Contrast,
        StretchRate,
        Derma, // sigma of the skin smoothing
        Sharpening, // offset in pixels
        ValueCount
    };
    enum Flag {
        IsBack, // a background picture was given for this frame
        IsMat, // colour key on
        IsFilter, // a filter picture is present
        FlagCount
    };

    std::array<float, ValueCount> values {};
    std::array<uint8_t, FlagCount> flags {};

    float operator[](Value v) const { return values[v]; }
    bool flag(Flag f) const { return flags[f] != 0; }
};

// The pipeline's stored effect values, as its setters keep them.
struct EffectSettings {
    float hueDegrees = 0; // hue / 100 * 360
    float lightness = 0; // v / 100
    float saturation = 0; // v / 100
    float cyan = 0; // v / 200
    float magenta = 0; // v / 200
    float yellow = 0; // v / 200
    float similarity = 1;
    float blend = 1;
    float reduceFlow = 1;
    float broderSmooth = 0; // clamp(v, 0, 1000) / 1000
    float contrast = 0; // v / 100
    int stretchRate2 = 0;
    float dermaB = 0; // v / 75 * 2
    float sharpening = 0; // v / 50
    bool backgroundPresent = false;
    bool mat = false;
    bool blendPresent = false;
};

EffectParams fillEffectParams(const EffectSettings& settings);
