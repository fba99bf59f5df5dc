/*
 * Gives the preview its view of the engine through replaceable functions, which fromHolder binds
 * to the application's own objects. The bound functions store no engine pointer, so a link stays
 * usable when an object appears or goes away after the link was made. Where the object is null at
 * the time of a call, questions read as off and setPipInfo drops the new inset.
 */
#include "ui/mainscreen/PreviewEngineLink.h"

#include "app/settings/SettingConfig.h"
#include "app/shell/HalvaneInterface.h"
#include "src/capture/RealCamera.h"
#include "src/media/PlayFileControl.h"
#include "src/screencap/PictureSource.h"
#include "src/screencap/ScreenCapture.h"

bool PreviewEngineLink::anySourceRunning() const
{
    // Calling an empty std::function throws, so an unset one is tested first and counts as not
    // running.
    auto on = [](const std::function<bool()>& f) { return f && f(); };
    return on(cameraRunning) || on(playerRunning) || on(picturesRunning) || on(captureRunning);
}

PreviewEngineLink PreviewEngineLink::fromHolder()
{
    PreviewEngineLink link;
    link.pipMode = [] {
        auto& p = HalvaneInterface::instance().videoDataProcess();
        return p ? int(p->getPipModeState()) : 0;
    };
    link.captureIsInset = [] {
        auto& p = HalvaneInterface::instance().videoDataProcess();
        return p && p->getPipPosState();
    };
    link.setPipInfo = [](const PipInfo& info) {
        if (auto& p = HalvaneInterface::instance().videoDataProcess())
            p->setPipInfo(info);
    };
    link.cameraRunning = [] {
        auto& c = HalvaneInterface::instance().realCamera();
        return c && c->isCaptureing();
    };
    link.playerExists = [] { return bool(HalvaneInterface::instance().playFileControl()); };
    link.playerRunning = [] {
        auto& m = HalvaneInterface::instance().playFileControl();
        // Every state other than eStopped counts as running.
        return m && m->playState() != PlayFileControl::eStopped;
    };
    link.picturesRunning = [] {
        auto& s = HalvaneInterface::instance().pictureSource();
        return s && s->isPlaying();
    };
    link.captureRunning = [] {
        auto& s = HalvaneInterface::instance().screenCapture();
        return s && s->getState() != ScreenCapture::state_none;
    };
    link.applicationMode = [] { return SettingConfig::instance().main_mode; };
    return link;
}
