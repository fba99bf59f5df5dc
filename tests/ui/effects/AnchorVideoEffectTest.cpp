#include "ui/effects/AnchorVideoEffect.h"

#include "tests/ui/effects/EffectCatalogueFixture.h"
#include "tests/ui/effects/EffectPageFixture.h"
#include "tests/ui/effects/store/RecordingPipeline.h"
#include "ui/effects/AppliedEffectChips.h"
#include "ui/effects/EffectManagement.h"
#include "ui/effects/MoreVideoSetting.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/EffectType.h"
#include "widgets/OvBasalTablewidget.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QSlider>
#include <QTableWidgetItem>
#include <QTest>

#include <algorithm>

using AnchorVideoEffectTest = PageFixture;

namespace {

EffectAdapter* recordingAdapter(RecordingPipeline& pipeline)
{
    EffectAdapter::Hooks adapterHooks;
    adapterHooks.pipeline = [&]() -> EffectPipeline* { return &pipeline; };
    adapterHooks.post = [](std::function<void()> f) { f(); };
    adapterHooks.cellData = [](const QTableWidgetItem* cell, int role) { return cell ? cell->data(role) : QVariant(); };
    adapterHooks.currentColourValues = [] { return video_setting_effect(); };
    return new EffectAdapter(adapterHooks);
}

UsedFilterEntry appliedEntry(int type, const QString& videoType, const QString& name, int id)
{
    UsedFilterEntry e;
    e.EffectType = type;
    e.name = name;
    e.realname = name;
    e.path = EffectCatalogueFixture::effectPath(videoType, name);
    e.EffectId = id;
    return e;
}

} // namespace

// A program started on a profile with applied effects and saved
// configurations: the anchor brings back the chips on their catalogue cells,
// the strip's pictures in file order, and the configuration that was in use.
TEST_F(AnchorVideoEffectTest, RestoresChipsAndSavedConfigurationsFromTheFiles)
{
    EffectCatalogueFixture catalogue;
    catalogue.add({QStringLiteral("filter"), QStringLiteral("warm"), QStringLiteral("Warm"), 1, 1, 3});
    catalogue.add({QStringLiteral("pendant"), QStringLiteral("hat"), QStringLiteral("Hat"), 1, 1, 7});
    for (const char* v : {"mirror", "horizontal", "vertical"})
        catalogue.add({QStringLiteral("visualeffect"), QLatin1String(v), QLatin1String(v)});
    catalogue.write();
    QDir().mkpath(EffectFilePaths::configFolder("LocalData"));

    // Three configurations; the middle one's picture is gone, so it keeps
    // no cell. The third was in use.
    const QString pictures = EffectFilePaths::configFolder("VideoEffect\\EffectPicture");
    QDir().mkpath(pictures);
    std::list<UsedEffectSettings> configs;
    QStringList paths;
    for (int n = 1; n <= 3; ++n) {
        const QString path = QDir(pictures).filePath(QStringLiteral("effect pictrue%1.jpg").arg(n));
        if (n != 2)
            QImage(1280, 720, QImage::Format_RGB32).save(path);
        UsedEffectSettings c;
        c.camera.EffectPath = path;
        c.colour.HueValue = n * 10;
        configs.push_back(c);
        paths << path;
    }
    effects_config().writeUsedGraphicsConfigXml(configs);

    UsedEffectSettings saved;
    saved.effects = {appliedEntry(EffectFilter, QStringLiteral("filter"), QStringLiteral("warm"), 3),
                     appliedEntry(EffectPendant, QStringLiteral("pendant"), QStringLiteral("hat"), 7)};
    saved.colour.HueValue = 30;
    saved.colour.UsedConfig = paths.at(2);
    effects_config().writeUsedEffectXml(saved);

    RecordingPipeline pipeline;
    AnchorVideoEffect anchor(nullptr, recordingAdapter(pipeline), hooks());
    Ui_VideoEffectWidget& ui = anchor.page()->form();

    // The chips, each on its own catalogue cell, and saved again as they came.
    AppliedEffectChips* chips = anchor.parts()->chips();
    ASSERT_EQ(chips->chipCount(), 2);
    for (EffectManagement* chip : chips->chipWidgets())
        EXPECT_EQ(chip->parentWidget(), ui.effectmgr_widget);
    QStringList chipPaths;
    for (const UsedFilterEntry& e : chips->appliedEntries())
        chipPaths << e.path;
    EXPECT_EQ(chipPaths, (QStringList {saved.effects.front().path, saved.effects.back().path}));
    for (QTableWidget* grid : {static_cast<QTableWidget*>(ui.FilterSytabWidget),
             static_cast<QTableWidget*>(ui.PendantTabWidget)}) {
        ASSERT_NE(grid->item(0, 0), nullptr);
        EXPECT_TRUE(grid->item(0, 0)->data(VideoEffectWidget::AppliedRole).toBool());
    }
    anchor.saveEffectLists();
    EXPECT_EQ(readUsedEffects().effects.size(), 2u);

    // The strip: two cells (the missing picture has none), the third
    // configuration selected and its page shown.
    QTableWidget* strip = ui.configTabWidget;
    ASSERT_NE(strip->item(0, 0), nullptr);
    ASSERT_NE(strip->item(0, 1), nullptr);
    EXPECT_EQ(strip->item(0, 0)->data(VideoEffectWidget::PathRole).toString(), paths.at(0));
    EXPECT_EQ(strip->item(0, 1)->data(VideoEffectWidget::PathRole).toString(), paths.at(2));
    EXPECT_EQ(strip->item(0, 2), nullptr);
    EXPECT_EQ(anchor.page()->appliedConfigurationCell(), strip->item(0, 1));
    EXPECT_TRUE(strip->item(0, 1)->data(VideoEffectWidget::AppliedRole).toBool());
    EXPECT_FALSE(strip->item(0, 0)->data(VideoEffectWidget::AppliedRole).toBool());
    EXPECT_EQ(anchor.page()->colourValues().HueValue, 30);

    // A new snapshot from the main screen lands at the end of the strip.
    const QString fresh = QDir(pictures).filePath(QStringLiteral("effect pictrue4.jpg"));
    QImage(1280, 720, QImage::Format_RGB32).save(fresh);
    anchor.addEffectPicture(fresh);
    ASSERT_NE(strip->item(0, 2), nullptr);
    EXPECT_EQ(strip->item(0, 2)->data(VideoEffectWidget::PathRole).toString(), fresh);
    std::list<UsedEffectSettings> after;
    effects_config().readUsedGraphicsConfigXml(after);
    EXPECT_EQ(after.size(), 4u);
}

