/*
 * Builds the effect page with its parts and wires the page's signals to the adapter, which it
 * takes over as a child. Construction has a fixed order: page, parts, connections, then the saved
 * state, so that what the page sends while it is being restored already reaches the adapter. After
 * that the class mostly forwards calls to the page, and passes two of the page's signals on as its
 * own.
 */
#include "ui/effects/AnchorVideoEffect.h"

#include "app/settings/SettingConfig.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/effects_config.h"

#include <QVBoxLayout>

AnchorVideoEffect::AnchorVideoEffect(QWidget* parent, EffectAdapter* adapter, VideoEffectWidget::Hooks pageHooks,
    EffectPageParts::Options partsOptions)
    : QWidget(parent), m_adapter(adapter)
{
    // From here this widget owns the adapter and deletes it with its other children.
    m_adapter->setParent(this);
    m_page = new VideoEffectWidget(this, std::move(pageHooks));
    // The parts set the page's chip hooks, so they exist before anything is
    // restored.
    m_parts = new EffectPageParts(m_page, std::move(partsOptions));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    // The lambda below captures the page pointer itself, so it may be called only while the page
    // lives; both are children of this widget.
    VideoEffectWidget* p = m_page;
    EffectAdapter* a = m_adapter;
    // A filter's removal brings the page's own colour values back.
    a->setCurrentColourValues([p] { return p->colourValues(); });
    connect(p, &VideoEffectWidget::eAddEffectInfo, a, &EffectAdapter::onAddEffectSlot);
    connect(p, &VideoEffectWidget::eDeleteEffect, a, &EffectAdapter::onDelEffectSlot);
    connect(p, &VideoEffectWidget::eDeleteAdvancedEffect, a, &EffectAdapter::onDelWeirdVisual);
    connect(p, &VideoEffectWidget::eModifyEffect, a, &EffectAdapter::onModifyEffectSlot);
    connect(p, &VideoEffectWidget::FaceModiyEffect, a, &EffectAdapter::onFaceModiyEffect);
    connect(p, &VideoEffectWidget::LightnessModiyEffect, a, &EffectAdapter::onLightnessModiyEffect);
    connect(p, &VideoEffectWidget::DistinctModiyEffect, a, &EffectAdapter::onDistinctModiyEffect);
    connect(p, &VideoEffectWidget::HueModiyEffect, a, &EffectAdapter::onHueModiyEffect);
    connect(p, &VideoEffectWidget::SaturationModiyEffect, a, &EffectAdapter::onSaturationModiyEffect);
    connect(p, &VideoEffectWidget::CyanModiyEffect, a, &EffectAdapter::onCyanModiyEffect);
    connect(p, &VideoEffectWidget::MagentaModiyEffect, a, &EffectAdapter::onMagentaModiyEffect);
    connect(p, &VideoEffectWidget::YellowModiyEffect, a, &EffectAdapter::onYellowModiyEffect);
    connect(p, &VideoEffectWidget::ContrastChange, a, &EffectAdapter::onContrastChange);
    connect(p, &VideoEffectWidget::DermaModiyEffect, a, &EffectAdapter::onDermaModiyEffect);
    connect(p, &VideoEffectWidget::SimilarityModiyEffect, a, &EffectAdapter::onSimilarityModiyEffect);
    // These two requests are not for the adapter; they leave through this widget's signals of the
    // same name for whoever holds it.
    connect(p, &VideoEffectWidget::eGetEffectPicture, this, &AnchorVideoEffect::eGetEffectPicture);
    connect(p, &VideoEffectWidget::eRefreshDownloadEffect, this, &AnchorVideoEffect::eRefreshDownloadEffect);

    // The saved configurations first (the strip), then the applied effects
    // and the page's values, then the configuration that was in use.
    std::list<UsedEffectSettings> configs;
    // Without a store both stay as constructed, and restore still runs with an empty list of
    // configurations.
    UsedEffectSettings saved;
    if (auto store = SettingConfig::instance().effectsConfig()) {
        store->readUsedGraphicsConfigXml(configs);
        store->readUsedEffectXml(saved);
    }
    // Must stay behind the connections above: a signal sent before its connection exists is lost.
    m_parts->restore(std::move(configs), saved);
}

AnchorVideoEffect::~AnchorVideoEffect() = default;

void AnchorVideoEffect::catalogueDownloaded(bool ok)
{
    m_page->catalogueDownloaded(ok);
}

void AnchorVideoEffect::saveEffectLists()
{
    m_page->saveEffectLists();
}

void AnchorVideoEffect::cameraSelection(CameraChoice* out) const
{
    m_page->cameraSelection(out);
}

void AnchorVideoEffect::setCameraActive(bool active)
{
    m_page->setCameraActive(active);
}

// Goes to the parts and not, like the calls above, to the page.
void AnchorVideoEffect::addEffectPicture(const QString& picturePath)
{
    m_parts->addEffectPicture(picturePath);
}
