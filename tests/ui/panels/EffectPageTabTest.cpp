/*
 * Drives an EffectPageTab through its public calls and checks the outcome on the VideoEffectWidget
 * its anchor hands out. One test follows state through the tab: load results go in, a retry
 * request comes out, and the saved camera choice is read back. The other checks which painter
 * draws which grid, then shows the window and switches pages. Both create the temporary
 * environment and the widget application first, and write settings or catalogue files before the
 * call expected to read them.
 */
#include "ui/panels/EffectPageTab.h"

#include "app/settings/CameraChoice.h"
#include "app/settings/source_config.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/effects/EffectCatalogueFixture.h"
#include "tests/ui/effects/EffectWidgetsSupport.h"
#include "ui/effects/AnchorVideoEffect.h"
#include "ui/effects/VideoEffectWidget.h"
#include "ui/panels/VsChildDelegate.h"
#include "widgets/OVButton.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OvBasalTablewidget.h"

#include <QImage>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

// The panel's camera-effect page is the effect page: the catalogue's arrival,
// the camera choice and the retry request pass through it.
TEST(EffectPageTab, CarriesTheEffectPage)
{
    TempXdgEnv env;
    ensureWidgetApp();
    // Saved before the tab is built, and no camera is picked in the page, so the choice read back
    // at the end has to come from the settings.
    source_config().saveCameraSetting({QStringLiteral("cam-1"), QStringLiteral("MJPG"), 1280, 720});

    EffectPageTab tab;
    VideoEffectWidget* page = tab.anchor()->page();
    ASSERT_TRUE(page);
    ASSERT_TRUE(tab.adapter());
    EXPECT_EQ(page->catalogueState(), CatalogueLoadState::Loading);

    // The spy is attached before the failure is reported, so a count of 1 also shows that the
    // failure alone emits no request.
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
    // Columns count from 0, so the last of the three filters sits at column 2 of the first row.
    EXPECT_TRUE(page->form().FilterSytabWidget->item(0, 2));

    CameraChoice choice;
    tab.currentCameraSelection(&choice);
    EXPECT_EQ(choice.name, "cam-1");
    EXPECT_EQ(choice.format, "MJPG");
    EXPECT_EQ(choice.width, 1280);
    tab.setCameraActive(true);
    // The tab is never shown here, so isVisible() would be false regardless; isHidden() tells
    // whether the button itself was hidden.
    EXPECT_FALSE(page->form().btnSave->isHidden());
}

// The page's grids are drawn by the panels' cell painter (snapshots upright
// in the strip), and a snapshot the main screen saved reaches the strip.
TEST(EffectPageTab, PaintsThePageGridsAndTakesSnapshots)
{
    TempXdgEnv env;
    ensureWidgetApp();
    EffectCatalogueFixture catalogue;
    catalogue.add({QStringLiteral("scene"), QStringLiteral("beach"), QStringLiteral("Beach"), 1, 1});
    catalogue.add({QStringLiteral("scene"), QStringLiteral("new"), QStringLiteral("New"), 2});
    catalogue.write();

    EffectPageTab tab;
    VideoEffectWidget* page = tab.anchor()->page();
    Ui_VideoEffectWidget& ui = page->form();
    auto* painter = qobject_cast<VsChildDelegate*>(page->gridDelegate());
    ASSERT_TRUE(painter);
    EXPECT_EQ(painter->cellKind, CatalogueCell);
    for (QTableWidget* grid : {static_cast<QTableWidget*>(ui.FilterSytabWidget),
             static_cast<QTableWidget*>(ui.ScenetabWidget), static_cast<QTableWidget*>(ui.LightTabWidget),
             static_cast<QTableWidget*>(ui.PendantTabWidget), static_cast<QTableWidget*>(ui.FunnySytabWidget)})
        EXPECT_EQ(grid->itemDelegate(), painter);
    // The cell kind is a field of the delegate, so the strip needs its own object to draw portrait
    // cells beside the catalogue grids.
    auto* stripPainter = qobject_cast<VsChildDelegate*>(ui.configTabWidget->itemDelegate());
    ASSERT_TRUE(stripPainter);
    EXPECT_NE(stripPainter, painter);
    EXPECT_EQ(stripPainter->cellKind, PortraitCell);

    const QString snapshot = QString::fromStdString(env.root()) + QStringLiteral("/effect pictrue1.jpg");
    QImage(1280, 720, QImage::Format_RGB32).save(snapshot);
    tab.addEffectPicture(snapshot);
    ASSERT_TRUE(ui.configTabWidget->item(0, 0));
    EXPECT_EQ(ui.configTabWidget->item(0, 0)->data(VideoEffectWidget::PathRole).toString(), snapshot);

    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab, 30000));
    saveScreenshot(&tab, "effect_tab_graphics");
    ui.menu_widget->clickButton(VideoEffectWidget::ScenesTab);
    // The index need not change within the click, so events are processed until it matches; 30000
    // ms is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ui.vestackedWidget->currentIndex() == VideoEffectWidget::ScenesTab; }, 30000));
    saveScreenshot(&tab, "effect_tab_scenes");
}
