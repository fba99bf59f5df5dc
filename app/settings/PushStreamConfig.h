#pragma once

#include <QString>

// Bit rate, resolution choice and server address of the live push.
struct PushStreamConfig {
    int codeRate = 100;
    int resolution = 0;
    QString streamUrl;
};
