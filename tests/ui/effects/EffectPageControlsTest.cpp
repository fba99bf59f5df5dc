/*
 * Checks that each control on the effects page makes the right pipeline calls and saves the right
 * settings. The tests share the fixture's log of calls and signals, its count of writes and the
 * settings read back from disk. A test builds a page, restores a known state, and then acts on the
 * form. Restoring itself logs calls and writes once, so log and writes are cleared after it
 * wherever only the action matters. The first test runs a table of such actions; the others cover
 * a missing pipeline, the order of a restore, and a slider drag.
 */
#include "tests/ui/effects/EffectCatalogueFixture.h"
#include "tests/ui/effects/EffectPageFixture.h"
#include "widgets/OVCheckBox.h"
#include "widgets/OVComboBox.h"
#include "widgets/OVSlider.h"

#include <QTest>

#include <optional>

namespace {

// One action with what it should cause. The loop gives every row a fresh page in the same state,
// so rows don't depend on each other or on their order.
struct Row {
    const char* name;
    std::function<void(VideoEffectWidget&, Ui_VideoEffectWidget&)> act;
    // With nullopt the log is not compared, while an empty list would demand that nothing was
    // called.
    std::optional<QStringList> calls; // pipeline calls and signals, in order
    int writes;                       // -1: not looked at
    // May be null; the comparison of the file with the last written settings is then skipped as
    // well.
    std::function<void(const UsedEffectSettings&, Ui_VideoEffectWidget&)> check;
};

// The state the rows start from: the saved defaults restored, with a face
// value of 12 kept for the first slimming kind.
UsedEffectSettings startState()
{
    // The defaults seen by the rows are slim type 1 with value 6, skin value 80, and lens distance
    // shifts of 20 and 30.
    UsedEffectSettings s;
    s.beauty.VantiroSlimValue = 12;
    return s;
}

} // namespace

using EffectPageControls = PageFixture;

