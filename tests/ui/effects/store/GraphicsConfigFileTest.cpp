/*
 * Checks the XML file of saved graphics configurations in both directions. Tests that write go
 * through effects_config into a temporary LocalData folder and read the file back, while tests of
 * odd or partial input hand XML text straight to GraphicsConfigFile::read() through readBytes().
 * The helpers filter() and config() build filled records whose fields can be compared as a whole.
 * Together the tests fix which fields are stored, which defaults replace absent ones, and that
 * values stay within their own configuration.
 */
#include "ui/effects/store/GraphicsConfigFile.h"
#include "ui/effects/store/effects_config.h"

#include "tests/ui/effects/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Only the name and the hue vary between filters. The rest is fixed, so a test can build the
// expected entry again with the same arguments and compare it whole.
UsedFilterEntry filter(const char* name, int hue)
{
    UsedFilterEntry e;
    e.EffectType = 1;
    e.name = QString::fromUtf8(name);
    e.realname = e.name;
    e.path = QStringLiteral("/e/filter/") + e.name + QStringLiteral(".png");
    e.HueValue = hue;
    e.ContrastValue = 2;
    e.SaturationValue = 3;
    e.CyanValue = 4;
    e.MagentaValue = 5;
    e.YellowValue = 6;
    e.EffectId = 65;
    e.transparentColor = 0x102030;
    return e;
}

UsedEffectSettings config(const char* picture, const char* filterName)
{
    UsedEffectSettings s;
    s.camera.EffectPath = QString::fromUtf8(picture);
    s.camera.DeviceName = QStringLiteral("/dev/video0 摄像头");
    s.camera.CaptureFormat = QStringLiteral("MJPG");
    s.camera.width = 1280;
    s.camera.height = 720;
    s.camera.isUsedMirror = true;
    s.camera.isUsedVer = true;
    // Gives negative, zero and positive values with alternating flags: index 0 holds -50 with
    // flags 2, index 5 holds 0 with flags 1.
    for (int i = 0; i < CameraConfigData::kPropertyCount; ++i)
        s.camera.properties[i] = {i * 10 - 50, i % 2 ? 1 : 2};
    // Without a filter name the list holds one default entry instead of being empty. The reader
    // also produces one such entry for a configuration without filters, so written and read lists
    // compare equal.
    if (filterName)
        s.effects = {filter(filterName, -7)};
    else
        s.effects = {UsedFilterEntry()};
    s.beauty = {0, 12, -3, false, 70, false, 20, true, 60, false};
    s.colour = {9, -8, 7, -6, 5, 0, QString()};
    return s;
}

// Parses the text directly, without a file. Broken XML is not reported here; the caller sees only
// the configurations that were collected.
std::list<UsedEffectSettings> readBytes(const std::string& xml)
{
    std::list<UsedEffectSettings> configs;
    GraphicsConfigFile::read(QByteArray::fromStdString(xml), configs);
    return configs;
}

} // namespace

TEST(GraphicsConfigFile, WriterMatchesGoldenFileAndReadsBackEqual)
{
    TempXdgEnv env;
    const std::string dir = configSubdir(env, "LocalData");
    // One configuration has a filter and one has none, and the first uses non-ASCII names, so the
    // encoding is covered too.
    const std::list<UsedEffectSettings> written = {config("/p/快照1.png", "怀旧"), config("/p/2.png", nullptr)};
    effects_config store;
    store.writeUsedGraphicsConfigXml(written);
    // The golden file pins the stored format itself. Reading back alone would not notice a change
    // made to the writer and the reader together.
    EXPECT_EQ(fileMatchingGolden(dir + "/usedGraphicsConfig.xml", "usedGraphicsConfig.xml"), golden("usedGraphicsConfig.xml"));

    std::list<UsedEffectSettings> back;
    store.readUsedGraphicsConfigXml(back);
    EXPECT_EQ(back, written);
}

