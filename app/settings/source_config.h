#pragma once

#include "app/settings/CameraChoice.h"
#include "app/settings/MediaList.h"

// Readers and writers of the user's picture list, video list and camera
// choice. No state of its own: any instance reads and writes the same files.
class source_config {
public:
    void savePhotoList(const MediaList& list);
    void loadPhotoList(MediaList& list);
    void saveVideoList(const MediaList& list);
    void loadVideoList(MediaList& list);
    void saveCameraSetting(const CameraChoice& choice);
    void loadCameraSetting(CameraChoice& choice);

    static QString photoListPath();
    static QString videoListPath();
    static QString cameraSettingPath();
};
