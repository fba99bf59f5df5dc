#pragma once

#include <QString>

// The camera, capture format and size the user picked on the camera page.
struct CameraChoice {
    QString name;
    QString format;
    int width = 640;
    int height = 480;
};
