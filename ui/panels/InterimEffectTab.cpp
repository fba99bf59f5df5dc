/*
 * Creates the effect adapter as a child of the empty page and relays its pendant signals as the
 * page's own, so listeners connect to the page alone.
 */
#include "ui/panels/InterimEffectTab.h"

#include "app/shell/HalvaneInterface.h"
#include "ui/effects/EffectAdapterWiring.h"
#include "ui/effects/store/EffectAdapter.h"

InterimEffectTab::InterimEffectTab(QWidget* parent) : EffectTab(parent)
{
    setObjectName(QStringLiteral("AnchorVideoEffect"));
    // The lambda looks the pipeline up when called, so no pipeline pointer is fixed at
    // construction.
    m_adapter = new EffectAdapter(
        EffectAdapterWiring::hooks([] { return HalvaneInterface::instance().videoDataProcess(); }), this);
    connect(m_adapter, &EffectAdapter::eAddPendantNotifyUi, this, &EffectTab::eAddPendantNotifyUi);
    connect(m_adapter, &EffectAdapter::eDelPendantNotifyUi, this, &EffectTab::eDelPendantNotifyUi);
}

InterimEffectTab::~InterimEffectTab() = default;

void InterimEffectTab::movePendant(const PendantMoveInfo& info)
{
    m_adapter->movePendant(info);
}
