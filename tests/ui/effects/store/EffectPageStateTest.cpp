/*
 * Checks how EffectPageState turns what is set on the effects page into stored settings, once for
 * the effects in use and once for a saved graphics configuration. Both paths begin with the page
 * from pageWithEffects(), convert it, write it as XML through effects_config and compare what is
 * read back. The two differ in what they keep: the first lists all chips and ticked flips, the
 * second drops the pendants. A last test fixes the order of the colour values in the usage text.
 */
#include "ui/effects/store/EffectPageState.h"
#include "ui/effects/store/effects_config.h"

#include "tests/ui/effects/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// arg() replaces both places of %1, so "warm" gives /e/warm/warm.png. Fields not set here keep
// their defaults.
UsedFilterEntry applied(int type, const char* name)
{
    UsedFilterEntry e;
    e.EffectType = type;
    e.name = e.realname = QString::fromLatin1(name);
    e.path = QStringLiteral("/e/%1/%1.png").arg(e.name);
    e.EffectId = 7;
    return e;
}

// One filter (type 1), two pendants (type 7) and the three visual effects. The values within each
// group differ from each other, so two swapped fields would show up in a comparison.
EffectPageState::Page pageWithEffects()
{
    EffectPageState::Page page;
    UsedFilterEntry filter = applied(1, "warm");
    filter.HueValue = 1;
    filter.ContrastValue = 2;
    filter.SaturationValue = 3;
    filter.CyanValue = 4;
    filter.MagentaValue = 5;
    filter.YellowValue = 6;
    UsedFilterEntry pendant = applied(7, "hat");
    pendant.width = 120;
    pendant.height = 90;
    page.chips = {filter, pendant, applied(7, "glasses")};
    for (const char* v : {"mirror", "hor", "ver"}) {
        EffectCatalogueEntry e;
        e.name = QString::fromLatin1(v);
        e.path = QStringLiteral("/v/%1.png").arg(e.name);
        page.visualEffects.push_back(e);
    }
    // Each flag belongs to the visual effect at the same index, so this ticks "mirror" and "ver"
    // but not "hor".
    page.flips = {true, false, true};
    page.beauty.DermaValue = 12;
    page.colour = {1, 2, 3, 4, 5, 6, QString()};
    page.distance = {5, 6, 7};
    page.face.EyesValue = 9;
    page.face.UseEyes = true;
    return page;
}

std::vector<QString> pathsOf(const std::list<UsedFilterEntry>& entries)
{
    std::vector<QString> out;
    for (const auto& e : entries)
        out.push_back(e.path);
    return out;
}

} // namespace

TEST(EffectPageState, UsedEffectsListChipsThenTickedFlipsAndReadBack)
{
    TempXdgEnv env;
    configSubdir(env, "LocalData");
    EffectPageState::Page page = pageWithEffects();
    page.appliedConfig = QStringLiteral("/s/effect pictrue2.jpg");
    const UsedEffectSettings state = EffectPageState::currentEffectSettings(page);
    EXPECT_EQ(pathsOf(state.effects),
        (std::vector<QString> {QStringLiteral("/e/warm/warm.png"), QStringLiteral("/e/hat/hat.png"),
            QStringLiteral("/e/glasses/glasses.png"), QStringLiteral("/v/mirror.png"), QStringLiteral("/v/ver.png")}));
    // Flips follow the chips and are listed as effects of type 2.
    EXPECT_EQ(state.effects.back().EffectType, 2);
    EXPECT_EQ(state.colour.UsedConfig, page.appliedConfig);
    EXPECT_EQ(state.distance, page.distance);
    EXPECT_EQ(state.face, page.face);

    effects_config store;
    store.writeUsedEffectXml(state);
    UsedEffectSettings back;
    store.readUsedEffectXml(back);
    EXPECT_EQ(back.effects, state.effects);
    EXPECT_EQ(back.effects.front().ContrastValue, 2);
    // The second entry is the pendant "hat"; its width shows that pendant sizes survive the file.
    EXPECT_EQ((++back.effects.begin())->width, 120);
    EXPECT_EQ(back.colour, state.colour);
    EXPECT_EQ(back.beauty, page.beauty);

    // Without the catalogue's three visual effects no flip is listed, and
    // without a selected configuration UsedConfig stays empty.
    page.visualEffects.pop_back();
    page.appliedConfig.clear();
    const UsedEffectSettings plain = EffectPageState::currentEffectSettings(page);
    // Three is the number of chips alone: both flips are still ticked, but with only two visual
    // effects left none of them is listed.
    EXPECT_EQ(plain.effects.size(), 3u);
    EXPECT_TRUE(plain.colour.UsedConfig.isEmpty());
}

TEST(EffectPageState, AConfigurationKeepsTheFilterAndTheFlipsNotThePendants)
{
    TempXdgEnv env;
    configSubdir(env, "LocalData");
    EffectPageState::Camera camera;
    camera.deviceName = QStringLiteral("/dev/video0");
    camera.format = QStringLiteral("MJPG");
    camera.width = 1280;
    camera.height = 720;
    camera.properties[0] = {128, 2};
    EffectPageState::Page page = pageWithEffects();
    // Only the flag for "mirror" is set, so of the flips just /v/mirror.png may appear in the
    // list.
    page.flips = {true, false, false};
    page.appliedConfig = QStringLiteral("/s/old.jpg");
    const UsedEffectSettings config
        = EffectPageState::graphicsConfig(QStringLiteral("/s/effect pictrue5.jpg"), camera, page);
    EXPECT_EQ(pathsOf(config.effects),
        (std::vector<QString> {QStringLiteral("/e/warm/warm.png"), QStringLiteral("/v/mirror.png")}));
    // The flips are also kept as camera flags, apart from the list of effects.
    EXPECT_TRUE(config.camera.isUsedMirror);
    EXPECT_FALSE(config.camera.isUsedVer);
    // The page's selected configuration, /s/old.jpg, is not carried into the new one.
    EXPECT_TRUE(config.colour.UsedConfig.isEmpty());

    effects_config store;
    store.writeUsedGraphicsConfigXml({config});
    std::list<UsedEffectSettings> back;
    store.readUsedGraphicsConfigXml(back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.front().camera, config.camera);
    // The file keeps only the filter in its list. The mirror flip comes back through the camera
    // flags, which the comparison above covers.
    EXPECT_EQ(pathsOf(back.front().effects), std::vector<QString> {QStringLiteral("/e/warm/warm.png")});
    EXPECT_EQ(back.front().colour, config.colour); // contrast included
}

TEST(EffectPageState, ColourUsageTextListsCyanFirstAndHueLast)
{
    // Counted by position, the members come out as 3, 4, 5, 6, 2, 1. The text member at the end is
    // left out.
    EXPECT_EQ(EffectPageState::colourUsageText({1, 2, 3, 4, 5, -6, QStringLiteral("x")}), "3,4,5,-6,2,1");
}
