#include "ui/panels/EffectPageTab.h"

#include "app/settings/CameraChoice.h"
#include "app/settings/source_config.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/effects/EffectCatalogueFixture.h"
#include "tests/ui/effects/EffectWidgetsSupport.h"
#include "ui/effects/AnchorVideoEffect.h"
#include "ui/effects/VideoEffectWidget.h"
#include "widgets/OVButton.h"
#include "widgets/OvBasalTablewidget.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// The panel's camera-effect page is the effect page: the catalogue's arrival,
// the camera choice and the retry request pass through it.
TEST(EffectPageTab, CarriesTheEffectPage)
{
    TempXdgEnv env;
    ensureWidgetApp();
    source_config().saveCameraSetting({QStringLiteral("cam-1"), QStringLiteral("MJPG"), 1280, 720});

    EffectPageTab tab;
    VideoEffectWidget* page = tab.anchor()->page();
    ASSERT_TRUE(page);
    ASSERT_TRUE(tab.adapter());
    EXPECT_EQ(page->catalogueState(), CatalogueLoadState::Loading);

    QSignalSpy retry(&tab, &EffectTab::eRefreshDownloadEffect);
    tab.effectPackageLoaded(false);
    ASSERT_TRUE(page->refreshButton());
    page->onRefreshDownload();
    EXPECT_EQ(retry.count(), 1);

    EffectCatalogueFixture catalogue;
    catalogue.addMany(QStringLiteral("filter"), QStringLiteral("f"), 3);
    catalogue.write();
    tab.effectPackageLoaded(true);
    EXPECT_EQ(page->catalogueState(), CatalogueLoadState::Loaded);
    EXPECT_TRUE(page->form().FilterSytabWidget->item(0, 2));

    CameraChoice choice;
    tab.currentCameraSelection(&choice);
    EXPECT_EQ(choice.name, "cam-1");
    EXPECT_EQ(choice.format, "MJPG");
    EXPECT_EQ(choice.width, 1280);
    tab.setCameraActive(true);
    EXPECT_FALSE(page->form().btnSave->isHidden());
}
