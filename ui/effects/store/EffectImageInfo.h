#pragma once

#include <QColor>
#include <QString>

#include <array>

// What the effect adapter tells the pipeline about one overlay: the fields of
// the pipeline's overlay description that effects set, with its defaults.
struct EffectImageInfo {
    QString path;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullFrame = true; // false: placed at x, y, width, height
    bool plain = false; // shown as it is (show type not 0)
    bool keyed = false; // keyColour is removed from the picture
    bool weird = false;
    QColor keyColour = QColor(Qt::black);
    int hue = 0;
    int saturation = 0;
    int cyan = 0;
    int magenta = 0;
    int yellow = 0;
    int contrast = 0;
    bool filter = false;
    bool background = false;
    int kind = -1; // 5 weird, 7 sticker, 8 light
    bool stickerFlag = true;
    std::array<float, 4> parameters{};

    bool operator==(const EffectImageInfo&) const = default;
};
