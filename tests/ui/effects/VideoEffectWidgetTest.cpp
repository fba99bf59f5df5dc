/*
 * Tests the effect page on its own, from its form and texts to its grids, the states of the
 * catalogue download and the user's own effects. Most tests write a catalogue or a local effect
 * list to the fixture's folder, build the page with make() and read the result back from grid
 * cells, from labels or from the files the page saved. What the page should find at its start has
 * to be written before make(); later arrivals are announced through catalogueDownloaded(). The
 * last test repeats the layout checks in several languages, with helpers that find cut texts and
 * supply longer ones.
 */
#include "ui/effects/VideoEffectWidget.h"

#include "app/settings/SettingConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/ui/effects/EffectCatalogueFixture.h"
#include "tests/ui/effects/EffectPageFixture.h"
#include "tests/ui/effects/EffectWidgetsSupport.h"
#include "tests/ui/effects/RecordingPagePipeline.h"
#include "ui/effects/EffectScrollArea.h"
#include "ui/effects/MoreVideoSetting.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/effects_config.h"
#include "ui/mainscreen/MessageTipWidget.h"
#include "widgets/EmptyPageNotice.h"
#include "widgets/MenuButton.h"
#include "widgets/OVMenuAnimation.h"
#include "widgets/OVButton.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVSlider.h"
#include "widgets/OvBasalTablewidget.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include <map>
#include <memory>


using EffectPageForm = PageFixture;
using EffectPageCatalogue = PageFixture;
using EffectPageLocal = PageFixture;
using EffectPageControls = PageFixture;

// Pins down what the form looks like before anything is loaded or restored: a changed position,
// range or start value fails here under the widget's object name.
TEST_F(EffectPageForm, ObjectNamesGeometryRangesAndTexts)
{
    VideoEffectWidget& p = make();
    EXPECT_EQ(p.objectName(), "VideoEffectWidget");
    EXPECT_EQ(p.font().family(), QStringLiteral("微软雅黑"));

    const struct {
        const char* name;
        QRect geometry;
    } placed[] = {
        {"cameraSetting", {0, 0, 460, 110}}, {"pixelcbx", {400, 30, 55, 25}}, {"CamercomboBox", {100, 25, 250, 26}},
        {"FromcomboBox", {100, 65, 250, 26}}, {"Updatabtn", {365, 30, 18, 15}}, {"btnAdjust", {365, 65, 70, 26}},
        {"smartBeauty", {0, 111, 460, 240}},
        // Widened into the row's margin, up to the slider: "classicslim" shows whole beside the arrow.
        {"cbThin", {8, 32, 88, 26}}, {"FacehSlider", {96, 36, 270, 18}},
        {"FacecheckBox", {400, 37, 20, 18}}, {"DistinctSlider", {96, 126, 270, 18}}, {"chkVer", {400, 161, 20, 18}},
        {"RecoverBtn", {346, 195, 70, 26}}, {"btnSave", {385, 351, 50, 26}}, {"btnRight", {430, 422, 10, 20}},
        {"ConfigscrollArea", {30, 383, 400, 115}}, {"configTabWidget", {0, 0, 400, 115}},
        {"eyesSlider", {110, 51, 270, 18}}, {"chkChin", {415, 140, 20, 20}}, {"btnRecover", {384, 190, 60, 25}},
        {"yPosSlider", {110, 283, 270, 18}}, {"FilterscrollArea", {0, 50, 458, 285}},
        {"ScenetabWidget", {16, 0, 420, 285}}, {"btnAddPendant", {25, 12, 60, 26}}, {"lbRecFun", {25, 17, 65, 16}},
        {"lbEffectMgr", {25, 8, 70, 26}}, {"btnCleanMgr", {398, 8, 50, 25}}, {"effectmanscrollArea", {0, 0, 458, 120}},
    };
    for (const auto& w : placed) {
        QWidget* widget = child<QWidget>(p, w.name);
        ASSERT_TRUE(widget) << w.name;
        // This matches ScenetabWidget alone, as the comparison heeds case and configTabWidget is
        // written with a capital T. Its position is still checked.
        if (QString::fromLatin1(w.name).endsWith(QLatin1String("tabWidget")) && w.name[0] == 'S')
            EXPECT_EQ(widget->pos(), w.geometry.topLeft()) << w.name; // height follows the rows
        else
            EXPECT_EQ(widget->geometry(), w.geometry) << w.name;
    }
    EXPECT_EQ(child<QWidget>(p, "menu_widget")->minimumSize(), QSize(460, 46));
    EXPECT_EQ(child<QWidget>(p, "widget_effmgr")->maximumSize(), QSize(460, 188));

    const struct {
        const char* name;
        int min, max, value;
        bool enabled;
    } ranges[] = {
        {"FacehSlider", -25, 25, 0, true}, {"DermaSlider", 0, 100, 0, true}, {"LightnessSlider", 0, 100, 0, true},
        {"DistinctSlider", 0, 100, 0, true}, {"eyesSlider", 0, 100, 0, true}, {"CheekboneSlider", 0, 50, 0, true},
        {"CheeksSlider", 0, 50, 0, true}, {"ChinSlider", 0, 50, 0, true}, {"distanceSlider", 0, 30, 0, true},
        {"xPosSlider", 0, 40, 20, false}, {"yPosSlider", 0, 40, 30, false},
    };
    for (const auto& r : ranges) {
        auto* s = child<OVSlider>(p, r.name);
        ASSERT_TRUE(s) << r.name;
        EXPECT_EQ(s->minimum(), r.min) << r.name;
        EXPECT_EQ(s->maximum(), r.max) << r.name;
        EXPECT_EQ(s->value(), r.value) << r.name;
        EXPECT_EQ(s->isEnabled(), r.enabled) << r.name;
        EXPECT_EQ(s->pageStep(), 1) << r.name;
    }

    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"choseCamerlabel", "Select Camera"}, {"collectFromlabel", "Format"}, {"lbBeauty", "Beautify"},
        {"Dermalabel", "Buffing"}, {"Lightnesslabel", "White"}, {"Distinctlabel", "Clarity"}, {"lbMirror", "Mirror"},
        {"lbHor", "Horizon"}, {"lbVer", "Vertical"}, {"lbConfig", "Deploy"}, {"adjustFace", "Face Shape"},
        {"Similaritylabel", "Eyes"}, {"lbCheekbone", "Bones"}, {"lbCheek", "Cheeks"}, {"lbChin", "Chins"},
        {"adjustCamera", "Adjust Lens"}, {"adjustDistance", "Distance"}, {"adjustX", "Horizon"},
        {"adjustY", "Vertical"}, {"lbRecommend", " Hot"}, {"lbRecFun", " Hot"}, {"lbEffectMgr", "Selected"},
        {"lbPageCount", "Page1/Count1"},
    };
    for (const auto& t : texts) {
        auto* l = child<QLabel>(p, t.name);
        ASSERT_TRUE(l) << t.name;
        EXPECT_EQ(l->text(), QString::fromUtf8(t.text)) << t.name;
    }
    EXPECT_EQ(child<QAbstractButton>(p, "pixelcbx")->text(), QStringLiteral("16：9"));
    EXPECT_EQ(child<QAbstractButton>(p, "btnRecover")->text(), "Recover");
    EXPECT_EQ(child<QAbstractButton>(p, "btnCleanMgr")->text(), "Clear");

    auto* thin = child<OVComboBox>(p, "cbThin");
    EXPECT_EQ(thin->count(), 2);
    EXPECT_EQ(thin->itemText(0), "vantiroslim");
    EXPECT_EQ(thin->itemText(1), "classicslim");
    // No slimming kind is chosen yet; -1 is the combo box's index for no selection.
    EXPECT_EQ(thin->currentIndex(), -1);
    EXPECT_EQ(child<QStackedWidget>(p, "vestackedWidget")->count(), 7);
    EXPECT_EQ(child<QStackedWidget>(p, "vestackedWidget")->currentIndex(), 0);
    // The page was never shown, so isVisible() would be false for any of its widgets. isHidden()
    // tells whether the widget itself was hidden.
    EXPECT_TRUE(child<QWidget>(p, "pixelcbx")->isHidden());
    EXPECT_TRUE(child<QWidget>(p, "btnSave")->isHidden());
    EXPECT_TRUE(child<QWidget>(p, "widget_effmgr")->isHidden());
    for (int k = 0; k < VideoEffectWidget::TabCount; ++k)
        EXPECT_TRUE(p.tabButton(k)) << k;
    EXPECT_EQ(p.tabButton(0)->text(), "Graphics");
    EXPECT_EQ(p.tabButton(6)->text(), "Spoof");
}

