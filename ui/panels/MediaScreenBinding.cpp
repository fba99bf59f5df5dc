/*
 * Builds the Media tab's engine from the engine holder's parts and fills its hooks with calls to
 * the main camera screen. The hooks find that screen through the page's current window.
 */
#include "ui/panels/MediaScreenBinding.h"

#include "app/shell/HalvaneInterface.h"
#include "app/shell/OvelaCameraApp.h"
#include "src/media/PlayFileControl.h"
#include "src/screencap/PictureSource.h"
#include "ui/mainscreen/CameraMainUI.h"
#include "ui/panels/HalvaneMediaPanelEngine.h"

#include <QApplication>
#include <QPointer>

std::unique_ptr<HalvaneMediaPanelEngine> MediaScreenBinding::applicationEngine(QWidget* page)
{
    HalvaneInterface& holder = HalvaneInterface::instance();
    if (!holder.playFileControl())
        return nullptr;
    // Without a picture source in the holder, a default-constructed one fills its place, so the
    // engine can still be made.
    const PictureSource pictures = holder.pictureSource() ? *holder.pictureSource() : PictureSource();
    auto engine = std::make_unique<HalvaneMediaPanelEngine>(*holder.playFileControl(), pictures);
    bind(*engine, page);
    return engine;
}

void MediaScreenBinding::bind(HalvaneMediaPanelEngine& engine, QWidget* page)
{
    // The hooks may outlive the page; the guarded pointer turns null when it is deleted, and the
    // screen lookup then gives null.
    const QPointer<QWidget> guard(page);
    const auto screen = [guard]() -> CameraMainUI* {
        return guard ? qobject_cast<CameraMainUI*>(guard->window()) : nullptr;
    };
    engine.hooks.playMediaFile = [screen](const QString& path) {
        CameraMainUI* main = screen();
        return main && main->playMediaFile(path);
    };
    // Once this hook is set, the engine no longer stops the player itself, so without a main
    // screen a reset does nothing.
    engine.hooks.resetMediaPlayback = [screen] {
        if (CameraMainUI* main = screen())
            main->resetMediaPlayback();
    };
    engine.hooks.switchSource = [screen](int mode) {
        if (CameraMainUI* main = screen())
            main->switchSource(SourceSwitchRequest{mode, std::wstring()});
    };
    engine.hooks.showBottomWidget = [screen](bool show) {
        if (CameraMainUI* main = screen())
            main->onIsShowBottomWidget(show);
    };
    // Goes to the application object, so it works without the page.
    engine.hooks.sendUsageEvent = [](int type, const QString& text) {
        if (auto* app = qobject_cast<OvelaCameraApp*>(QApplication::instance()))
            app->sendUsageEvent(type, text);
    };
}