TEST_F(EffectPageControls, ActionsGiveTheirPipelineCallsAndSavedValues)
{
    // Written before the first page is made, because the mirror row needs these entries to apply.
    EffectCatalogueFixture catalogue;
    for (const char* v : {"mirror", "horizontal", "vertical"})
        catalogue.add({QStringLiteral("visualeffect"), QLatin1String(v), QLatin1String(v)});
    catalogue.write();

    // Lives outside the table because two rows capture it by reference and hand its address to the
    // page.
    QTableWidgetItem configCell;
    const Row rows[] = {
        {"skin box off sends 0 directly", [](auto&, auto& ui) { ui.DermacheckBox->setChecked(false); },
         QStringList {"setDermaValue(0)"}, 1,
         [](const UsedEffectSettings& s, auto& ui) {
             // Switching off sends 0 to the pipeline but keeps the 80 in the settings, so
             // switching on again can send it.
             EXPECT_FALSE(s.beauty.usedDerma);
             EXPECT_EQ(s.beauty.DermaValue, 80);
             EXPECT_FALSE(ui.DermaSlider->grooveMode());
         }},
        {"skin box on again sends the slider value",
         [](auto&, auto& ui) {
             // Two toggles give two calls and two writes.
             ui.DermacheckBox->setChecked(false);
             ui.DermacheckBox->setChecked(true);
         },
         QStringList {"setDermaValue(0)", "setDermaValue(80)"}, 2,
         [](const UsedEffectSettings& s, auto&) { EXPECT_TRUE(s.beauty.usedDerma); }},
        {"face box off sends 0 with the slim type", [](auto&, auto& ui) { ui.FacecheckBox->setChecked(false); },
         QStringList {"FaceModiyEffect(0,1)"}, 1,
         [](const UsedEffectSettings& s, auto&) {
             // The call carries the strength and the slim type: 0 for off and 1 for the type,
             // while the saved strength stays 6.
             EXPECT_FALSE(s.beauty.UsedSlim);
             EXPECT_EQ(s.beauty.ClassSlimValue, 6);
         }},
        {"whitening slider", [](auto&, auto& ui) { ui.LightnessSlider->setValue(50); },
         QStringList {"LightnessModiyEffect(50)"}, 1,
         [](const UsedEffectSettings& s, auto&) { EXPECT_EQ(s.beauty.LightnessValue, 50); }},
        {"clarity box off", [](auto&, auto& ui) { ui.DistinctCheckBox->setChecked(false); },
         QStringList {"SetSharpening(0)"}, 1,
         [](const UsedEffectSettings& s, auto&) { EXPECT_FALSE(s.beauty.isUseDistinct); }},
        {"moving the slider of a switched-off row switches it on",
         [](auto&, auto& ui) {
             // The slider move ticks the box first, which sends setDermaValue(30), and then
             // reports its own change. The writes are one for the untick, one for the tick and one
             // for the slider.
             ui.DermacheckBox->setChecked(false);
             ui.DermaSlider->setValue(30);
         },
         QStringList {"setDermaValue(0)", "setDermaValue(30)", "DermaModiyEffect(30)"}, 3,
         [](const UsedEffectSettings& s, auto& ui) {
             EXPECT_TRUE(s.beauty.usedDerma);
             EXPECT_EQ(s.beauty.DermaValue, 30);
             EXPECT_TRUE(ui.DermacheckBox->isChecked());
         }},
        {"slim type 1 to 0", [](auto&, auto& ui) { ui.cbThin->setCurrentIndex(0); },
         QStringList {"FaceModiyEffect(12,0)", "setStretchRate(0)"}, -1,
         [](const UsedEffectSettings& s, auto& ui) {
             // Each slim type keeps its own strength and range: type 0 shows 12 on a scale of 0 to
             // 50, while type 1 shows 6 on a scale starting at -25.
             EXPECT_EQ(s.beauty.SlimType, 0);
             EXPECT_EQ(ui.FacehSlider->minimum(), 0);
             EXPECT_EQ(ui.FacehSlider->maximum(), 50);
             EXPECT_EQ(ui.FacehSlider->value(), 12);
         }},
        {"slim type 0 and back to 1",
         [](auto&, auto& ui) {
             // Going there and back must not mix the two strengths: 12 goes out for type 0, then 6
             // for type 1, each followed by a stretch reset.
             ui.cbThin->setCurrentIndex(0);
             ui.cbThin->setCurrentIndex(1);
         },
         QStringList {"FaceModiyEffect(12,0)", "setStretchRate(0)", "FaceModiyEffect(6,1)", "setStretchRate2(0)"}, -1,
         [](const UsedEffectSettings& s, auto& ui) {
             EXPECT_EQ(s.beauty.SlimType, 1);
             EXPECT_EQ(s.beauty.VantiroSlimValue, 12);
             EXPECT_EQ(ui.FacehSlider->minimum(), -25);
             EXPECT_EQ(ui.FacehSlider->value(), 6);
         }},
        {"one-key beautify after a reset",
         [](auto& p, auto&) {
             // The reset clears the values first, so the defaults found afterwards must come from
             // the beautify command.
             p.cmdRecoverBtn();
             p.cmdBeautifyBtn();
         },
         std::nullopt, -1,
         [](const UsedEffectSettings& s, auto&) {
             // Beautify brings back the defaults except the strength of the other slim type, which
             // keeps its 12.
             SmartBeautySettings expected;
             expected.VantiroSlimValue = 12;
             EXPECT_EQ(s.beauty, expected);
         }},
        {"reset switches the four rows off",
         [](auto& p, auto&) { p.cmdRecoverBtn(); }, std::nullopt, -1,
         [](const UsedEffectSettings& s, auto&) {
             // One check over all four flags; it fails as soon as one row is still on.
             EXPECT_FALSE(s.beauty.UsedSlim || s.beauty.usedDerma || s.beauty.isUseLightness || s.beauty.isUseDistinct);
             EXPECT_EQ(s.beauty.ClassSlimValue, 0);
             EXPECT_EQ(s.beauty.DermaValue, 0);
         }},
        {"lens distance", [](auto&, auto& ui) { ui.distanceSlider->setValue(10); },
         QStringList {"setCameraDistance(10,20,30)"}, 1,
         [](const UsedEffectSettings& s, auto& ui) {
             // The shifts were not touched, so 20 and 30 go out with the new distance; each call
             // carries all three values.
             EXPECT_EQ(s.distance, (DistanceAdjustSettings {10, 20, 30}));
             EXPECT_TRUE(ui.xPosSlider->isEnabled());
         }},
        {"distance 0 disables the shifts, which keep their values",
         [](auto&, auto& ui) {
             // The middle call shows the shift changing from 20 to 5; distance 0 then sends the
             // same 5 and 30 and only disables the sliders.
             ui.distanceSlider->setValue(10);
             ui.xPosSlider->setValue(5);
             ui.distanceSlider->setValue(0);
         },
         QStringList {"setCameraDistance(10,20,30)", "setCameraDistance(10,5,30)", "setCameraDistance(0,5,30)"}, 3,
         [](const UsedEffectSettings& s, auto& ui) {
             EXPECT_EQ(s.distance, (DistanceAdjustSettings {0, 5, 30}));
             EXPECT_FALSE(ui.xPosSlider->isEnabled());
             EXPECT_FALSE(ui.yPosSlider->isEnabled());
         }},
        {"distance reset", [](auto& p, auto& ui) {
             ui.distanceSlider->setValue(10);
             p.onRecoverAdjust();
         },
         std::nullopt, -1,
         [](const UsedEffectSettings& s, auto&) { EXPECT_EQ(s.distance, DistanceAdjustSettings()); }},
        {"eyes on a switched-off row switch it on, no write", [](auto&, auto& ui) { ui.eyesSlider->setValue(40); },
         QStringList {"setEyesEnable(1)", "setEyesRange(0.40)"}, 0,
         [](const UsedEffectSettings&, auto& ui) { EXPECT_TRUE(ui.chkEyes->isChecked()); }},
        {"chin box off", [](auto&, auto& ui) {
             // The chin value goes out as it is, 25 for 25, while the eyes row above sends its 40
             // as 0.40.
             ui.chkChin->setChecked(true);
             ui.ChinSlider->setValue(25);
             ui.chkChin->setChecked(false);
         },
         QStringList {"setChinEnable(1)", "setChinRange(25)", "setChinEnable(0)"}, 0, nullptr},
        {"mirror box applies and removes the catalogue's mirror",
         [](auto&, auto& ui) {
             // Mirror and vertical can be on together: ticking the second deletes nothing, and
             // only the untick removes the mirror.
             ui.chkMirror->setChecked(true);
             ui.chkVer->setChecked(true);
             ui.chkMirror->setChecked(false);
         },
         QStringList {"eAddEffectInfo(mirror)", "eAddEffectInfo(vertical)", "eDeleteAdvancedEffect(mirror)"}, 3,
         [](const UsedEffectSettings& s, auto&) {
             // Must be an ASSERT, since front() on an empty list is undefined.
             ASSERT_EQ(s.effects.size(), 1u);
             EXPECT_EQ(s.effects.front().EffectType, 2);
             EXPECT_EQ(s.effects.front().name, "vertical");
         }},
        {"16:9 box", [](auto&, auto& ui) { ui.pixelcbx->setChecked(true); }, QStringList {"Set16To9(1)"}, 0,
         nullptr},
        {"colour change drops the applied configuration",
         [&configCell](auto& p, auto&) {
             // Marks the cell as applied, so that the cleared flag afterwards is the work of the
             // colour change.
             configCell.setData(VideoEffectWidget::AppliedRole, true);
             p.setAppliedConfigurationCell(&configCell);
             p.onHueModiyEffect(5);
         },
         QStringList {"HueModiyEffect(5)"}, 0,
         [&configCell, this](const UsedEffectSettings&, auto&) {
             EXPECT_FALSE(configCell.data(VideoEffectWidget::AppliedRole).toBool());
             EXPECT_FALSE(page->appliedConfigurationCell());
             // Read from the page, because the change is expected to write nothing to disk.
             EXPECT_EQ(page->colourValues().HueValue, 5);
         }},
        {"distance keeps the applied configuration",
         [&configCell](auto& p, auto& ui) {
             configCell.setData(VideoEffectWidget::AppliedRole, true);
             p.setAppliedConfigurationCell(&configCell);
             ui.distanceSlider->setValue(3);
         },
         std::nullopt, 1,
         [&configCell, this](const UsedEffectSettings& s, auto&) {
             EXPECT_EQ(page->appliedConfigurationCell(), &configCell);
             // The settings name the applied configuration by the cell's PathRole text.
             EXPECT_EQ(s.colour.UsedConfig, configCell.data(VideoEffectWidget::PathRole).toString());
         }},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Destroys the previous page before make() builds the next, so two pages never share the
        // log and the counter.
        page.reset();
        VideoEffectWidget& p = make();
        p.restoreSavedState(startState());
        // restoreSavedState logs its own calls and writes the settings, so both are cleared only
        // after it.
        log.clear();
        writes = 0;
        row.act(p, p.form());
        if (row.calls) {
            EXPECT_EQ(log, *row.calls);
        }
        if (row.writes >= 0) {
            EXPECT_EQ(writes, row.writes);
        }
        if (row.check) {
            UsedEffectSettings current;
            p.currentEffectSettings(&current);
            row.check(current, p.form());
            // Rows that wrote nothing are left out, as there is no new file content to compare.
            if (writes > 0) {
                EXPECT_EQ(readUsedEffects(), lastWritten);
            }
        }
        // The cell is local to this test while the page belongs to the fixture, so the page must
        // not keep the pointer.
        p.setAppliedConfigurationCell(nullptr);
    }
}