// Checks how catalogue entries turn into cells: their order, the data in their roles, the number
// of rows and the red points on the tabs. The user's own scenes come from a separate list and are
// placed after those of the catalogue.
TEST_F(EffectPageCatalogue, FixtureGivesCellsRolesRowsAndRedPoints)
{
    EffectCatalogueFixture catalogue;
    for (int i = 0; i < 10; ++i) {
        EffectCatalogueFixture::Entry e {QStringLiteral("filter"), QStringLiteral("滤镜%1").arg(i),
                                         QStringLiteral("Filter%1").arg(i)};
        if (i == 4)
            e.thumbnail = false; // no picture: no cell, the next entry takes its place
        // Installed version equals catalogue version, so the filters count as on disk and their
        // tab gets no red point.
        e.version = 1;
        e.installed = 1;
        catalogue.add(e);
    }
    catalogue.addMany(QStringLiteral("scene"), QStringLiteral("scene"), 6);
    // Version 2 with nothing installed: this is the one effect that has to give its tab a red
    // point.
    catalogue.add({QStringLiteral("pendant"), QStringLiteral("hat"), QStringLiteral("Hat"), 2, -1, -1, true,
                   QStringLiteral("<size>64,48</size>")});
    // Not installed either, but its id of 65 makes the page treat it as downloaded, as the check
    // on the second pendant cell shows.
    catalogue.add({QStringLiteral("pendant"), QStringLiteral("builtin"), QStringLiteral("Builtin"), 7, -1, 65});
    catalogue.add({QStringLiteral("weird"), QStringLiteral("odd"), QStringLiteral("Odd"), 0, -1, -1, true,
                   QStringLiteral("<sceneId>12</sceneId><VantiroData>1,2,3,4</VantiroData><ShowType>0</ShowType>"
                                  "<ColorTransparent>65280</ColorTransparent>")});
    for (const char* v : {"mirror", "horizontal", "vertical"})
        catalogue.add({QStringLiteral("visualeffect"), QLatin1String(v), QLatin1String(v)});
    catalogue.write();

    // Three of the user's own scenes follow the six of the catalogue.
    EffectCatalogue local;
    // A local effect needs both parts: the picture in the folder of its kind and an entry in the
    // list that names the file relative to that folder.
    for (const char* name : {"mine0", "mine1", "mine2"}) {
        const QString file = EffectFilePaths::configFolder("VideoEffect\\EffectLocal") + QStringLiteral("/scene/")
            + QLatin1String(name) + QStringLiteral(".png");
        EffectCatalogueFixture::writePicture(file, Qt::yellow);
        EffectCatalogueEntry entry;
        entry.name = QLatin1String(name);
        entry.path = QLatin1String(name) + QStringLiteral(".png");
        // The lists are keyed by effect type; 6 is the type whose grid is ScenetabWidget.
        local[6].push_back(entry);
    }
    effects_config().writeLocalEffectXml(local);

    VideoEffectWidget& p = make();
    Ui_VideoEffectWidget& ui = p.form();
    EXPECT_EQ(p.catalogueState(), CatalogueLoadState::Loaded);
    EXPECT_FALSE(p.statusLabel());

    // Ten filters: three rows; the entry without a picture takes no cell.
    EXPECT_EQ(ui.FilterSytabWidget->rowCount(), 3);
    EXPECT_EQ(ui.FilterSytabWidget->height(), 3 * 95);
    EXPECT_EQ(ui.FilterscrollAreaWidget->height(), 3 * 95);
    const QStringList filters = cellNames(ui.FilterSytabWidget);
    EXPECT_EQ(filters.mid(0, 5), (QStringList {"滤镜0", "滤镜1", "滤镜2", "滤镜3", "滤镜5"}));
    // Entries 8 to 11 are the third row: the last filter and three cells without an item.
    EXPECT_EQ(filters.mid(8), (QStringList {"滤镜9", "-", "-", "-"}));

    const QStringList scenes = cellNames(ui.ScenetabWidget);
    EXPECT_EQ(ui.ScenetabWidget->rowCount(), 3);
    EXPECT_EQ(scenes.mid(6, 3), (QStringList {"mine0", "mine1", "mine2"}));
    // Cell (2, 0) is the ninth scene, "mine2", one of the user's own; cell (1, 1) is the sixth,
    // the last one of the catalogue.
    EXPECT_FALSE(ui.ScenetabWidget->item(2, 0)->data(VideoEffectWidget::SystemRole).toBool());
    EXPECT_TRUE(ui.ScenetabWidget->item(1, 1)->data(VideoEffectWidget::SystemRole).toBool());

    // No light list: one empty row.
    EXPECT_EQ(ui.LightTabWidget->rowCount(), 1);
    EXPECT_EQ(ui.LightTabWidget->height(), 95);
    EXPECT_FALSE(VideoEffectWidget::lastGridItem(ui.LightTabWidget));

    const QTableWidgetItem* hat = ui.PendantTabWidget->item(0, 0);
    ASSERT_TRUE(hat);
    // The entry gives a size but no show type or transparent colour, so this also fixes what the
    // page puts there by default: 1 and black.
    const struct {
        int role;
        QVariant value;
    } hatRoles[] = {
        {VideoEffectWidget::NameRole, QStringLiteral("hat")},
        {VideoEffectWidget::PathRole, EffectCatalogueFixture::effectPath(QStringLiteral("pendant"), "hat")},
        {VideoEffectWidget::ShowTypeRole, 1},
        {VideoEffectWidget::TransparentRole, QColor(Qt::black)},
        {VideoEffectWidget::AppliedRole, false},
        {VideoEffectWidget::TypeRole, 7},
        {VideoEffectWidget::SystemRole, true},
        {VideoEffectWidget::SizeRole, QSize(64, 48)},
        {VideoEffectWidget::DownloadedRole, false}, // Version 2, no version file
    };
    for (const auto& r : hatRoles)
        EXPECT_EQ(hat->data(r.role), r.value) << r.role;
    EXPECT_FALSE(hat->icon().isNull());
    EXPECT_TRUE(ui.PendantTabWidget->item(0, 1)->data(VideoEffectWidget::DownloadedRole).toBool()); // id 65

    const QTableWidgetItem* odd = ui.FunnySytabWidget->item(0, 0);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->data(VideoEffectWidget::SceneIdRole), 12);
    EXPECT_EQ(odd->data(VideoEffectWidget::WeirdDataRole).toStringList(), (QStringList {"1", "2", "3", "4"}));
    EXPECT_EQ(odd->data(VideoEffectWidget::ShowTypeRole), 0);
    // 65280 is 0x00FF00: the green byte is full and the other two are zero.
    EXPECT_EQ(odd->data(VideoEffectWidget::TransparentRole).value<QColor>(), QColor(0, 255, 0));
    // Without a size in the entry the role stays unset, so a reader has to test for validity
    // before using it.
    EXPECT_FALSE(odd->data(VideoEffectWidget::SizeRole).isValid());

    ASSERT_EQ(p.visualEffects().size(), 3);
    EXPECT_EQ(p.visualEffects()[1].name, "horizontal");
    EXPECT_EQ(p.visualEffects()[1].type, 2);

    // Red points: only the tab with an effect not on disk.
    for (int k = 0; k < VideoEffectWidget::TabCount; ++k) {
        // A tab may have no badge at all or a hidden one; both count as no red point. The page is
        // not shown, hence isHidden() and not isVisible().
        const QLabel* badge = p.tabButton(k)->redPoint();
        EXPECT_EQ(badge && !badge->isHidden(), k == VideoEffectWidget::PendantTab) << k;
    }
    // Once the missing pendant is there, its tab's red point goes.
    ui.PendantTabWidget->item(0, 0)->setData(VideoEffectWidget::DownloadedRole, true);
    p.clearRedPointIfDownloaded(ui.PendantTabWidget, VideoEffectWidget::PendantTab);
    EXPECT_TRUE(!p.tabButton(VideoEffectWidget::PendantTab)->redPoint()
                || p.tabButton(VideoEffectWidget::PendantTab)->redPoint()->isHidden());
}

