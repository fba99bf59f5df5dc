#pragma once

#include "ui/effects/store/CameraConfigData.h"
#include "ui/effects/store/DistanceAdjustSettings.h"
#include "ui/effects/store/FaceAdjustSettings.h"
#include "ui/effects/store/MatEffectSettings.h"
#include "ui/effects/store/SmartBeautySettings.h"
#include "ui/effects/store/TextEffectSettings.h"
#include "ui/effects/store/UsedFilterEntry.h"
#include "ui/effects/store/video_setting_effect.h"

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
