#pragma once

#include <QString>

#include <cstdint>

// The placement of one sticker in pixels of the composed picture; `name` is
// the path of the effect that applied it.
struct PendantMoveInfo {
    QString name;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};