// The language is chosen before the page is built, as cell names are taken from the catalogue at
// that time. The fixture's destructor sets the earlier language again.
TEST_F(EffectPageCatalogue, EnglishSettingShowsEnglishNamesAndPictures)
{
    SettingConfig::instance().setLanguage(1);
    EffectCatalogueFixture catalogue;
    const char* scenes[][2] = {{"海滩", "Beach"}, {"森林", "Forest"}, {"星空", "Stars"}, {"城市", "City"},
                               {"雪山", "Snow"}, {"沙漠", "Desert"}};
    for (const auto& [name, english] : scenes)
        catalogue.add({QStringLiteral("scene"), QString::fromUtf8(name), QLatin1String(english), 1, 1});
    // A seventh scene with a newer version and no installed one, so the screenshots also show an
    // effect that is still to be downloaded.
    catalogue.add({QStringLiteral("scene"), QStringLiteral("新"), QStringLiteral("New"), 2});
    catalogue.write();
    VideoEffectWidget& p = make();
    EXPECT_EQ(p.form().ScenetabWidget->item(0, 0)->data(VideoEffectWidget::NameRole), "Beach");

    // How the page looks: restored defaults on the first tab, the scenes.
    p.restoreSavedState(UsedEffectSettings());
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p, 30000));
    saveScreenshot(&p, "effect_page_graphics");
    OVMenuAnimation* tabs = p.form().menu_widget;
    // Clicks a tab and waits until the bar's hint label has reached its place, 10 pixels left of
    // the button. Without the wait the screenshot could catch the label halfway; after 30 seconds
    // the result is false.
    const auto showTab = [&](int key) {
        tabs->clickButton(key);
        const int hintX = p.tabButton(key)->x() - 10;
        return QTest::qWaitFor([&] { return tabs->hintLabel()->x() == hintX; }, 30000);
    };
    ASSERT_TRUE(showTab(VideoEffectWidget::ScenesTab));
    EXPECT_EQ(p.form().vestackedWidget->currentIndex(), VideoEffectWidget::ScenesTab);
    saveScreenshot(&p, "effect_page_scenes");
    ASSERT_TRUE(showTab(VideoEffectWidget::ShapingTab));
    saveScreenshot(&p, "effect_page_shaping");
}

