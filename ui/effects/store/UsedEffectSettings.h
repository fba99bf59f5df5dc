#pragma once

#include "CameraConfigData.h"
#include "DistanceAdjustSettings.h"
#include "FaceAdjustSettings.h"
#include "MatEffectSettings.h"
#include "SmartBeautySettings.h"
#include "TextEffectSettings.h"
#include "UsedFilterEntry.h"
#include "video_setting_effect.h"

#include <list>

// What the user last applied on the camera, and the element type of the
// saved graphics configurations.
struct UsedEffectSettings {
    std::list<UsedFilterEntry> effects;
    SmartBeautySettings beauty;
    TextEffectSettings text;
    video_setting_effect colour;
    MatEffectSettings background;
    CameraConfigData camera;
    DistanceAdjustSettings distance;
    FaceAdjustSettings face;

    bool operator==(const UsedEffectSettings&) const = default;
};
