#pragma once

#include <QString>

// The record in which a sound travels between the sound items of the
// live-effect window.
struct SoundItemInfo {
    int key = -1;
    int seconds = 0;
    QString path;
    QString name;
    int downloadState = 0; // 0 ready, 1 file missing or download failed, 2 downloading
};