// Calls the grid helpers directly, on a page without a catalogue, so the cells and row counts are
// the ones set here.
TEST_F(EffectPageCatalogue, GridFunctionsSizeFindAndMap)
{
    VideoEffectWidget& p = make();
    Ui_VideoEffectWidget& ui = p.form();
    // Four rows of 95 pixels give 380, and the widget inside the scroll area has to grow with the
    // grid or the last rows could not be reached.
    p.setGridRows(ui.ScenetabWidget, 4);
    EXPECT_EQ(ui.ScenetabWidget->height(), 380);
    EXPECT_EQ(ui.SceneScrollAreaWidget->height(), 380);
    const int stripHeight = ui.configAreaWidget->height();
    // The configuration strip is the exception: its surrounding widget keeps its height whatever
    // the number of rows.
    p.setGridRows(ui.configTabWidget, 1);
    EXPECT_EQ(ui.configAreaWidget->height(), stripHeight);

    p.setGridRows(ui.FilterSytabWidget, 3);
    // The grid takes ownership of the item. With empty cells before and after it, the last item
    // has to be found by looking at the cells, not by the row count.
    ui.FilterSytabWidget->setItem(1, 2, new QTableWidgetItem);
    EXPECT_EQ(VideoEffectWidget::lastGridItem(ui.FilterSytabWidget), ui.FilterSytabWidget->item(1, 2));

    // Effect type, its grid and its tab. The last row is a type without a grid: both outputs must
    // stay as the caller set them, which the start values nullptr and -7 make visible.
    const struct {
        int type;
        QTableWidget* grid;
        int key;
    } types[] = {{1, ui.FilterSytabWidget, 2}, {5, ui.FunnySytabWidget, 6}, {6, ui.ScenetabWidget, 3},
                 {7, ui.PendantTabWidget, 5}, {8, ui.LightTabWidget, 4}, {4, nullptr, -7}};
    for (const auto& t : types) {
        QTableWidget* grid = nullptr;
        int key = -7;
        p.gridForType(t.type, &grid, &key);
        EXPECT_EQ(grid, t.grid) << t.type;
        EXPECT_EQ(key, t.key) << t.type;
    }

    p.show();
    // Qt holds back resize events for hidden widgets, so the scenes tab has to be the one shown
    // before its scroll area is resized.
    p.onCameraMenu(p.tabButton(VideoEffectWidget::ScenesTab));
    ui.SceneScrollArea->resize(400, 285);
    // The inner widget stays 10 pixels narrower than the scroll area: 400 gives 390, and 458 gives
    // 448.
    EXPECT_EQ(ui.SceneScrollAreaWidget->width(), 390);
    ui.SceneScrollArea->resize(458, 285);
    EXPECT_EQ(ui.SceneScrollAreaWidget->width(), 448);
}

// Walks the page through its download states in order: loading, no network, retrying, a success
// without a catalogue, which counts as no network, and at last loaded. The label, the animation
// and the retry button are checked at each turn.
TEST_F(EffectPageCatalogue, LoadingNoNetworkRetryingAndLoadedStates)
{
    // Starts before make(), since the message looked for is written while the page is being built.
    LogCapture log;
    VideoEffectWidget& p = make();
    // No catalogue yet is a fresh profile's normal state: said, not an error.
    EXPECT_EQ(log.levelOf("no effect catalogue yet"), log4cplus::INFO_LOG_LEVEL);
    p.show();
    Ui_VideoEffectWidget& ui = p.form();
    ASSERT_EQ(p.catalogueState(), CatalogueLoadState::Loading);
    ASSERT_TRUE(p.statusLabel());
    EXPECT_EQ(p.statusLabel()->geometry(), QRect(51, 90, 360, 260));
    ASSERT_TRUE(p.loadingMovie());
    EXPECT_TRUE(p.loadingMovie()->isValid());
    EXPECT_EQ(p.loadingMovie()->frameCount(), 8);
    EXPECT_EQ(p.loadingMovie()->state(), QMovie::Running);
    // The grids keep the form's empty rows.
    EXPECT_EQ(ui.FilterSytabWidget->rowCount(), 3);
    EXPECT_EQ(ui.LightTabWidget->rowCount(), 1);

    // Tabs 0 and 1, Graphics and Shaping, work without a catalogue and show no status. Going back
    // and forth between the two kinds shows that the label is both hidden and shown again.
    const struct {
        int tab;
        bool status;
    } tabs[] = {{0, false}, {4, true}, {1, false}, {6, true}};
    for (const auto& t : tabs) {
        p.onCameraMenu(p.tabButton(t.tab));
        EXPECT_EQ(ui.vestackedWidget->currentIndex(), t.tab);
        EXPECT_EQ(p.statusLabel()->isVisible(), t.status) << t.tab;
        EXPECT_EQ(ui.widget_effmgr->isVisible(), t.status) << t.tab;
    }

    p.onCameraMenu(p.tabButton(VideoEffectWidget::FilterTab));
    saveScreenshot(&p, "effect_page_loading");
    p.catalogueDownloaded(false);
    EXPECT_EQ(p.catalogueState(), CatalogueLoadState::NoNetwork);
    saveScreenshot(&p, "effect_page_no_network");
    EXPECT_FALSE(p.loadingMovie());
    OVButton* refresh = p.refreshButton();
    ASSERT_TRUE(refresh);
    EXPECT_EQ(refresh->geometry(), QRect(196, 280, 70, 30));
    EXPECT_TRUE(refresh->isVisible());

    QSignalSpy asked(&p, &VideoEffectWidget::eRefreshDownloadEffect);
    QTest::mouseClick(refresh, Qt::LeftButton);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(p.catalogueState(), CatalogueLoadState::Retrying);
    // While a retry runs the button is hidden but not destroyed; the same object comes back if the
    // retry fails.
    EXPECT_FALSE(refresh->isVisible());
    EXPECT_TRUE(p.loadingMovie());

    // The download says it succeeded but left no catalogue: still a failure,
    // with the same retry button.
    p.catalogueDownloaded(true);
    EXPECT_EQ(p.catalogueState(), CatalogueLoadState::NoNetwork);
    EXPECT_EQ(p.refreshButton(), refresh);
    EXPECT_TRUE(refresh->isVisible());

    EffectCatalogueFixture catalogue;
    catalogue.addMany(QStringLiteral("filter"), QStringLiteral("f"), 5);
    catalogue.write();
    // The catalogue is on disk by now, so this second retry can succeed where the one before it
    // could not.
    QTest::mouseClick(refresh, Qt::LeftButton);
    p.catalogueDownloaded(true);
    EXPECT_EQ(p.catalogueState(), CatalogueLoadState::Loaded);
    EXPECT_FALSE(p.statusLabel());
    // The label and the button are gone after loading, so the pointer kept in refresh must not be
    // used from here on.
    EXPECT_FALSE(p.refreshButton());
    // Five filters in four columns need two rows, in place of the three empty ones the form
    // started with.
    EXPECT_EQ(ui.FilterSytabWidget->rowCount(), 2);
    const QStringList once = cellNames(ui.FilterSytabWidget);

    // A second completion adds nothing.
    p.catalogueDownloaded(true);
    EXPECT_EQ(cellNames(ui.FilterSytabWidget), once);
    // Two clicks, two requests: catalogueDownloaded() itself does not ask for another download.
    EXPECT_EQ(asked.count(), 2);
}

