/*
 * Fills the options of the effect page's parts from the application's own objects: settings,
 * service address, user folders and webcam. The lambdas look up the effect store or the camera at
 * each call instead of keeping it, so they follow a change and cope with there being none.
 */
#include "ui/effects/EffectPageParts.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "app/shell/OvelaCameraApp.h"
#include "src/capture/RealCamera.h"
#include "ui/effects/EffectDownloadWiring.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/effects_config.h"

// Kept apart from the parts themselves, so that a program using them with
// options of its own needs none of the application's objects.
EffectPageParts::Options EffectPageParts::applicationOptions()
{
    Options o;
    o.downloads = EffectDownloadWiring::settings(OvelaCameraApp::serviceAddress("effect_server", "https://127.0.0.1"));
    o.net = EffectDownloadWiring::hooks();
    o.snapshotFolder = EffectFilePaths::configFolder("VideoEffect\\EffectPicture");
    o.writeConfigs = [](const std::list<UsedEffectSettings>& configs) {
        // With no effect store the list is dropped silently, and the caller isn't told.
        if (auto store = SettingConfig::instance().effectsConfig())
            store->writeUsedGraphicsConfigXml(configs);
    };
    o.readCameraProperties = [] {
        // Zeroed first, so that without a camera every property reads as value 0 and flags 0.
        CameraProperties out {};
        if (auto camera = HalvaneInterface::instance().realCamera()) {
            RealCamera::CameraSettingData data;
            camera->getCameraSettingData(data);
            for (int i = 0; i < CameraConfigData::kPropertyCount; ++i)
                out[static_cast<std::size_t>(i)] = {data.at(i).value, data.at(i).flags};
        }
        return out;
    };
    o.writeCameraProperties = [](const CameraProperties& properties) {
        if (auto camera = HalvaneInterface::instance().realCamera()) {
            RealCamera::CameraSettingData data;
            // Uses the same index as the reading above, so each saved property returns to the slot
            // it came from. The whole set is filled before the camera gets it in one call.
            for (int i = 0; i < CameraConfigData::kPropertyCount; ++i)
                data.at(i)
                    = {properties[static_cast<std::size_t>(i)].Value, properties[static_cast<std::size_t>(i)].Flags};
            camera->setCameraSettingData(data);
        }
    };
    return o;
}
