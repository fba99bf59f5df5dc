#include "ui/effects/AnchorVideoEffect.h"

#include "tests/ui/effects/EffectPageFixture.h"
#include "tests/ui/effects/store/RecordingPipeline.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"

#include <QDir>
#include <QFileInfo>
#include <QTableWidgetItem>

#include <algorithm>

using AnchorVideoEffectTest = PageFixture;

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
