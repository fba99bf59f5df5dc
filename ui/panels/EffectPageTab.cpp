#include "ui/panels/EffectPageTab.h"

#include "app/shell/HalvaneInterface.h"
#include "ui/effects/AnchorVideoEffect.h"
#include "ui/effects/EffectAdapterWiring.h"
#include "ui/effects/EffectPageWiring.h"
#include "ui/effects/GraphicsConfigStrip.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/panels/TakePictureScreen.h"
#include "ui/panels/VsChildDelegate.h"
#include "widgets/OvBasalTablewidget.h"

#include <QVBoxLayout>

namespace {

// The panels' cell painter for the effect page's grids: snapshots of the
// configuration strip stand upright, catalogue cells lie flat. A loading
// frame repaints the catalogue grids.
QAbstractItemDelegate* makeGridPainter(QObject* parent, bool configurationStrip)
{
    auto* painter = new VsChildDelegate(parent);
    painter->cellKind = configurationStrip ? PortraitCell : CatalogueCell;
    if (auto* page = qobject_cast<VideoEffectWidget*>(parent)) {
        QObject::connect(painter, &VsChildDelegate::updateLoading, page, [page](const QString&) {
            Ui_VideoEffectWidget& f = page->form();
            for (OvBasalTablewidget* grid :
                {f.FilterSytabWidget, f.ScenetabWidget, f.LightTabWidget, f.PendantTabWidget, f.FunnySytabWidget})
                grid->viewport()->update();
        });
    }
    return painter;
}

} // namespace

EffectPageTab::EffectPageTab(QWidget* parent) : EffectTab(parent)
{
    setObjectName(QStringLiteral("AnchorVideoEffect"));
    auto* adapter = new EffectAdapter(
        EffectAdapterWiring::hooks([] { return HalvaneInterface::instance().videoDataProcess(); }));
    VideoEffectWidget::Hooks pageHooks = EffectPageWiring::engineHooks();
    pageHooks.gridDelegate = &makeGridPainter;
    EffectPageParts::Options parts = EffectPageParts::applicationOptions();
    // The page and its painter exist only once the anchor is built; the
    // loading calls come later, from a download.
    parts.startLoading = [this](QTableWidgetItem* cell) {
        if (auto* painter = gridPainter())
            painter->startLoading(cell);
    };
    parts.stopLoading = [this](QTableWidgetItem* cell) {
        if (auto* painter = gridPainter())
            painter->stopLoading(cell);
    };
    parts.rename = [this](const QString& picturePath) { openRenameDialog(picturePath); };
    m_anchor = new AnchorVideoEffect(this, adapter, std::move(pageHooks), std::move(parts));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_anchor);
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

void EffectPageTab::addEffectPicture(const QString& path)
{
    m_anchor->addEffectPicture(path);
}

VsChildDelegate* EffectPageTab::gridPainter() const
{
    return m_anchor ? qobject_cast<VsChildDelegate*>(m_anchor->page()->gridDelegate()) : nullptr;
}

void EffectPageTab::openRenameDialog(const QString& picturePath)
{
    // One dialog, kept hidden between renames; its answer goes to the strip,
    // which still knows the picture that was right-clicked.
    if (!m_renameDialog) {
        m_renameDialog = new TakePictureScreen(this);
        GraphicsConfigStrip* strip = m_anchor->parts()->strip();
        connect(m_renameDialog, &TakePictureScreen::eNewFileName, strip, &GraphicsConfigStrip::onRenameSlot);
    }
    m_renameDialog->setFile(picturePath);
    m_renameDialog->move(
        mapToGlobal(QPoint(width() / 2 - m_renameDialog->width() / 2, height() / 2 - m_renameDialog->height() / 2)));
    m_renameDialog->showWindow();
}

int EffectPageTab::setCameraActive(bool active)
{
    m_anchor->setCameraActive(active);
    return 0;
}

void EffectPageTab::movePendant(const PendantMoveInfo& info)
{
    m_anchor->adapter()->movePendant(info);
}
