/*
 * Builds the hooks through which the effect adapter reaches the engine, the GUI thread and the
 * catalogue's cells. The pipeline hook asks the holder for its current pointer at each call and
 * rebuilds the cached binding only when that pointer has changed.
 */
#include "ui/effects/EffectAdapterWiring.h"

#include "ui/effects/VideoDataProcessPipeline.h"
#include "app/qtpost/qt_post.h"

#include <QTableWidgetItem>

namespace {

// Keeps a binding for the pipeline the holder has now, made again when the
// holder's pointer changes.
class CurrentPipeline {
public:
    explicit CurrentPipeline(EffectAdapterWiring::PipelineHolder holder)
        : m_holder(std::move(holder))
    {
    }

    EffectPipeline* get()
    {
        const boost::shared_ptr<VideoDataProcess> now = m_holder ? m_holder() : nullptr;
        if (!now) {
            m_binding.reset();
            m_bound.reset();
            return nullptr;
        }
        // Holding m_bound keeps the last pipeline alive, so a new one can't take over its address
        // and pass for it in this comparison.
        if (now != m_bound) {
            m_bound = now;
            m_binding = std::make_unique<VideoDataProcessPipeline>(now);
        }
        // The pointer is owned here and dies at the next change of pipeline, so callers should ask
        // again instead of keeping it.
        return m_binding.get();
    }

private:
    EffectAdapterWiring::PipelineHolder m_holder;
    boost::shared_ptr<VideoDataProcess> m_bound;
    std::unique_ptr<VideoDataProcessPipeline> m_binding;
};

} // namespace

EffectAdapter::Hooks EffectAdapterWiring::hooks(PipelineHolder holder)
{
    EffectAdapter::Hooks hooks;
    // std::function needs a copyable callable and CurrentPipeline owns a unique_ptr, so the hook's
    // copies share one instance.
    auto current = std::make_shared<CurrentPipeline>(std::move(holder));
    hooks.pipeline = [current] { return current->get(); };
    hooks.post = [](std::function<void()> handler) { qt_post::instance().post(std::move(handler)); };
    hooks.cellData = [](const QTableWidgetItem* cell, int role) { return cell ? cell->data(role) : QVariant(); };
    return hooks;
}