TEST(GraphicsConfigFile, StoresOnlyFiltersAndTheSixColourValues)
{
    TempXdgEnv env;
    configSubdir(env, "LocalData");
    UsedEffectSettings s = config("/p/a.png", "f");
    UsedFilterEntry scene;
    scene.EffectType = 6;
    scene.name = QStringLiteral("scene");
    // The scene is put in front of the filter, so a reader or writer that simply kept the first
    // entry would fail the comparison below.
    s.effects.push_front(scene);
    s.colour.ContrastValue = 40;
    s.colour.UsedConfig = QStringLiteral("/p/a.png");
    s.distance.Distance = 9;
    effects_config store;
    store.writeUsedGraphicsConfigXml({s});
    std::list<UsedEffectSettings> back;
    store.readUsedGraphicsConfigXml(back);
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back.front().effects.size(), 1u);
    EXPECT_EQ(back.front().effects.front(), filter("f", -7));
    EXPECT_EQ(back.front().colour.ContrastValue, 40);
    // UsedConfig and the distance settings were set before writing but are not part of this file,
    // so both come back as defaults.
    EXPECT_TRUE(back.front().colour.UsedConfig.isEmpty());
    EXPECT_EQ(back.front().colour.HueValue, 9);
    EXPECT_EQ(back.front().distance, DistanceAdjustSettings());

    store.writeUsedGraphicsConfigXml({});
    // Writing an empty list replaces the earlier content. The list is cleared first so that only
    // what the next read adds can fail the check.
    back.clear();
    store.readUsedGraphicsConfigXml(back);
    EXPECT_TRUE(back.empty());
}

TEST(GraphicsConfigFile, CaptureSizeTextCases)
{
    // The size needs exactly one '*': "1280" and "1*2*3" give 0 for both numbers. With one '*' the
    // sides are converted separately, so "x*480" keeps its height.
    const std::pair<const char*, std::pair<int, int>> cases[] = {
        {"1280*720", {1280, 720}}, {"1280", {0, 0}}, {"1*2*3", {0, 0}}, {"x*480", {0, 480}}, {"", {0, 0}},
    };
    for (const auto& [text, size] : cases) {
        SCOPED_TRACE(text);
        const auto configs = readBytes(std::string("<GroupConfigs><Configs><CameraData><CaptureSize>") + text
                                       + "</CaptureSize></CameraData></Configs></GroupConfigs>");
        ASSERT_EQ(configs.size(), 1u);
        EXPECT_EQ(configs.front().camera.width, size.first);
        EXPECT_EQ(configs.front().camera.height, size.second);
    }
}