// Follows the user's own pictures through a whole life: added from a folder, refused as a
// duplicate, deleted from the first and the last cell, saved and loaded by a new page.
TEST_F(EffectPageLocal, AddCopiesStopsAtADuplicateDeletesAndClosesTheGap)
{
    VideoEffectWidget& p = make();
    QTableWidget* scenes = p.form().ScenetabWidget;
    const QString pictures = QString::fromStdString(env.root()) + QStringLiteral("/pictures/");
    QStringList files;
    // The last name has a dot inside it, to show how the cell's name and the file's name can
    // differ.
    for (const char* name : {"a", "b", "c", "d", "beach.day"}) {
        files << pictures + QLatin1String(name) + QStringLiteral(".png");
        EffectCatalogueFixture::writePicture(files.back(), Qt::red);
    }
    const QString sceneFolder = EffectFilePaths::configFolder("VideoEffect\\EffectLocal") + QStringLiteral("/scene/");

    EXPECT_TRUE(p.addLocalEffectFiles(scenes, files.mid(0, 1)));
    EXPECT_EQ(cellNames(scenes).mid(0, 4), (QStringList {"a", "-", "-", "-"}));
    EXPECT_EQ(scenes->rowCount(), 1);
    EXPECT_TRUE(QFile::exists(sceneFolder + "a.png"));
    // The page remembers the folder the pictures came from, not the one they were copied to.
    EXPECT_EQ(SettingConfig::instance().effectOpenPath(), QDir(pictures).absolutePath());
    const QTableWidgetItem* a = scenes->item(0, 0);
    EXPECT_EQ(a->data(VideoEffectWidget::PathRole), sceneFolder + "a.png");
    EXPECT_EQ(a->data(VideoEffectWidget::TypeRole), 6);
    EXPECT_EQ(a->data(VideoEffectWidget::SystemRole), false);
    EXPECT_EQ(a->data(VideoEffectWidget::DownloadedRole), true);
    EXPECT_EQ(a->data(VideoEffectWidget::AppliedRole), false);

    // The fifth picture opens a second row.
    EXPECT_TRUE(p.addLocalEffectFiles(scenes, files.mid(1)));
    // Five cells in four columns make two rows, so the height goes from 95 to 190.
    EXPECT_EQ(scenes->rowCount(), 2);
    EXPECT_EQ(scenes->height(), 190);
    // The cell's name ends at the first dot, while the copied file keeps its full name
    // "beach.day.png".
    EXPECT_EQ(scenes->item(1, 0)->data(VideoEffectWidget::NameRole), "beach");

    // A name already in the grid stops the addition at that file.
    const QStringList more = {pictures + "e.png", pictures + "b.png", pictures + "g.png"};
    for (const QString& f : more)
        EffectCatalogueFixture::writePicture(f, Qt::blue);
    EXPECT_FALSE(p.duplicateTip());
    EXPECT_FALSE(p.addLocalEffectFiles(scenes, more));
    MessageTipWidget* tip = p.duplicateTip();
    ASSERT_TRUE(tip);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(1), "exist same name effect");
    EXPECT_EQ(tip->text(2), "please add after rename");
    EXPECT_FALSE(tip->cancelButton() && tip->cancelButton()->isVisible());
    EXPECT_EQ(cellNames(scenes), (QStringList {"a", "b", "c", "d", "beach", "e", "-", "-"}));
    EXPECT_FALSE(QFile::exists(sceneFolder + "g.png"));

    // Deleting the first cell moves the others forward; the file goes.
    emit static_cast<OvBasalTablewidget*>(scenes)->deleteItem(scenes->item(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFile::exists(sceneFolder + "a.png"); }, 30000));
    // Five cells are left and still need two rows, so the row count does not change yet.
    EXPECT_EQ(cellNames(scenes), (QStringList {"b", "c", "d", "beach", "e", "-", "-", "-"}));
    // The chip of a deleted effect has to go too; the page asks for that with the path of its own
    // copy, not that of the source picture.
    EXPECT_EQ(removedChips, QStringList {sceneFolder + "a.png"});
    // Cell (1, 0) is "e", the only one in the second row. With four cells left the grid shrinks
    // back to one row.
    emit static_cast<OvBasalTablewidget*>(scenes)->deleteItem(scenes->item(1, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scenes->rowCount() == 1; }, 30000));
    EXPECT_EQ(cellNames(scenes), (QStringList {"b", "c", "d", "beach"}));

    // Deleting the only cell of a grid leaves one empty row.
    QTableWidget* lights = p.form().LightTabWidget;
    ASSERT_TRUE(p.addLocalEffectFiles(lights, files.mid(0, 1)));
    emit static_cast<OvBasalTablewidget*>(lights)->deleteItem(lights->item(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lights->item(0, 0); }, 30000));
    EXPECT_EQ(lights->rowCount(), 1);
    EXPECT_EQ(lights->height(), 95);

    // The save writes the list; a new page shows it again.
    p.saveEffectLists();
    // The first page has to be gone before the next one is built, as after a restart. From here p,
    // scenes and lights point to destroyed objects.
    page.reset();
    VideoEffectWidget& again = make();
    EXPECT_EQ(cellNames(again.form().ScenetabWidget), (QStringList {"b", "c", "d", "beach"}));
    EXPECT_EQ(again.form().ScenetabWidget->item(0, 3)->data(VideoEffectWidget::PathRole),
              sceneFolder + "beach.day.png");
}

