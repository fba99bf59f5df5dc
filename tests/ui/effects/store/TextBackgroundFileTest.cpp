/*
 * Checks how the caption settings and the chosen background are stored as XML and read back. The
 * writer tests go through effects_config into a temporary configuration folder, compare the bytes
 * with a golden file and then read the file into a fresh record. The reader tests pass short
 * documents straight to the read functions. The two readers treat a repeated element differently:
 * the caption starts again from defaults, the background keeps what earlier elements set.
 */
#include "ui/effects/store/TextEffectFile.h"
#include "ui/effects/store/UsedBackgroundFile.h"
#include "ui/effects/store/effects_config.h"

#include "tests/ui/effects/store/StoreTestSupport.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// Starts from a default record, so a field the document lacks shows its default unless the reader
// changes it.
TextEffectSettings readText(const char* xml)
{
    TextEffectSettings s;
    TextEffectFile::read(QByteArray(xml), s);
    return s;
}

MatEffectSettings readMat(const char* xml)
{
    MatEffectSettings s;
    UsedBackgroundFile::read(QByteArray(xml), s);
    return s;
}

} // namespace

TEST(TextEffectFile, DefaultsAreTheCaptionOfAFirstStart)
{
    TempXdgEnv env;
    TextEffectSettings s;
    // The test has written no file, so the caller is left with the defaults.
    effects_config().readTextEffectXml(s);
    EXPECT_TRUE(s.content.isEmpty());
    EXPECT_EQ(s.fontname, QStringLiteral("楷体"));
    EXPECT_EQ(s.fontsize, 24);
    EXPECT_EQ(s.fontcolor, 0xFFFFFF);
    EXPECT_EQ(s.fontfill, 0);
    EXPECT_TRUE(s.UsedFillColor);
    EXPECT_EQ(s.changemodel, 1);
    EXPECT_EQ(s.position, 160);
    EXPECT_EQ(s.changeSpeed, 4);
    EXPECT_EQ(s.TestId, 1000);
    EXPECT_FALSE(s.used);
}

TEST(TextEffectFile, WriterMatchesGoldenFileAndReadsBack)
{
    TempXdgEnv env;
    const std::string dir = configSubdir(env, "LocalData");
    TextEffectSettings s;
    s.content = QStringLiteral("欢迎光临 <直播> & more");
    s.fontname = QStringLiteral("宋体");
    s.fontsize = 36;
    s.fontcolor = static_cast<std::int32_t>(0xFF123456); // the upper byte is dropped
    s.fontfill = 0x00FF00;
    s.changemodel = 2;
    s.position = 80;
    s.changeSpeed = 16;
    s.UsedFillColor = false;
    s.TestId = 7;
    s.used = true;
    effects_config store;
    store.writeTextEffectXml(s);
    EXPECT_EQ(fileMatchingGolden(dir + "/textEffect.xml", "textEffect.xml"), golden("textEffect.xml"));
    TextEffectSettings back;
    store.readTextEffectXml(back);
    // Only the low 24 bits survive: 0xFF123456 comes back as 0x123456.
    s.fontcolor = 0x123456;
    EXPECT_EQ(back, s);
}

TEST(TextEffectFile, ReaderCases)
{
    const TextEffectSettings defaults;
    EXPECT_FALSE(readText("<effects><text_effect><content>x</content></text_effect></effects>").used);
    EXPECT_EQ(readText("<other><text_effect><content>x</content></text_effect></other>"), defaults);
    // -1 has all bits set; kept to 24 bits it is 0xFFFFFF.
    EXPECT_EQ(readText("<effects><text_effect><fontcolor>-1</fontcolor></text_effect></effects>").fontcolor, 0xFFFFFF);
    const TextEffectSettings cased =
        readText("<effects><text_effect><Content>x</Content><fontsize>abc</fontsize><odd>1</odd></text_effect></effects>");
    // Element names are case sensitive, so Content is skipped like the unknown odd, while a
    // fontsize that is no number becomes 0 rather than the default 24.
    EXPECT_TRUE(cased.content.isEmpty());
    EXPECT_EQ(cased.fontsize, 0);
    // The second element decides every field but a missing `used`.
    const TextEffectSettings two = readText("<effects><text_effect><used>1</used><content>a</content><fontsize>9"
                                            "</fontsize></text_effect><text_effect><content>b</content></text_effect>"
                                            "</effects>");
    EXPECT_TRUE(two.used);
    EXPECT_EQ(two.content, "b");
    // The 9 of the first element is gone: fontsize is back at its default.
    EXPECT_EQ(two.fontsize, 24);
}

TEST(UsedBackgroundFile, WriterMatchesGoldenFileAndReadsBack)
{
    TempXdgEnv env;
    const std::string dir = configSubdir(env, "LocalData");
    MatEffectSettings s;
    s.name = QStringLiteral("海边");
    s.path = QStringLiteral("/数据/海边.jpg");
    s.similarityvalue = 40;
    // -1 here and 300 below must come back as they are, so neither is clamped on the way.
    s.blendvalue = -1;
    s.reduceflowvalue = 0;
    s.edgesmoothvalue = 300;
    s.matcolor = QColor(0, 255, 0, 128); // the alpha is not stored
    s.isMat = true;
    s.isCheckBlend = false;
    effects_config store;
    store.writeUsedBackgroundXml(s);
    EXPECT_EQ(fileMatchingGolden(dir + "/usedBackground.xml", "usedBackground.xml"), golden("usedBackground.xml"));
    MatEffectSettings back;
    store.readUsedBackgroundXml(back);
    // The colour is read back opaque, so 128 becomes 255 before the comparison.
    s.matcolor.setAlpha(255);
    EXPECT_EQ(back, s);
}

TEST(UsedBackgroundFile, ReaderCases)
{
    // mat_effect is accepted as the root itself, not only inside another element.
    MatEffectSettings keyOnly = readMat("<mat_effect><isMat>1</isMat></mat_effect>");
    MatEffectSettings expected;
    expected.isMat = true;
    EXPECT_EQ(keyOnly, expected);

    MatEffectSettings untouched;
    untouched.name = QStringLiteral("kept");
    // Without a mat_effect element the caller's name is kept.
    UsedBackgroundFile::read(QByteArray("<effects><isMat>1</isMat></effects>"), untouched);
    EXPECT_EQ(untouched.name, "kept");

    // A later element overwrites only what it holds.
    const MatEffectSettings two =
        readMat("<r><mat_effect><name>a</name><blendvalue>5</blendvalue></mat_effect>"
                "<mat_effect><name>b</name><IsMat>1</IsMat></mat_effect></r>");
    EXPECT_EQ(two.name, "b");
    EXPECT_EQ(two.blendvalue, 5);
    // IsMat is not isMat, so the flag stays false.
    EXPECT_FALSE(two.isMat);
}

TEST(UsedBackgroundFile, ElementReaderStartsAtTheCurrentToken)
{
    QXmlStreamReader reader(QByteArray("<x><mat_effect><path>p</path></mat_effect></x>"));
    // The three steps reach the document start, x and then mat_effect.
    reader.readNext();
    reader.readNext();
    reader.readNext(); // at <mat_effect>
    MatEffectSettings s;
    effects_config::readMatEffectElement(reader, s);
    EXPECT_EQ(s.path, "p");
}
