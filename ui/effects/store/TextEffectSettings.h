#pragma once

#include <QString>

#include <cstdint>

// The caption of the Text tab. Colours are 0xRRGGBB.
struct TextEffectSettings {
    TextEffectSettings();

    QString content;
    QString fontname; // defaults to the translated "楷体"
    std::int32_t fontsize = 24;
    std::int32_t fontcolor = 0xFFFFFF;
    std::int32_t fontfill = 0;
    std::int32_t changemodel = 1; // 0 static, 1 moving right, 2 moving left
    std::int32_t position = 160; // 0 top to 160 bottom
    std::int32_t changeSpeed = 4;
    bool UsedFillColor = true;
    std::int32_t TestId = 1000;
    bool used = false;

    bool operator==(const TextEffectSettings&) const = default;
};
