#pragma once

#include <QString>

// Bit rate, resolution choice and server address of the live push.
struct PushStreamConfig {
    // A fresh profile's bit rate (kb/s): enough for 1280 x 720 at 30 pictures
    // a second, which a lower rate pushes with pictures skipped and smeared.
    static constexpr int kDefaultCodeRate = 2500;

    int codeRate = kDefaultCodeRate;
    int resolution = 0;
    QString streamUrl;
};