TEST(GraphicsConfigFile, EachConfigurationIsReadWhole)
{
    // Missing pieces take their defaults; a missing Gamma_Flags stays manual.
    auto configs = readBytes("<GroupConfigs><Configs><CameraData><Gamma_Value>5</Gamma_Value>"
                             "<Focus_Flags>1</Focus_Flags></CameraData><FilterData/></Configs></GroupConfigs>");
    ASSERT_EQ(configs.size(), 1u);
    // Gamma is property 5 and Focus is property 16. Gamma has a value but no flags and gets 2,
    // while the stored Focus flag of 1 is kept.
    EXPECT_EQ(configs.front().camera.properties[5].Value, 5);
    EXPECT_EQ(configs.front().camera.properties[5].Flags, 2);
    EXPECT_EQ(configs.front().camera.properties[16].Flags, 1);
    // An empty FilterData still yields one default entry, so the list is not empty even when no
    // filter was stored.
    ASSERT_EQ(configs.front().effects.size(), 1u);
    EXPECT_EQ(configs.front().effects.front(), UsedFilterEntry());
    EXPECT_EQ(configs.front().beauty, SmartBeautySettings());

    // Sections out of order stay within their configuration.
    configs = readBytes("<GroupConfigs>"
                        "<Configs><HighColorData><HueValue>3</HueValue></HighColorData>"
                        "<CameraData><DeviceName>a</DeviceName></CameraData></Configs>"
                        "<Configs><CameraData><DeviceName>b</DeviceName></CameraData>"
                        "<SmartBeautyData><DermaValue>1</DermaValue></SmartBeautyData></Configs>"
                        "</GroupConfigs>");
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs.front().camera.DeviceName, "a");
    EXPECT_EQ(configs.front().colour.HueValue, 3);
    // The beauty section belongs to the second configuration and must not reach the first; the hue
    // of 3 must likewise not carry over into the second.
    EXPECT_EQ(configs.front().beauty, SmartBeautySettings());
    EXPECT_EQ(configs.back().camera.DeviceName, "b");
    EXPECT_EQ(configs.back().beauty.DermaValue, 1);
    EXPECT_EQ(configs.back().colour.HueValue, 0);

    // Several filters in one FilterData keep their own values.
    configs = readBytes("<GroupConfigs><Configs><FilterData>"
                        "<EffectType>1</EffectType><name>a</name><HueValue>1</HueValue>"
                        "<EffectType>1</EffectType><name>b</name><CyanValue>2</CyanValue>"
                        "</FilterData></Configs></GroupConfigs>");
    // A new EffectType element begins the next filter. The hue of "a" and the cyan of "b" each
    // stay 0 in the other entry, so no value is passed along between them.
    ASSERT_EQ(configs.front().effects.size(), 2u);
    EXPECT_EQ(configs.front().effects.front().name, "a");
    EXPECT_EQ(configs.front().effects.front().HueValue, 1);
    EXPECT_EQ(configs.front().effects.front().CyanValue, 0);
    EXPECT_EQ(configs.front().effects.back().name, "b");
    EXPECT_EQ(configs.front().effects.back().HueValue, 0);
    EXPECT_EQ(configs.front().effects.back().CyanValue, 2);

    // Configs elements count only inside GroupConfigs; as the root element they yield nothing.
    EXPECT_TRUE(readBytes("<Configs><CameraData/></Configs>").empty());

    // A configuration cut short is kept with what it had.
    configs = readBytes("<GroupConfigs><Configs><CameraData><DeviceName>a</DeviceName></CameraData></Configs>"
                        "<Configs><CameraData><CaptureFormat>b</CaptureFormat><DeviceName>c</Devi");
    // The text breaks off inside a closing tag. The finished first configuration is untouched, and
    // the second keeps the CaptureFormat that was complete by then. It also has its one default
    // filter entry, although no FilterData was reached.
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs.front().camera.DeviceName, "a");
    EXPECT_EQ(configs.back().camera.CaptureFormat, "b");
    EXPECT_EQ(configs.back().effects.size(), 1u);
}

TEST(GraphicsConfigFile, TwoFiltersWrittenReadBackAsTwo)
{
    TempXdgEnv env;
    configSubdir(env, "LocalData");
    UsedEffectSettings s = config("/p/a.png", "一");
    // The filters differ in name and hue (-7 and 33), and whole lists are compared, so lost values
    // and a changed order both fail.
    s.effects.push_back(filter("二", 33));
    effects_config store;
    store.writeUsedGraphicsConfigXml({s});
    std::list<UsedEffectSettings> back;
    store.readUsedGraphicsConfigXml(back);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.front().effects, s.effects);
}

TEST(GraphicsConfigFile, ContrastIsOptionalForOlderFiles)
{
    // A file written before contrast was stored reads with contrast 0; one
    // that stores it gives it back.
    const std::pair<const char*, int> cases[] = {
        {"<HueValue>3</HueValue><YellowValue>4</YellowValue>", 0},
        {"<HueValue>3</HueValue><YellowValue>4</YellowValue><ContrastValue>-12</ContrastValue>", -12},
    };
    for (const auto& [colour, contrast] : cases) {
        SCOPED_TRACE(colour);
        const auto configs = readBytes(std::string("<GroupConfigs><Configs><HighColorData>") + colour
                                       + "</HighColorData></Configs></GroupConfigs>");
        ASSERT_EQ(configs.size(), 1u);
        // Hue and yellow are checked in both cases, to show that the contrast element does not
        // disturb the values around it.
        EXPECT_EQ(configs.front().colour.HueValue, 3);
        EXPECT_EQ(configs.front().colour.YellowValue, 4);
        EXPECT_EQ(configs.front().colour.ContrastValue, contrast);
    }
}
