#pragma once

#include <QString>

// The settings that screens read and assign directly, as a new store holds
// them before its file is read.
struct SettingValues {
    QString m_pictureSavePath;
    QString m_pictureOpenPath;
    QString m_videoSavePath;
    QString m_videoOpenPath;
    QString m_effectOpenPath;
    int m_screenCaptureType = 0; // 0 whole screen, 1 window, 2 area
    int m_micVolume = 50;
    bool m_micMuted = false;
    int m_mediaVolume = 50;
    bool m_mediaSoundOn = true;
    QString m_defaultRunningPath;
    QString m_defaultFmsUrl;
    bool m_autoRun = false;
    bool m_closeToTray = true;
    bool m_recordFormatFlv = true; // false: MP4
    bool m_hotkeyConflictedWarning = true;
    bool m_applyGlobalHotkey = true; // the user's choice to turn global hot keys off holds across runs
    QString m_micDevice;
    QString m_loudspeakerDevice;
    int main_mode = 1; // 1 camera mode, 2 live mode; held in memory only
};
