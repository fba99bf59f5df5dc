#pragma once

#include <QString>

#include <cstdint>

// The camera, capture format and frame size chosen on the effect page.
struct CameraSelection {
    QString deviceName;
    QString formatName;
    std::int32_t width = 640;
    std::int32_t height = 480;
};