// The saved beauty values reach the pipeline through the page and the
// adapter at start, the settings are written once, and a later change goes
// the same way.
TEST_F(AnchorVideoEffectTest, RestoresTheSavedValuesThroughTheAdapter)
{
    UsedEffectSettings saved;
    saved.beauty = {0, 12, 6, true, 70, true, 30, true, 40, false};
    // A profile that has run before: its data folder exists.
    QDir().mkpath(QFileInfo(EffectFilePaths::localDataFile("usedEffect.xml")).path());
    effects_config().writeUsedEffectXml(saved);
    ASSERT_EQ(readUsedEffects().beauty, saved.beauty);

    RecordingPipeline pipeline;
    EffectAdapter::Hooks adapterHooks;
    adapterHooks.pipeline = [&]() -> EffectPipeline* { return &pipeline; };
    adapterHooks.post = [](std::function<void()> f) { f(); };
    adapterHooks.cellData = [](const QTableWidgetItem* cell, int role) { return cell ? cell->data(role) : QVariant(); };
    adapterHooks.currentColourValues = [] { return video_setting_effect(); };
    auto* adapter = new EffectAdapter(adapterHooks);

    AnchorVideoEffect anchor(nullptr, adapter, hooks());
    const std::vector<std::string> calls = pipeline.takeCalls();
    const auto has = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    EXPECT_TRUE(has("setStretchRate2 12")) << "slim type 0 drives the second stretch";
    EXPECT_TRUE(has("setDermaValue 70"));
    EXPECT_TRUE(has("setLightnessValue 30"));
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(readUsedEffects().beauty, saved.beauty);
    EXPECT_EQ(log.count(QStringLiteral("SetSharpening(0)")), 1) << "clarity is off: sent as 0 directly";

    anchor.page()->form().cbThin->setCurrentIndex(1);
    const std::vector<std::string> after = pipeline.takeCalls();
    EXPECT_NE(std::find(after.begin(), after.end(), "setStretchRate 6"), after.end());
    EXPECT_EQ(log.last(), QStringLiteral("setStretchRate2(0)"));
    anchor.saveEffectLists();
    EXPECT_EQ(readUsedEffects().beauty.SlimType, 1);
}