// Saves while the catalogue is still awaited. A page that wrote its lists from half-loaded grids
// would lose the user's effects here, so both the entries and the file's bytes are compared.
TEST_F(EffectPageLocal, WithoutTheCatalogueLocalEffectsLoadAndSurviveTheSaveAtQuit)
{
    EffectCatalogue local;
    const QString folder = EffectFilePaths::configFolder("VideoEffect\\EffectLocal");
    // Effect type and the folder of its kind. The same name "own" is used for the three of them,
    // since each belongs to a grid of its own.
    const std::pair<int, const char*> mine[] = {{6, "scene"}, {8, "light"}, {7, "pendant"}};
    for (const auto& [type, kind] : mine) {
        EffectCatalogueFixture::writePicture(folder + '/' + kind + "/own.png", Qt::green);
        EffectCatalogueEntry entry;
        entry.name = QStringLiteral("own");
        entry.path = QStringLiteral("own.png");
        local[type].push_back(entry);
    }
    effects_config().writeLocalEffectXml(local);
    // Reads the whole file before the page exists, to compare it byte by byte with what
    // saveEffectLists() leaves behind.
    const QByteArray before = [&] {
        QFile f(EffectFilePaths::localEffectFile());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    VideoEffectWidget& p = make();
    ASSERT_EQ(p.catalogueState(), CatalogueLoadState::Loading);
    // The user's effects do not wait for the catalogue: they are in the grids while the state is
    // still Loading.
    EXPECT_TRUE(p.localEffectsLoaded());
    for (QTableWidget* grid : {p.form().ScenetabWidget, p.form().LightTabWidget, p.form().PendantTabWidget})
        EXPECT_EQ(cellNames(grid).first(), "own");

    p.saveEffectLists();
    EffectCatalogue reread;
    effects_config().readLocalEffectXml(reread);
    for (const auto& [type, kind] : mine) {
        ASSERT_EQ(reread[type].size(), 1u) << kind;
        EXPECT_EQ(reread[type].front().name, "own");
    }
    QFile after(EffectFilePaths::localEffectFile());
    after.open(QIODevice::ReadOnly);
    EXPECT_EQ(after.readAll(), before);

    // The catalogue arriving later puts its cells before the user's own.
    EffectCatalogueFixture catalogue;
    catalogue.addMany(QStringLiteral("scene"), QStringLiteral("sys"), 2);
    catalogue.write();
    p.catalogueDownloaded(true);
    // "own" moves from the first cell to the third, and it appears once: the late catalogue must
    // not add the local effects a second time.
    EXPECT_EQ(cellNames(p.form().ScenetabWidget), (QStringList {"sys0", "sys1", "own", "-"}));
}

// In English the catalogue's cells take their English names; the user's own
// effects have only the one name they were added with, and keep it through
// every save. A list an earlier version saved without names gives its cells
// their files' names back, so the duplicate check works on them again.
TEST_F(EffectPageLocal, InEnglishOwnEffectsKeepTheirNamesThroughSaves)
{
    SettingConfig::instance().setLanguage(1);
    EffectCatalogueFixture catalogue;
    catalogue.add({QStringLiteral("scene"), QStringLiteral("海滩"), QStringLiteral("Beach"), 1, 1});
    // Without an English name the cell falls back to the entry's first name, also when the
    // language is English.
    catalogue.add({QStringLiteral("scene"), QStringLiteral("森林"), QString(), 1, 1});
    catalogue.write();
    const QString folder = EffectFilePaths::configFolder("VideoEffect\\EffectLocal");
    EffectCatalogue local;
    // The empty name stands for an entry of a list saved without names; its file is "garden.png",
    // and "garden" is the name the page has to give it.
    for (const char* name : {"sunset", ""}) {
        EffectCatalogueEntry entry;
        entry.name = QString::fromLatin1(name);
        entry.path = QStringLiteral("%1.png").arg(*name ? QLatin1String(name) : QLatin1String("garden"));
        EffectCatalogueFixture::writePicture(folder + "/scene/" + entry.path, Qt::green);
        local[6].push_back(entry);
    }
    effects_config().writeLocalEffectXml(local);

    VideoEffectWidget& p = make();
    QTableWidget* scenes = p.form().ScenetabWidget;
    EXPECT_EQ(cellNames(scenes), (QStringList {"Beach", "森林", "sunset", "garden"}));

    // A picture added now is written at once, with its name.
    const QString pictures = QString::fromStdString(env.root()) + QStringLiteral("/pictures/");
    EffectCatalogueFixture::writePicture(pictures + "lake.png", Qt::blue);
    ASSERT_TRUE(p.addLocalEffectFiles(scenes, {pictures + "lake.png"}));
    // Reads the list back from disk as "name=file", so a name lost in a save shows up as
    // "=sunset.png". It looks at type 6 alone, the scenes.
    const auto savedNames = [] {
        EffectCatalogue reread;
        effects_config().readLocalEffectXml(reread);
        QStringList names;
        for (const EffectCatalogueEntry& e : reread[6])
            names << e.name + '=' + QFileInfo(e.path).fileName();
        return names;
    };
    // The two catalogue scenes are not in the user's list, and the entry without a name has been
    // saved with the one taken from its file.
    EXPECT_EQ(savedNames(), (QStringList {"sunset=sunset.png", "garden=garden.png", "lake=lake.png"}));

    // Restarted: the same names, and a second "sunset" is refused.
    p.saveEffectLists();
    page.reset();
    VideoEffectWidget& again = make();
    // The first two cells are the catalogue's scenes, so the user's own begin at index 2.
    EXPECT_EQ(cellNames(again.form().ScenetabWidget).mid(2, 3), (QStringList {"sunset", "garden", "lake"}));
    EffectCatalogueFixture::writePicture(pictures + "sunset.png", Qt::red);
    // The refusal must leave the list on disk as it was; the next check compares it with the three
    // entries from before.
    EXPECT_FALSE(again.addLocalEffectFiles(again.form().ScenetabWidget, {pictures + "sunset.png"}));
    EXPECT_EQ(savedNames(), (QStringList {"sunset=sunset.png", "garden=garden.png", "lake=lake.png"}));
}

// Each add and each delete reaches localEffect.xml at once: a program that
// is killed afterwards still has the user's effects at its next start.
TEST_F(EffectPageLocal, AddsAndDeletesAreWrittenWhenTheyHappen)
{
    VideoEffectWidget& p = make();
    QTableWidget* pendants = p.form().PendantTabWidget;
    const QString pictures = QString::fromStdString(env.root()) + QStringLiteral("/pictures/");
    QStringList files;
    // The third file is the first one again, so the batch has two new names and then a duplicate.
    for (const char* name : {"cap", "bow", "cap"}) {
        files << pictures + QLatin1String(name) + QStringLiteral(".png");
        EffectCatalogueFixture::writePicture(files.back(), Qt::red);
    }
    // Reads the file anew at each call, so it shows what is on disk and not what the page holds in
    // memory.
    const auto saved = [] {
        EffectCatalogue reread;
        effects_config().readLocalEffectXml(reread);
        QStringList names;
        for (const EffectCatalogueEntry& e : reread[7])
            names << e.name;
        return names;
    };
    // The duplicate stops the batch; the two before it are kept.
    EXPECT_FALSE(p.addLocalEffectFiles(pendants, files));
    EXPECT_EQ(saved(), (QStringList {"cap", "bow"}));
    emit static_cast<OvBasalTablewidget*>(pendants)->deleteItem(pendants->item(0, 0));
    // saveEffectLists() is not called in this test: the list has to change on disk through the
    // deletion alone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved() == QStringList {"bow"}; }));

    // A file a lost list left in the folder gives way to the one added now.
    const QString left = EffectFilePaths::configFolder("VideoEffect\\EffectLocal") + "/pendant/star.png";
    EffectCatalogueFixture::writePicture(left, Qt::yellow);
    EffectCatalogueFixture::writePicture(pictures + "star.png", Qt::blue);
    ASSERT_TRUE(p.addLocalEffectFiles(pendants, {pictures + "star.png"}));
    EXPECT_EQ(saved(), (QStringList {"bow", "star"}));
    // The old copy was yellow and the new picture is blue, so one pixel tells which of the two is
    // in the folder now.
    EXPECT_EQ(QImage(left).pixelColor(1, 1), QColor(Qt::blue));
}

// Without the catalogue the status picture lies over the grids: it never
// takes a click, and a grid with the user's own effects shows them instead.
TEST_F(EffectPageCatalogue, TheStatusPictureLeavesTheGridsToTheUser)
{
    VideoEffectWidget& p = make();
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p, 30000));
    p.catalogueDownloaded(false);
    QLabel* status = p.statusLabel();
    ASSERT_TRUE(status);
    p.onCameraMenu(p.tabButton(VideoEffectWidget::ScenesTab));
    EXPECT_TRUE(status->isVisible());
    // childAt() passes over widgets that are transparent to the mouse, so it returns the label if
    // clicks would end there.
    EXPECT_NE(p.childAt(status->geometry().center()), status) << "a click there goes to what lies below";

    const QString picture = QString::fromStdString(env.root()) + QStringLiteral("/pictures/own.png");
    EffectCatalogueFixture::writePicture(picture, Qt::green);
    QTableWidget* scenes = p.form().ScenetabWidget;
    ASSERT_TRUE(p.addLocalEffectFiles(scenes, {picture}));
    // The first own effect in the grid makes the picture and the retry button give way at once,
    // with the catalogue still not there.
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(p.refreshButton()->isVisible());
    QSignalSpy clicked(static_cast<OvBasalTablewidget*>(scenes), &OvBasalTablewidget::clickedItem);
    // The rectangle is in the viewport's coordinates, so the click has to go to the viewport and
    // not to the grid itself.
    const QRect cell = scenes->visualItemRect(scenes->item(0, 0));
    QTest::mouseClick(scenes->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicked.count(), 1);

    // Other tabs still say why their grids are empty; the last own effect
    // gone, so does this one.
    p.onCameraMenu(p.tabButton(VideoEffectWidget::FilterTab));
    EXPECT_TRUE(status->isVisible());
    p.onCameraMenu(p.tabButton(VideoEffectWidget::ScenesTab));
    emit static_cast<OvBasalTablewidget*>(scenes)->deleteItem(scenes->item(0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->isVisible(); }, 30000));
}

