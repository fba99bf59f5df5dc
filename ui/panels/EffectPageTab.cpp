/*
 * Presents an AnchorVideoEffect page as an EffectTab. The constructor creates the adapter, hands
 * it to the page and relays signals of both as the tab's own. Calls on the tab go the other way,
 * to the page or through it to the adapter.
 */
#include "ui/panels/EffectPageTab.h"

#include "app/shell/HalvaneInterface.h"
#include "ui/effects/AnchorVideoEffect.h"
#include "ui/effects/EffectAdapterWiring.h"
#include "ui/effects/EffectPageWiring.h"
#include "ui/effects/store/EffectAdapter.h"

#include <QVBoxLayout>

EffectPageTab::EffectPageTab(QWidget* parent) : EffectTab(parent)
{
    setObjectName(QStringLiteral("AnchorVideoEffect"));
    // Passed as a lambda, so the pipeline is looked up when the hook is called instead of being
    // fixed to a pointer taken here.
    auto* adapter = new EffectAdapter(
        EffectAdapterWiring::hooks([] { return HalvaneInterface::instance().videoDataProcess(); }));
    m_anchor = new AnchorVideoEffect(this, adapter, EffectPageWiring::engineHooks());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_anchor);
    // Signals are joined to signals, so listeners need to know only the tab.
    connect(adapter, &EffectAdapter::eAddPendantNotifyUi, this, &EffectTab::eAddPendantNotifyUi);
    connect(adapter, &EffectAdapter::eDelPendantNotifyUi, this, &EffectTab::eDelPendantNotifyUi);
    connect(m_anchor, &AnchorVideoEffect::eGetEffectPicture, this, &EffectTab::eGetEffectPicture);
    connect(m_anchor, &AnchorVideoEffect::eRefreshDownloadEffect, this, &EffectTab::eRefreshDownloadEffect);
}

EffectPageTab::~EffectPageTab() = default;

EffectAdapter* EffectPageTab::adapter()
{
    return m_anchor->adapter();
}

void EffectPageTab::saveEffectLists()
{
    m_anchor->saveEffectLists();
}

void EffectPageTab::effectPackageLoaded(bool ok)
{
    m_anchor->catalogueDownloaded(ok);
}

void EffectPageTab::currentCameraSelection(CameraChoice* out)
{
    m_anchor->cameraSelection(out);
}

void EffectPageTab::addEffectPicture(const QString&)
{
    // The saved-configuration strip of the page takes the pictures.
}

int EffectPageTab::setCameraActive(bool active)
{
    m_anchor->setCameraActive(active);
    // The result is 0 whatever the page did, so it tells a caller nothing about failure.
    return 0;
}

void EffectPageTab::movePendant(const PendantMoveInfo& info)
{
    m_anchor->adapter()->movePendant(info);
}
