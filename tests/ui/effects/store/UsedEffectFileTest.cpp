/*
 * Checks how the effects in use, with the beauty, colour, distance, face and caption sections, are
 * written to XML and read back. Records built by entry and sample are written through
 * effects_config, compared with golden files and read again, while short documents go straight to
 * UsedEffectFile::read to pin down its order rules. Later tests carry awkward text through the
 * other stored files and check that oversized documents are refused. Writing needs LocalData to
 * exist, so tests call configSubdir first unless the missing folder is the point.
 */
#include "ui/effects/store/UsedEffectFile.h"
#include "ui/effects/store/effects_config.h"

#include "tests/support/LogCapture.h"
#include "tests/support/XmlPastBounds.h"
#include "tests/ui/effects/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Fills only what the entries share; the rest keeps its defaults. realname differs from name, so a
// mix-up of the two would show in a comparison.
UsedFilterEntry entry(int type, const char* name, const char* path)
{
    UsedFilterEntry e;
    e.EffectType = type;
    e.name = QString::fromUtf8(name);
    e.realname = QString::fromUtf8(name) + QStringLiteral("·全");
    e.path = QString::fromUtf8(path);
    return e;
}

// One entry for each of the types 7, 1 and 6, with fields that matter to its type: a size, colour
// values, showtype. Signs and values vary, so that swapped or dropped fields show up. A change to
// a stored value here calls for a new golden file.
UsedEffectSettings sample()
{
    UsedEffectSettings s;
    UsedFilterEntry sticker = entry(7, "小猫", "/e/pendant/cat.png");
    sticker.width = 120;
    sticker.height = 80;
    sticker.EffectChecked = false;
    sticker.transparentColor = 0x00FF00;
    UsedFilterEntry filter = entry(1, "怀旧 <&>", "/e/filter/old.png");
    filter.HueValue = -5;
    filter.SaturationValue = 6;
    filter.CyanValue = 7;
    filter.MagentaValue = -8;
    filter.YellowValue = 9;
    filter.ContrastValue = 10;
    filter.EffectId = 65;
    UsedFilterEntry scene = entry(6, "花", "/e/scene/flower/flower.png");
    scene.showtype = 0;
    s.effects = {sticker, filter, scene};
    // These lists are positional: reordering fields in the structs would shift the values without
    // a compile error where the types convert.
    s.beauty = {0, 33, -12, false, 40, false, 11, false, 70, false};
    s.colour = {1, -2, 3, -4, 5, -6, QStringLiteral("/配置/1.png")};
    s.distance = {5, 21, 29};
    s.face = {1, 2, 3, 4, true, false, true, false};
    return s;
}

} // namespace

TEST(UsedEffectFile, WriterMatchesGoldenFileAndReadsBackEqual)
{
    TempXdgEnv env;
    const std::string dir = configSubdir(env, "LocalData");
    effects_config store;
    const UsedEffectSettings written = sample();
    store.writeUsedEffectXml(written);
    EXPECT_EQ(fileMatchingGolden(dir + "/usedEffect.xml", "usedEffect.xml"), golden("usedEffect.xml"));

    UsedEffectSettings back;
    // Preset with values a fresh record would not have, to tell sections the reader resets from
    // those it leaves alone: text goes back to defaults, background and camera stay.
    back.background.name = QStringLiteral("kept");
    back.camera.DeviceName = QStringLiteral("kept too");
    back.text.used = true;
    store.readUsedEffectXml(back);
    EXPECT_EQ(back.effects, written.effects);
    EXPECT_EQ(back.beauty, written.beauty);
    EXPECT_EQ(back.colour, written.colour);
    EXPECT_EQ(back.distance, written.distance);
    EXPECT_EQ(back.face, written.face);
    EXPECT_EQ(back.text, TextEffectSettings()); // never written: defaults, caption off
    EXPECT_EQ(back.background.name, "kept");
    EXPECT_EQ(back.camera.DeviceName, "kept too");
}