namespace {

// The widgets of `root` whose text is cut: shown narrower than the text in
// their own font.
QStringList cutTexts(QWidget* root)
{
    QStringList cut;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        QString text;
        int room = 0;
        // A label that shows a picture or an animation has no text to cut and is passed over.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull() && !label->movie()) {
            text = label->text();
            // The margin counts on both sides, the indent on one. A negative indent means that Qt
            // chooses it, so it is counted as 0.
            room = label->contentsRect().width() - 2 * label->margin() - (label->indent() > 0 ? label->indent() : 0);
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            text = button->text();
            room = button->width();
        }
        // Visibility is judged relative to root, so widgets on the stacked pages not in front are
        // skipped. A caller has to bring a page to the front before checking it.
        if (text.trimmed().isEmpty() || !w->isVisibleTo(root))
            continue;
        const int need = w->fontMetrics().horizontalAdvance(text);
        // A text exactly as wide as its room still fits: 80 of 80 passes, 81 of 80 is reported.
        if (need > room)
            cut << QStringLiteral("%1 \"%2\" needs %3 of %4").arg(w->objectName(), text).arg(need).arg(room);
    }
    return cut;
}

// A catalogue whose texts run longer than the design's, as a translation or
// a corrected spelling may.
class LongerTexts : public QTranslator {
public:
    // The base class calls itself empty as long as no file is loaded, and installTranslator()
    // returns false for an empty translator.
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* source, const char*, int) const override
    {
        // Looked up by source text alone; the context is ignored, so "Horizon" becomes longer both
        // at the mirror settings and at the lens settings.
        static const std::map<std::string, const char*> longer = {
            {"Graphics", "Picture"}, {"Shaping", "Face shape"}, {"Pendant", "Stickers"}, {"Lighting", "Light effects"},
            {"Select Camera", "Choose a camera"}, {"Format", "Video format"}, {"Buffing", "Smoothing"},
            {"White", "Whitening"}, {"Horizon", "Horizontal"}, {"Vertical", "Vertical flip"},
            {"Deploy", "Saved looks"}, {"Eyes", "Bigger eyes"}, {"Chins", "Chin shape"}, {"Adjust Lens", "Lens distance"},
            {"Recover", "Restore"}, {"Selected", "Applied effects"}, {"Clear", "Remove all"}, {"Saturat", "Saturation"},
            {"Contrast", "Contrast level"}, {"Reset", "Default"}, {"classicslim", "classic slimming"}};
        const auto found = longer.find(source);
        // A null string tells Qt that this translator has nothing for the text; without another
        // translation the source text is then shown.
        return found == longer.end() ? QString() : QString::fromUtf8(found->second);
    }
};

} // namespace