TEST_F(EffectPageControls, WithoutAPipelineTheControlsSkipTheirDirectCalls)
{
    // Set before the page is made, so the page has no pipeline from the start.
    pipelinePresent = false;
    VideoEffectWidget& p = make();
    p.restoreSavedState(startState());
    log.clear();
    writes = 0;
    p.form().DermacheckBox->setChecked(false);
    p.form().distanceSlider->setValue(5);
    p.form().eyesSlider->setValue(10);
    p.form().cbThin->setCurrentIndex(0);
    // Four controls moved, but only the face change is logged: the skin, distance, eyes and
    // stretch calls go straight to the pipeline and are skipped.
    EXPECT_EQ(log, (QStringList {"FaceModiyEffect(12,0)"}));
    // The settings are still saved without a pipeline.
    EXPECT_EQ(readUsedEffects().distance.Distance, 5);
}

TEST_F(EffectPageControls, RestoreRunsInOrderAndWritesOnceAtItsEnd)
{
    VideoEffectWidget& p = make();
    writes = 0;
    UsedEffectSettings saved;
    // Filled by position: slim type 0, strengths 12 and 6, slimming on, skin 70 but off, whitening
    // 24 on, clarity 80 on.
    saved.beauty = {0, 12, 6, true, 70, false, 24, true, 80, true};
    saved.colour.HueValue = 3;
    saved.distance = {5, 10, 15};
    saved.face.EyesValue = 30;
    saved.face.UseEyes = true;
    saved.face.BoneValue = 20;
    // A value of 20 with the box off: setting the slider switches the row on, so the restore has
    // to switch it off again, which gives the enable, range, disable calls below.
    saved.face.UseBone = false;
    p.restoreSavedState(saved);

    // The order matters as well as the content. The distance shows it: the three values are set
    // one by one, so 20 and 30 still go out before 10 and 15 replace them.
    EXPECT_EQ(log, (QStringList {
                       // slim type 0 shows the first kind's value and resets the other stretch
                       "FaceModiyEffect(12,0)", "setStretchRate(0)", "FaceModiyEffect(12,0)", "FaceModiyEffect(12,0)",
                       "DermaModiyEffect(70)", "setDermaValue(0)",
                       "LightnessModiyEffect(24)", "LightnessModiyEffect(24)", "LightnessModiyEffect(24)",
                       "DistinctModiyEffect(80)", "SetSharpening(80)", "SetSharpening(80)",
                       "usage(3,0,12,70,24,80)",
                       // the colour values go out as the dialog's sliders send them, and are reported
                       "HueModiyEffect(3)", "ContrastChange(0)", "usage(6,0,0,0,0,0,3)",
                       "setCameraDistance(5,20,30)", "setCameraDistance(5,10,30)", "setCameraDistance(5,10,15)",
                       "setEyesEnable(1)", "setEyesRange(0.30)",
                       "setCheekboneEnable(1)", "setCheekboneRange(20)", "setCheekboneEnable(0)",
                   }));
    // The many control changes of a restore must not each save, or half-restored settings would
    // reach the file.
    EXPECT_EQ(writes, 1);
    const UsedEffectSettings written = readUsedEffects();
    EXPECT_EQ(written.beauty, saved.beauty);
    EXPECT_EQ(written.colour.HueValue, 3);
    EXPECT_EQ(written.distance, saved.distance);
    EXPECT_EQ(written.face, saved.face);
    EXPECT_EQ(p.form().cbThin->currentText(), "vantiroslim");
    EXPECT_EQ(p.form().FacehSlider->maximum(), 50);
}

TEST_F(EffectPageControls, ADragWritesTheSettingsOnce)
{
    VideoEffectWidget& p = make();
    p.restoreSavedState(startState());
    p.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p, 30000));
    // Brings the first tab to the front, so the slider is visible before the mouse events are
    // aimed at it.
    p.onCameraMenu(p.tabButton(0));
    OVSlider* slider = p.form().DermaSlider;
    log.clear();
    writes = 0;

    const QPoint start = slider->handleRect().center();
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    // Makes 17 moves, from 10 pixels right of the start to 150 left of it, each measured from the
    // start and not from the previous move.
    for (int dx = 10; dx >= -150; dx -= 10)
        QTest::mouseMove(slider, start + QPoint(dx, 0));
    EXPECT_EQ(writes, 0) << "nothing written while the handle is held";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(-150, 0));

    // The pipeline follows the drag as it goes; only the saving waits for the release.
    EXPECT_GT(log.count(), 5);
    EXPECT_EQ(writes, 1);
    // Compared with the slider's own value, since the value for a given pixel depends on how wide
    // the slider is.
    EXPECT_EQ(readUsedEffects().beauty.DermaValue, slider->value());
}