TEST(UsedEffectFile, KindDecidesWhatAnEntryWrites)
{
    TempXdgEnv env;
    const std::string dir = configSubdir(env, "LocalData");
    UsedEffectSettings s;
    // Type 7 stores a size, type 1 stores colour values and type 8 stores neither, so the counts
    // below rest on one entry of each.
    s.effects = {entry(7, "s", "s.png"), entry(1, "f", "f.png"), entry(8, "l", "l.png")};
    s.effects.front().width = 120;
    s.effects.front().height = 80;
    effects_config().writeUsedEffectXml(s);
    const std::string text = readWholeFile(dir + "/usedEffect.xml");
    EXPECT_EQ(text.find("<size>120,80</size>") != std::string::npos, true);
    // One size (the sticker's) and one HueValue in the filter plus one in video_setting_effect.
    auto count = [&](const std::string& needle) {
        size_t n = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<size>"), 1u);
    EXPECT_EQ(count("<HueValue>"), 2u);

    s.effects.clear();
    effects_config().writeUsedEffectXml(s);
    UsedEffectSettings back;
    // An old entry must vanish: a file without effects empties the list instead of leaving it.
    back.effects = {entry(6, "old", "")};
    effects_config().readUsedEffectXml(back);
    EXPECT_TRUE(back.effects.empty());
}

// The reader looks for effect, smart_beauty, video_setting_effect, distance_adjust, face_adjust
// and text_effect in that order and does not go back. Having no effect element costs nothing, but
// a search for a missing smart_beauty or video_setting_effect runs to the end, so the sections
// sought after it are not found either and keep their defaults.
TEST(UsedEffectFile, SectionsAreFoundForwardOnlyInWritingOrder)
{
    const SmartBeautySettings defaultBeauty;
    const video_setting_effect defaultColour;
    const DistanceAdjustSettings defaultDistance;
    const FaceAdjustSettings defaultFace;
    struct Case {
        const char* what;
        const char* xml;
        std::function<void(const UsedEffectSettings&)> check;
    };
    const Case cases[] = {
        {"effect without EffectType is a scene", "<effects><effect><name>x</name></effect><smart_beauty/></effects>",
         [](const UsedEffectSettings& s) {
             // ASSERT_EQ leaves only this lambda; it keeps front() from being called on an empty
             // list.
             ASSERT_EQ(s.effects.size(), 1u);
             EXPECT_EQ(s.effects.front().EffectType, 6);
             EXPECT_EQ(s.effects.front().showtype, 1);
             EXPECT_EQ(s.effects.front().EffectId, -1);
             EXPECT_TRUE(s.effects.front().EffectChecked);
         }},
        {"size and filter values before EffectType are ignored",
         "<effects><effect><size>3,4</size><EffectType>7</EffectType></effect>"
         "<effect><HueValue>9</HueValue><EffectType>1</EffectType><CyanValue>2</CyanValue></effect></effects>",
         [](const UsedEffectSettings& s) {
             ASSERT_EQ(s.effects.size(), 2u);
             // The entry has no type yet when size arrives, so 3,4 is dropped. In the second entry
             // HueValue 9 comes before the type and is dropped too, while CyanValue 2 after it
             // counts.
             EXPECT_EQ(s.effects.front().width, 0);
             EXPECT_EQ(s.effects.back().HueValue, 0);
             EXPECT_EQ(s.effects.back().CyanValue, 2);
         }},
        {"size with one part", "<effects><effect><EffectType>7</EffectType><size>5</size></effect></effects>",
         [](const UsedEffectSettings& s) {
             // Width comes first: 5 with no comma gives 5 by 0.
             EXPECT_EQ(s.effects.front().width, 5);
             EXPECT_EQ(s.effects.front().height, 0);
         }},
        {"colour before beauty",
         "<effects><effect><EffectType>8</EffectType></effect>"
         "<video_setting_effect><HueValue>5</HueValue></video_setting_effect>"
         "<smart_beauty><DermaValue>3</DermaValue></smart_beauty>"
         "<distance_adjust><Distance>4</Distance></distance_adjust>"
         "<face_adjust><EyesValue>2</EyesValue></face_adjust></effects>",
         [&](const UsedEffectSettings& s) {
             EXPECT_EQ(s.effects.size(), 1u);
             // The search for smart_beauty has already passed video_setting_effect; looking for
             // that one next runs to the end, and distance and face are lost with it.
             EXPECT_EQ(s.beauty.DermaValue, 3);
             EXPECT_EQ(s.colour, defaultColour);
             EXPECT_EQ(s.distance, defaultDistance);
             EXPECT_EQ(s.face, defaultFace);
         }},
        {"no beauty section",
         "<effects><effect><EffectType>8</EffectType></effect>"
         "<video_setting_effect><HueValue>5</HueValue></video_setting_effect>"
         "<distance_adjust><Distance>4</Distance></distance_adjust></effects>",
         [&](const UsedEffectSettings& s) {
             EXPECT_EQ(s.effects.size(), 1u);
             EXPECT_EQ(s.beauty, defaultBeauty);
             EXPECT_EQ(s.colour, defaultColour);
             EXPECT_EQ(s.distance, defaultDistance);
         }},
        {"effect after beauty is not read",
         "<effects><smart_beauty/><effect><EffectType>8</EffectType></effect></effects>",
         [](const UsedEffectSettings& s) { EXPECT_TRUE(s.effects.empty()); }},
        {"only the root",
         "<effects/>",
         [&](const UsedEffectSettings& s) {
             // The preset entry is gone: a root alone is enough to clear the list.
             EXPECT_TRUE(s.effects.empty());
             EXPECT_EQ(s.beauty, defaultBeauty);
             EXPECT_EQ(s.distance.XPos, 20);
             EXPECT_EQ(s.distance.YPos, 30);
             EXPECT_EQ(s.text, TextEffectSettings());
         }},
        {"text after face is read",
         "<effects><smart_beauty/><video_setting_effect/><distance_adjust/><face_adjust>"
         "<UseChin>1</UseChin></face_adjust><text_effect><used>1</used><content>字幕</content></text_effect>"
         "</effects>",
         [](const UsedEffectSettings& s) {
             EXPECT_TRUE(s.face.UseChin);
             EXPECT_TRUE(s.text.used);
             EXPECT_EQ(s.text.content, QStringLiteral("字幕"));
         }},
        {"no root leaves the record",
         "<other><effect><EffectType>8</EffectType></effect></other>",
         [](const UsedEffectSettings& s) {
             // Without an effects root the reader does not clear the list.
             ASSERT_EQ(s.effects.size(), 1u);
             EXPECT_EQ(s.effects.front().name, "preset");
         }},
        {"broken document keeps the sections before the break",
         "<effects><effect><EffectType>8</EffectType></effect><smart_beauty><DermaValue>3</DermaValue>"
         "</smart_beauty><video_setting_effect><HueValue>7</Hue",
         [&](const UsedEffectSettings& s) {
             // The cut falls inside video_setting_effect, so the colour is not checked; the
             // distance behind it stays at its defaults.
             EXPECT_EQ(s.effects.size(), 1u);
             EXPECT_EQ(s.beauty.DermaValue, 3);
             EXPECT_EQ(s.distance, defaultDistance);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsedEffectSettings s;
        // A preset entry in every run separates a cleared list from one the reader did not touch.
        s.effects = {entry(6, "preset", "")};
        UsedEffectFile::read(QByteArray(c.xml), s);
        c.check(s);
    }
}

TEST(UsedEffectFile, MissingOrUnwritableFileChangesNothing)
{
    TempXdgEnv env;
    effects_config store;
    UsedEffectSettings s = sample();
    store.readUsedEffectXml(s); // no file
    // A missing file must not even clear the effects, unlike a file with an empty root.
    EXPECT_EQ(s, sample());
    // No LocalData folder: nothing is written, and the writer does not create it.
    store.writeUsedEffectXml(s);
    EXPECT_FALSE(std::filesystem::exists(env.vantiroConfigDir() + "/LocalData"));

    EXPECT_FALSE(UsedEffectFile::write(QString::fromStdString(env.vantiroConfigDir() + "/LocalData/usedEffect.xml"), s));

    // A longer old file is replaced whole; a target that cannot be replaced
    // is reported and left as it was.
    const std::string dir = configSubdir(env, "LocalData");
    writeWholeFile(dir + "/usedEffect.xml", std::string(8192, 'x'));
    EXPECT_TRUE(UsedEffectFile::write(QString::fromStdString(dir + "/usedEffect.xml"), s));
    EXPECT_EQ(fileMatchingGolden(dir + "/usedEffect.xml", "usedEffect.xml"), golden("usedEffect.xml"));
    // A directory with something in it cannot give way to a file, whatever rights the test runs
    // with.
    std::filesystem::create_directories(dir + "/blocked.xml/inside");
    EXPECT_FALSE(UsedEffectFile::write(QString::fromStdString(dir + "/blocked.xml"), s));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/blocked.xml/inside"));
}

// A name or a file name may hold any character (a pasted caption, a file
// named by another program); the files stay writable whatever it is, and
// every text, every stored path above all, reads back exactly as it was
// stored: an own effect whose file name holds a control character still
// finds its file after a restart.
TEST(EffectFiles, AnyTextAndEveryStoredPathReadsBackAsStored)
{
    // XML readers turn a bare carriage return or a CR LF pair into a line feed, and XML 1.0 allows
    // neither most control characters nor lone surrogates nor U+FFFE, so plain escaping is not
    // enough for these. The percent sequences must come back as typed, not decoded. The last
    // literal is split because the letters e and f after \x01 would otherwise join the hex escape.
    const QString cases[] = {
        QStringLiteral("a\rb\r\n"),
        QStringLiteral("\tx\ny"),
        QStringLiteral("\x01s\x1f\vt\f\x1b[0m"),
        QStringLiteral("<&>\"猫 100%25 %u0041 %") + QString::fromUcs4(U"\U0001F600"),
        QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") + QChar(0xDC00) + QChar(0xFFFE),
        QStringLiteral("\x02"),
        QStringLiteral("own\x01"
                       "effect\x7f.png"),
    };
    for (const QString& stored : cases) {
        SCOPED_TRACE(stored.toStdString());
        // A fresh configuration folder for each text, so nothing read back can stem from the
        // previous one.
        TempXdgEnv env;
        configSubdir(env, "LocalData");
        const std::string localFolder = configSubdir(env, "VideoEffect/EffectLocal");
        effects_config store;

        UsedEffectSettings used;
        used.effects = {entry(6, "x", "/e/x.png")};
        used.effects.front().name = stored;
        used.effects.front().path = QStringLiteral("/e/") + stored;
        used.colour.UsedConfig = stored;
        store.writeUsedEffectXml(used);
        UsedEffectSettings usedBack;
        store.readUsedEffectXml(usedBack);
        ASSERT_EQ(usedBack.effects.size(), 1u);
        EXPECT_EQ(usedBack.effects.front().name, stored);
        EXPECT_EQ(usedBack.effects.front().path, QStringLiteral("/e/") + stored);
        EXPECT_EQ(usedBack.colour.UsedConfig, stored);

        // An own sticker and an own background, by the file's name.
        EffectCatalogue local;
        EffectCatalogueEntry own;
        own.name = stored;
        own.path = stored;
        // The key decides the subfolder on reading: 7 comes back below pendant, and 4 further down
        // below mat.
        local[7].push_back(own);
        store.writeLocalEffectXml(local);
        EffectCatalogue localBack;
        store.readLocalEffectXml(localBack);
        ASSERT_EQ(localBack[7].size(), 1u);
        EXPECT_EQ(localBack[7].front().name, stored);
        // Only the file name went in; the reader returns it joined to the local folder, so the
        // path differs from the stored text by that prefix.
        EXPECT_EQ(
            localBack[7].front().path, QString::fromStdString(localFolder) + QStringLiteral("/pendant/") + stored);
        EffectCatalogue mats;
        mats[4].push_back(own);
        store.writeMattingEffectXml(mats);
        EffectCatalogue matsBack;
        store.readMattingEffectXml(matsBack);
        ASSERT_EQ(matsBack[4].size(), 1u);
        EXPECT_EQ(matsBack[4].front().path, QString::fromStdString(localFolder) + QStringLiteral("/mat/") + stored);
        MatEffectSettings background;
        background.name = stored;
        background.path = QStringLiteral("/b/") + stored;
        store.writeUsedBackgroundXml(background);
        MatEffectSettings backgroundBack;
        store.readUsedBackgroundXml(backgroundBack);
        EXPECT_EQ(backgroundBack.name, stored);
        EXPECT_EQ(backgroundBack.path, QStringLiteral("/b/") + stored);

        TextEffectSettings text;
        text.content = stored;
        store.writeTextEffectXml(text);
        TextEffectSettings textBack;
        store.readTextEffectXml(textBack);
        EXPECT_EQ(textBack.content, stored);

        UsedEffectSettings config;
        config.camera.EffectPath = QStringLiteral("/p/1.jpg");
        config.camera.DeviceName = stored;
        store.writeUsedGraphicsConfigXml({config});
        std::list<UsedEffectSettings> configsBack;
        store.readUsedGraphicsConfigXml(configsBack);
        ASSERT_EQ(configsBack.size(), 1u);
        EXPECT_EQ(configsBack.front().camera.DeviceName, stored);
    }
}

// The four files of the effect page are held to the bounds of the program's
// XML files before they are parsed: each past them (its golden file with
// 300,000 attributes on its root) is left unread, at once; what the caller
// holds stays and the log says why.
TEST(EffectFiles, AFilePastTheBoundsIsLeftUnreadAtOnce)
{
    TempXdgEnv env;
    LogCapture log;
    const std::string dir = configSubdir(env, "LocalData");
    effects_config store;
    const auto pastBounds = [&](const char* name) {
        std::string bytes = golden(name);
        // The search starts behind the XML declaration, so it finds the bracket that closes the
        // root's start tag, and the attributes go in just before it.
        const std::size_t root = bytes.find('>', bytes.find("?>") + 2);
        bytes.insert(root, xml_past_bounds::manyAttributes());
        writeWholeFile(dir + "/" + name, bytes);
        // Drops earlier messages, so each log check can be met only by the read that follows.
        log.clear();
    };
    const std::string refused = " is refused (an element with more than 64 attributes";

    pastBounds("usedEffect.xml");
    // A filled record, so that a reader that resets before refusing would be noticed.
    UsedEffectSettings used = sample();
    store.readUsedEffectXml(used);
    EXPECT_EQ(used, sample());
    EXPECT_TRUE(log.contains("usedEffect.xml" + refused));

    pastBounds("textEffect.xml");
    // The golden caption is not the default one, so a record still at its defaults shows that
    // nothing was read.
    TextEffectSettings text;
    store.readTextEffectXml(text);
    EXPECT_EQ(text, TextEffectSettings());
    EXPECT_TRUE(log.contains("textEffect.xml" + refused));

    pastBounds("usedBackground.xml");
    MatEffectSettings background;
    store.readUsedBackgroundXml(background);
    EXPECT_EQ(background, MatEffectSettings());
    EXPECT_TRUE(log.contains("usedBackground.xml" + refused));

    pastBounds("usedGraphicsConfig.xml");
    std::list<UsedEffectSettings> configs;
    store.readUsedGraphicsConfigXml(configs);
    EXPECT_TRUE(configs.empty());
    EXPECT_TRUE(log.contains("usedGraphicsConfig.xml" + refused));
}