// The page and its colour dialog in each language, with the program's own
// catalogue and the font the program draws in, and with texts longer than
// the design's: every text shows whole, and all seven tabs lie within the bar.
TEST_F(EffectPageForm, EveryTextShowsWholeInBothLanguages)
{
    const struct {
        int language;
        const char* catalogue; // null: the longer texts
        const char* shot;
    } languages[] = {{0, "ovelacamera_zh", "zh"}, {1, "ovelacamera_en", "en"}, {1, nullptr, "longer"}};
    for (const auto& l : languages) {
        SettingConfig::instance().setLanguage(l.language);
        QTranslator file;
        LongerTexts longer;
        // Both translators live for the whole turn of the loop, and the reference picks one, so
        // installing and removing go to the same object.
        QTranslator& catalogue = l.catalogue ? file : longer;
        if (l.catalogue) {
            ASSERT_TRUE(file.load(QLatin1String(l.catalogue), QStringLiteral(VANTIRO_VERSION_DIR))) << l.catalogue;
        }
        // Installed before make(), so the page is built with the translated texts.
        QCoreApplication::installTranslator(&catalogue);
        VideoEffectWidget& p = make();
        p.restoreSavedState(UsedEffectSettings()); // the slimming list shows its longer item
        p.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p, 30000));

        OVMenuAnimation* bar = p.form().menu_widget;
        for (int k = 0; k < VideoEffectWidget::TabCount; ++k) {
            MenuButton* tab = p.tabButton(k);
            // right() is the last pixel inside the rectangle, x + width - 1. In a bar 460 wide a
            // tab at 400 with width 60 ends at 459, which is just allowed.
            const QRect at(tab->mapTo(bar, QPoint(0, 0)), tab->size());
            EXPECT_LE(at.right(), bar->width() - 1) << l.shot << " tab " << k;
            EXPECT_GE(tab->width(), tab->fontMetrics().horizontalAdvance(tab->text())) << l.shot << " tab " << k;
        }
        // Each page is brought to the front first, as cutTexts() skips what is hidden.
        for (int k : {VideoEffectWidget::GraphicsTab, VideoEffectWidget::ShapingTab, VideoEffectWidget::ScenesTab}) {
            p.onCameraMenu(p.tabButton(k));
            EXPECT_EQ(cutTexts(&p), QStringList()) << l.shot << " page " << k;
        }
        p.onCameraMenu(p.tabButton(VideoEffectWidget::GraphicsTab));
        saveScreenshot(&p, (std::string("effect_page_") + l.shot).c_str());

        // Offline, the catalogue's tabs say in words why they are empty,
        // between the picture and the retry button.
        p.catalogueDownloaded(false);
        for (int k : {VideoEffectWidget::FilterTab, VideoEffectWidget::SpoofTab}) {
            p.onCameraMenu(p.tabButton(k));
            QLabel* why = p.failureText();
            ASSERT_TRUE(why) << l.shot;
            EXPECT_TRUE(why->isVisible()) << l.shot << " tab " << k;
            EXPECT_FALSE(why->text().isEmpty());
            // The reason may wrap over several lines; the height those lines need at the label's
            // width has to fit into the label.
            EXPECT_LE(why->heightForWidth(why->width()), why->height()) << l.shot << " " << why->text().toStdString();
            EXPECT_FALSE(why->geometry().intersects(p.refreshButton()->geometry())) << l.shot;
            // In the Chinese run, finding the English sentence here would mean that its
            // translation is missing.
            if (l.language == 0) {
                EXPECT_NE(why->text(), QStringLiteral("The effects could not be downloaded from the effect server."));
            }
        }
        saveScreenshot(&p, (std::string("effect_page_offline_") + l.shot).c_str());

        // A retry that fails too keeps the reason and says under it when it
        // was tried, in the same room.
        const QString reason = p.failureText()->text();
        p.refreshButton()->click();
        EXPECT_FALSE(p.failureText()->isVisible()) << "the words go while it tries";
        p.catalogueDownloaded(false);
        QLabel* again = p.failureText();
        EXPECT_TRUE(again->isVisible()) << l.shot;
        // The second line has to come under the unchanged reason, and the next check wants a time
        // such as 14:05:09 in it.
        EXPECT_TRUE(again->text().startsWith(reason + QLatin1Char('\n'))) << again->text().toStdString();
        EXPECT_TRUE(again->text().contains(QRegularExpression(QStringLiteral("\\b\\d\\d:\\d\\d:\\d\\d\\b"))))
            << again->text().toStdString();
        EXPECT_LE(again->heightForWidth(again->width()), again->height()) << l.shot << " " << again->text().toStdString();
        // The added line makes the text taller, so the distance from the retry button is checked
        // again.
        EXPECT_FALSE(again->geometry().intersects(p.refreshButton()->geometry())) << l.shot;
        if (l.language == 0) {
            EXPECT_FALSE(again->text().contains(QStringLiteral("Tried"))) << again->text().toStdString();
        }
        saveScreenshot(&p, (std::string("effect_page_retried_") + l.shot).c_str());
        p.onCameraMenu(p.tabButton(VideoEffectWidget::GraphicsTab));
        EXPECT_FALSE(p.failureText()->isVisible()) << "the Graphics tab needs no catalogue";

        p.cmdMoreBtn();
        // The dialog is found as a child of the page, so it goes when the page does; the pointer
        // is good until page.reset().
        auto* dialog = p.findChild<MoreVideoSetting*>();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, 30000));
        EXPECT_EQ(cutTexts(dialog), QStringList()) << l.shot << " colour dialog";
        saveScreenshot(dialog, (std::string("colour_dialog_") + l.shot).c_str());
        dialog->hide();
        // The page goes before its translator is removed, since removing one tells the living
        // widgets that the language has changed. The next turn then starts without a page or a
        // leftover translator.
        page.reset();
        QCoreApplication::removeTranslator(&catalogue);
    }
}
