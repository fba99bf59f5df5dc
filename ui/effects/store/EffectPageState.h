#pragma once

#include "ui/effects/store/CameraConfigData.h"
#include "ui/effects/store/EffectCatalogueEntry.h"
#include "ui/effects/store/UsedEffectSettings.h"

#include <QString>

#include <array>
#include <list>
#include <vector>

// The records the effect page writes: its whole state for usedEffect.xml
// and a saved graphics configuration, put together from what the page's
// controls hold.
class EffectPageState {
public:
    struct Page {
        std::list<UsedFilterEntry> chips; // one per applied-effect chip, in order
        // The catalogue's three visual effects (mirror, horizontal and
        // vertical flip), empty when the catalogue gave none, and whether
        // each box is ticked.
        std::vector<EffectCatalogueEntry> visualEffects;
        std::array<bool, 3> flips {};
        SmartBeautySettings beauty;
        video_setting_effect colour; // six values; UsedConfig not read
        DistanceAdjustSettings distance;
        FaceAdjustSettings face;
        QString appliedConfig; // the selected configuration's picture, or empty
    };
    struct Camera {
        QString deviceName;
        QString format;
        int width = 0;
        int height = 0;
        std::array<CameraConfigData::Property, CameraConfigData::kPropertyCount> properties {};
    };

    // usedEffect.xml's record: the chips, then the ticked flips.
    static UsedEffectSettings currentEffectSettings(const Page& page);
    // A configuration of this snapshot: the camera, the filters among the
    // chips and the ticked flips, the beauty and the six colour values.
    static UsedEffectSettings graphicsConfig(const QString& picturePath, const Camera& camera, const Page& page);
    // The text of the colour usage event: cyan, magenta, yellow, contrast,
    // saturation, hue.
    static QString colourUsageText(const video_setting_effect& colour);

private:
    static void appendFlips(const Page& page, std::list<UsedFilterEntry>& out);
};