// Saved colour adjustments reach the pipeline at start, before anyone opens
// the colour dialog, and are reported once; the dialog then opens on them
// and sends nothing new.
TEST_F(AnchorVideoEffectTest, SavedColourValuesReachThePipelineAtStart)
{
    QDir().mkpath(EffectFilePaths::configFolder("LocalData"));
    UsedEffectSettings saved;
    saved.colour = {12, -100, 5, -6, 7, 20, QString()};
    effects_config().writeUsedEffectXml(saved);

    RecordingPipeline pipeline;
    AnchorVideoEffect anchor(nullptr, recordingAdapter(pipeline), hooks());
    const std::vector<std::string> calls = pipeline.takeCalls();
    for (const char* call : {"setHueValue -12", "setSaturationValue -100", "setCyanValue 5", "setMagentaValue -6",
             "setYellowValue 7", "setContrast 20"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    EXPECT_EQ(log.filter(QStringLiteral("usage(6,")), QStringList {QStringLiteral("usage(6,5,-6,7,20,-100,12)")});

    anchor.page()->cmdMoreBtn();
    auto* dialog = anchor.page()->findChild<MoreVideoSetting*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->findChild<QSlider*>(QStringLiteral("SaturationSlider"))->value(), -100);
    dialog->saveData();
    EXPECT_TRUE(pipeline.takeCalls().empty());
    EXPECT_EQ(readUsedEffects().colour.SaturationValue, -100);
}

// A colour filter's values are added while it is applied; its removal
// brings back the page's own values, whichever way it is removed.
TEST_F(AnchorVideoEffectTest, RemovingAColourFilterBringsBackThePagesColours)
{
    EffectCatalogueFixture catalogue;
    catalogue.add({QStringLiteral("filter"), QStringLiteral("grey"), QStringLiteral("Grey"), 1, 1, 65, true,
        QStringLiteral("<SaturationValue>-100</SaturationValue>")});
    catalogue.write();
    QDir().mkpath(EffectFilePaths::configFolder("LocalData"));
    UsedEffectSettings saved;
    saved.colour.SaturationValue = 30;
    saved.colour.HueValue = 4;
    effects_config().writeUsedEffectXml(saved);

    RecordingPipeline pipeline;
    EffectAdapter::Hooks adapterHooks;
    adapterHooks.pipeline = [&]() -> EffectPipeline* { return &pipeline; };
    adapterHooks.post = [](std::function<void()> f) { f(); };
    adapterHooks.cellData = [](const QTableWidgetItem* cell, int role) { return cell ? cell->data(role) : QVariant(); };
    // No colour source: the anchor gives the adapter the page's.
    AnchorVideoEffect anchor(nullptr, new EffectAdapter(adapterHooks), hooks());
    Ui_VideoEffectWidget& ui = anchor.page()->form();
    AppliedEffectChips* chips = anchor.parts()->chips();
    QTableWidgetItem* grey = ui.FilterSytabWidget->item(0, 0);
    ASSERT_TRUE(grey);
    pipeline.takeCalls();

    const std::vector<std::string> back {"setCyanValue 0", "setMagentaValue 0", "setYellowValue 0", "setContrast 0",
        "setSaturationValue 30", "setHueValue -4"};
    const std::pair<const char*, std::function<void()>> removals[] = {
        {"the cell clicked again", [&] { chips->effectDisplay(grey); }},
        {"the chip's cross", [&] { emit chips->chipWidgets().front()->deleteEffect(); }},
        {"Clear", [&] { chips->onClearMgrList(); }},
    };
    for (const auto& [how, remove] : removals) {
        chips->effectDisplay(grey);
        ASSERT_EQ(chips->chipCount(), 1) << how;
        EXPECT_EQ(pipeline.takeCalls(), (std::vector<std::string> {"setCyanValue 0", "setMagentaValue 0",
                                            "setYellowValue 0", "setContrast 0", "setSaturationValue -100",
                                            "setHueValue 0"}))
            << how;
        remove();
        EXPECT_EQ(chips->chipCount(), 0) << how;
        EXPECT_EQ(pipeline.takeCalls(), back) << how;
    }
}

// A usedEffect.xml that lists one of the user's own pendants twice (written
// over by a crash mid-session): deleting the pendant's cell takes both chips
// with it, and what comes after (saving, Clear, the next start) never reads
// the deleted cell.
TEST_F(AnchorVideoEffectTest, DeletingAnOwnEffectListedTwiceLeavesNoChipBehind)
{
    const QString folder = EffectFilePaths::configFolder("VideoEffect\\EffectLocal");
    const QString own = folder + QStringLiteral("/pendant/star.png");
    EffectCatalogueFixture::writePicture(own, Qt::yellow);
    EffectCatalogue local;
    EffectCatalogueEntry entry;
    entry.name = QStringLiteral("star");
    entry.path = QStringLiteral("star.png");
    local[EffectPendant].push_back(entry);
    effects_config().writeLocalEffectXml(local);
    QDir().mkpath(EffectFilePaths::configFolder("LocalData"));
    UsedFilterEntry applied;
    applied.EffectType = EffectPendant;
    applied.name = applied.realname = QStringLiteral("star");
    applied.path = own;
    UsedEffectSettings saved;
    saved.effects = {applied, applied};
    effects_config().writeUsedEffectXml(saved);

    RecordingPipeline pipeline;
    pipeline.setAnswering(false); // the pendant stays requested: no answer races the end of the test
    auto anchor = std::make_unique<AnchorVideoEffect>(nullptr, recordingAdapter(pipeline), hooks());
    AppliedEffectChips* chips = anchor->parts()->chips();
    QTableWidget* pendants = anchor->page()->form().PendantTabWidget;
    ASSERT_EQ(chips->chipCount(), 2);
    ASSERT_TRUE(pendants->item(0, 0));

    emit static_cast<OvBasalTablewidget*>(pendants)->deleteItem(pendants->item(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pendants->item(0, 0); }, 30000));
    EXPECT_EQ(chips->chipCount(), 0);
    EXPECT_TRUE(readUsedEffects().effects.empty()) << "written when the chips went";
    anchor->saveEffectLists();
    chips->onClearMgrList();
    anchor.reset();

    auto restarted = std::make_unique<AnchorVideoEffect>(nullptr, recordingAdapter(pipeline), hooks());
    EXPECT_EQ(restarted->parts()->chips()->chipCount(), 0);
    EXPECT_FALSE(restarted->page()->form().PendantTabWidget->item(0, 0));
}
