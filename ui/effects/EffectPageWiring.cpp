/*
 * Builds the hooks through which the effect page reaches the engine. Both factories start from the
 * widget's application hooks and replace some of them; engineHooks() calls hooks() and then adds
 * its usage event. The pipeline hook asks its holder anew at each call and wraps the answer in a
 * binding that lasts as long as the same pipeline comes back.
 */
#include "ui/effects/EffectPageWiring.h"

#include "app/shell/HalvaneInterface.h"
#include "app/shell/OvelaCameraApp.h"
#include "ui/effects/RealCameraPanelDevice.h"
#include "ui/effects/VideoDataProcessPagePipeline.h"
#include "ui/mainscreen/CameraMainUI.h"
#include "ui/mainscreen/SourceSwitchRequest.h"

#include <QCoreApplication>

namespace {

// A binding for the pipeline the holder has now, made again when the
// holder's pointer changes.
class CurrentPagePipeline {
public:
    explicit CurrentPagePipeline(EffectPageWiring::PipelineHolder holder) : m_holder(std::move(holder)) { }

    EffectPagePipeline* get()
    {
        const boost::shared_ptr<VideoDataProcess> now = m_holder ? m_holder() : nullptr;
        if (!now) {
            // With no pipeline the binding goes too, so a pointer returned by an earlier get() is
            // dead from here on. The same holds when the holder hands over another pipeline;
            // callers should ask again rather than keep the pointer.
            m_binding.reset();
            return nullptr;
        }
        if (!m_binding || m_binding->pipeline() != now)
            m_binding = std::make_unique<VideoDataProcessPagePipeline>(now);
        return m_binding.get();
    }

private:
    EffectPageWiring::PipelineHolder m_holder;
    std::unique_ptr<VideoDataProcessPagePipeline> m_binding;
};

} // namespace

VideoEffectWidget::Hooks EffectPageWiring::hooks(PipelineHolder pipeline, std::shared_ptr<CameraPanelDevice> camera)
{
    VideoEffectWidget::Hooks hooks = VideoEffectWidget::applicationHooks();
    // A std::function must be copyable and the binding is held by a unique_ptr, hence the shared
    // object: copies of the hook all use one binding.
    auto current = std::make_shared<CurrentPagePipeline>(std::move(pipeline));
    hooks.pipeline = [current] { return current->get(); };
    hooks.camera = std::move(camera);
    return hooks;
}

VideoEffectWidget::Hooks EffectPageWiring::engineHooks()
{
    auto camera = std::make_shared<RealCameraPanelDevice>(
        [] { return HalvaneInterface::instance().realCamera(); },
        [](const QString& device) {
            // The cast gives null when there is no main window or it is of another class, and the
            // switch request is then dropped.
            if (auto* screen = qobject_cast<CameraMainUI*>(HalvaneInterface::instance().mainUi().get()))
                screen->switchSource(SourceSwitchRequest {SourceCamera, device.toStdWString()});
        },
        [] { return HalvaneInterface::instance().mainUi().get(); });
    VideoEffectWidget::Hooks h = hooks([] { return HalvaneInterface::instance().videoDataProcess(); }, camera);
    h.usageEvent = [](int type, const QString& text) {
        if (auto* app = qobject_cast<OvelaCameraApp*>(QCoreApplication::instance()))
            app->sendUsageEvent(type, text);
    };
    return h;
}
