/*
 * Checks how catalogue XML turns into a map from effect kind to entries and how it is written
 * back. Small builders put the documents together. Some tests pass the bytes straight to
 * EffectCatalogueFile::read with a scope and a folder; others go through effects_config, which
 * finds its files below a temporary configuration folder. Reading adds to the map it is given, so
 * several tests put an entry in first and check that it survives.
 */
#include "ui/effects/store/EffectCatalogueFile.h"
#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/EffectType.h"
#include "ui/effects/store/effects_config.h"

#include "tests/support/LogCapture.h"
#include "tests/ui/effects/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Only the start of the expected paths. The tests that use it compare strings and create nothing
// there.
const QString kFolder = QStringLiteral("/d/vantiro/config/VideoEffect");

// Wraps the groups in the root element and encodes the whole as UTF-8, which the non-ASCII names
// and paths need.
QByteArray groupFile(const QString& groups)
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroupEffects>") + groups
            + QStringLiteral("</GroupEffects>"))
        .toUtf8();
}

// Both placeholders are filled by one arg call, so a percent sign in a value is not taken for a
// placeholder. Nothing is escaped: the values must not contain XML markup characters.
QString oneEntry(const QString& videoType, const QString& pathText)
{
    return QStringLiteral("<effects videoType=\"%1\"><Effect><name>n</name><path>%2</path></Effect></effects>")
        .arg(videoType, pathText);
}

// Starts from an empty map, so whatever comes back was read from these bytes.
EffectCatalogue readSystem(const QByteArray& bytes)
{
    EffectCatalogue catalogue;
    EffectCatalogueFile::read(bytes, EffectCatalogueFile::Scope::System, kFolder, catalogue);
    return catalogue;
}

EffectCatalogue readLocal(const QByteArray& bytes)
{
    EffectCatalogue catalogue;
    EffectCatalogueFile::read(bytes, EffectCatalogueFile::Scope::Local, kFolder, catalogue);
    return catalogue;
}

} // namespace

TEST(EffectCatalogueFile, PathsFollowTheGroupFolderAndScope)
{
    struct Case {
        EffectCatalogueFile::Scope scope;
        const char* videoType;
        const char* text;
        int key;
        const char* path;
    };
    using S = EffectCatalogueFile::Scope;
    // System paths get a folder named after the file up to its last dot: a.b.png lies in a.b, and
    // abc without a dot in abc. The groups mat and visualeffect have no such folder. Local paths
    // do not have it either. A videoType the scope does not know is filed under key 6 but keeps
    // its own name in the path; locally this also applies to weird and filter.
    const Case cases[] = {
        {S::System, "scene", "flower.png", 6, "/EffectSystem/scene/flower/flower.png"},
        {S::System, "mat", "beach.jpg", 4, "/EffectSystem/mat/beach.jpg"},
        {S::System, "visualeffect", "flip.png", 2, "/EffectSystem/visualeffect/flip.png"},
        {S::System, "weird", "a.b.png", 5, "/EffectSystem/weird/a.b/a.b.png"},
        {S::System, "filter", "old.png", 1, "/EffectSystem/filter/old/old.png"},
        {S::System, "scene", "abc", 6, "/EffectSystem/scene/abc/abc"},
        {S::System, "unknown", "x.png", 6, "/EffectSystem/unknown/x/x.png"},
        {S::Local, "pendant", "cat.png", 7, "/EffectLocal/pendant/cat.png"},
        {S::Local, "light", "猫.png", 8, "/EffectLocal/light/猫.png"},
        {S::Local, "weird", "w.png", 6, "/EffectLocal/weird/w.png"},
        {S::Local, "filter", "f.png", 6, "/EffectLocal/filter/f.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.videoType) + " " + c.text);
        EffectCatalogue catalogue;
        EffectCatalogueFile::read(groupFile(oneEntry(QString::fromUtf8(c.videoType), QString::fromUtf8(c.text))),
                                  c.scope, kFolder, catalogue);
        // Fatal checks, because the lines after them dereference begin() and front(), which is
        // undefined on an empty container.
        ASSERT_EQ(catalogue.size(), 1u);
        ASSERT_EQ(catalogue.begin()->first, c.key);
        ASSERT_EQ(catalogue.begin()->second.size(), 1u);
        EXPECT_EQ(catalogue.begin()->second.front().path, kFolder + QString::fromUtf8(c.path));
    }
}

TEST(EffectCatalogueFile, NamesThatLeaveTheirFolderAreRefused)
{
    // Each case: the videoType and the path text; none may reach the map.
    const std::pair<const char*, const char*> cases[] = {
        {"scene", "../../../../etc/passwd"}, {"mat", "../evil.jpg"}, {"mat", "/etc/passwd"},
        {"mat", "sub/x.jpg"},                {"mat", "sub\\x.jpg"},  {"mat", ".."},
        {"scene", "...png"},                 {"..", "x.jpg"},        {"a/b", "x.jpg"},
        {"\\abs", "x.jpg"},
    };
    // Group names are tested as well as file names, since both become part of the path. The text
    // ...png has no separator, but cut at its last dot it would give the folder name .. and so
    // climb one level.
    for (const auto& [videoType, text] : cases) {
        SCOPED_TRACE(std::string(videoType) + " " + text);
        const EffectCatalogue catalogue = readSystem(groupFile(oneEntry(videoType, text)));
        // An empty list for the kind is acceptable; a kept entry is not, whatever its path looks
        // like.
        for (const auto& [key, entries] : catalogue) {
            for (const EffectCatalogueEntry& entry : entries)
                ADD_FAILURE() << "kept " << entry.path.toStdString();
        }
    }
}

TEST(EffectCatalogueFile, FirstGroupOfAKindWins)
{
    // Two groups of one kind are not merged: the second is dropped whole, so b.png must not
    // appear.
    const EffectCatalogue sys = readSystem(groupFile(oneEntry("scene", "a.png") + oneEntry("scene", "b.png")));
    ASSERT_EQ(sys.at(6).size(), 1u);
    EXPECT_TRUE(sys.at(6).front().path.endsWith("/a.png"));

    // Locally "weird" reads as a scene group, so the real scene group after it is dropped.
    const EffectCatalogue local = readLocal(groupFile(oneEntry("weird", "w.png") + oneEntry("scene", "s.png")));
    // One kind only: both groups map to key 6 in the local scope, and the first in the document
    // takes it.
    ASSERT_EQ(local.size(), 1u);
    EXPECT_TRUE(local.at(6).front().path.endsWith("/weird/w.png"));

    // A reader adds to what the map holds and keeps an existing kind's list.
    EffectCatalogue given;
    // The entry has an empty path, which marks it as the given one; an entry read from the scene
    // group would have a path.
    given[6].push_back(EffectCatalogueEntry());
    EffectCatalogueFile::read(groupFile(oneEntry("scene", "a.png") + oneEntry("mat", "m.jpg")),
                              EffectCatalogueFile::Scope::System, kFolder, given);
    EXPECT_TRUE(given.at(6).front().path.isEmpty());
    // Only the kind already present is skipped. The mat group of the same document is still added.
    EXPECT_EQ(given.at(4).size(), 1u);
}

TEST(EffectCatalogueFile, EntryMembersAndDefaults)
{
    // The first entry sets every member the test checks, plus an unknown element that must be
    // skipped. The second has little more than a name, so its members show the defaults.
    const EffectCatalogue catalogue = readSystem(groupFile(QStringLiteral(
        "<effects videoType=\"weird\"><Effect><name>怪</name><englishname>Odd</englishname><path>o.png</path>"
        "<size>64,48</size><ShowType>0</ShowType><ColorTransparent>65280</ColorTransparent><in_load>1</in_load>"
        "<EffectId>65</EffectId><HueValue>-3</HueValue><ContrastValue>4</ContrastValue>"
        "<SaturationValue>5</SaturationValue><CyanValue>6</CyanValue><MagentaValue>7</MagentaValue>"
        "<YellowValue>8</YellowValue><sceneId>12</sceneId><VantiroData>1,,2.5,x</VantiroData><Version>3</Version>"
        "<Unknown>9</Unknown></Effect><Effect><name>bare</name><size>7</size><VantiroData></VantiroData></Effect>"
        "</effects>")));
    const auto& entries = catalogue.at(5);
    ASSERT_EQ(entries.size(), 2u);
    const EffectCatalogueEntry& full = entries.front();
    EXPECT_EQ(full.name, QStringLiteral("怪"));
    EXPECT_EQ(full.englishname, "Odd");
    EXPECT_EQ(full.width, 64);
    EXPECT_EQ(full.height, 48);
    EXPECT_EQ(full.ShowType, 0);
    // 65280 is 255 * 256, so the number carries 255 in its green byte and nothing in red or blue.
    // It has no alpha part, yet the colour must come out opaque.
    EXPECT_EQ(full.ColorTransparent, QColor(0, 255, 0, 255));
    EXPECT_TRUE(full.in_load);
    EXPECT_EQ(full.EffectId, 65);
    EXPECT_EQ(full.HueValue, -3);
    EXPECT_EQ(full.ContrastValue, 4);
    EXPECT_EQ(full.SaturationValue, 5);
    EXPECT_EQ(full.CyanValue, 6);
    EXPECT_EQ(full.MagentaValue, 7);
    EXPECT_EQ(full.YellowValue, 8);
    EXPECT_EQ(full.sceneId, 12);
    // The empty part between the two commas is kept, so the later values stay at their positions.
    EXPECT_EQ(full.VantiroData, QStringList({"1", "", "2.5", "x"}));
    EXPECT_EQ(full.Version, 3);

    const EffectCatalogueEntry& bare = entries.back();
    // ShowType and EffectId default to 1 and -1 rather than 0, so an absent element can be told
    // from a stored 0.
    EXPECT_EQ(bare.ShowType, 1);
    EXPECT_EQ(bare.EffectId, -1);
    EXPECT_EQ(bare.ColorTransparent, QColor(Qt::black));
    EXPECT_EQ(bare.width, 7); // the missing height does not read past the parts present
    EXPECT_EQ(bare.height, 0);
    // An element that is present but empty gives a list with one empty string, not an empty list.
    EXPECT_EQ(bare.VantiroData, QStringList({""}));
    EXPECT_TRUE(bare.path.isEmpty());
}

TEST(EffectCatalogueFile, MalformedDocumentKeepsWhatWasRead)
{
    // The document breaks off inside a closing tag. Entries finished before that point are kept,
    // and so is the unfinished one.
    const EffectCatalogue catalogue = readSystem(QByteArray(
        "<GroupEffects><effects videoType=\"mat\"><Effect><name>a</name><path>a.jpg</path></Effect>"
        "<Effect><name>half</name><path>b.jpg</path><EffectId>4</Eff"));
    ASSERT_EQ(catalogue.at(4).size(), 2u);
    EXPECT_EQ(catalogue.at(4).back().name, "half");
    // The unfinished entry's path must still be expanded with its group folder; a bare b.jpg would
    // not end with this text.
    EXPECT_TRUE(catalogue.at(4).back().path.endsWith("/mat/b.jpg"));
}

TEST(EffectCatalogueFile, WritersMatchGoldenFilesAndReadBack)
{
    TempXdgEnv env;
    const std::string local = configSubdir(env, "VideoEffect/EffectLocal");
    EffectCatalogue written;
    EffectCatalogueEntry cat;
    // The name holds markup characters, so it comes back unchanged only if the writer escapes
    // them.
    cat.name = QStringLiteral("小猫 <&>");
    cat.path = QStringLiteral("cat.png");
    cat.EffectId = 77; // not stored by the local writers
    EffectCatalogueEntry sun;
    sun.name = QStringLiteral("太阳");
    sun.path = QStringLiteral("sun.png");
    written[7] = {cat};
    written[8] = {sun};
    // A kind with an empty list still gets a group in the file, which matters when the file is
    // read back below.
    written[6] = {};
    written[3] = {sun};
    effects_config store;
    store.writeLocalEffectXml(written);
    // The written file is compared as a whole with a stored one, so order, indentation and line
    // ends count too.
    EXPECT_EQ(fileMatchingGolden(local + "/localEffect.xml", "localEffect.xml"), golden("localEffect.xml"));

    EffectCatalogue mats;
    EffectCatalogueEntry beach;
    beach.name = QStringLiteral("海滩");
    beach.path = QStringLiteral("beach.jpg");
    mats[4] = {beach};
    store.writeMattingEffectXml(mats);
    EXPECT_EQ(fileMatchingGolden(local + "/mattingEffect.xml", "mattingEffect.xml"), golden("mattingEffect.xml"));

    EffectCatalogue back;
    store.readLocalEffectXml(back);
    ASSERT_EQ(back.at(7).size(), 1u);
    EXPECT_EQ(back.at(7).front().name, cat.name);
    // The entry was written with the bare name cat.png. The reader adds the folder, so an entry
    // that was read does not hold the same path as the one written.
    EXPECT_EQ(back.at(7).front().path, QString::fromStdString(local) + "/pendant/cat.png");
    // The 77 was not stored, so reading gives the default of -1.
    EXPECT_EQ(back.at(7).front().EffectId, -1);
    EXPECT_EQ(back.at(8).front().name, QStringLiteral("太阳"));
    // Key 3 has no kind name; its group comes first and reads as a scene group,
    // so the real (empty) scene group after it is dropped.
    ASSERT_EQ(back.at(6).size(), 1u);
    // No folder stands between the local one and the file name, because the group was written
    // without a kind name.
    EXPECT_EQ(back.at(6).front().path, QString::fromStdString(local) + "/sun.png");
    EffectCatalogue backMats;
    store.readMattingEffectXml(backMats);
    EXPECT_EQ(backMats.at(4).front().path, QString::fromStdString(local) + "/mat/beach.jpg");

    // An empty map replaces the earlier file instead of leaving it alone, so the entries written
    // before must be gone on the next read.
    store.writeLocalEffectXml({});
    EffectCatalogue none;
    store.readLocalEffectXml(none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(readWholeFile(local + "/localEffect.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<GroupEffects/>\n");
}

TEST(EffectCatalogueFile, SystemFileIsReadFromItsFolderAndMissingFilesChangeNothing)
{
    TempXdgEnv env;
    effects_config store;
    EffectCatalogue catalogue;
    // An entry from before, so that a reader that clears the map when its file is missing would be
    // noticed.
    catalogue[1].push_back(EffectCatalogueEntry());
    store.readSysEffectXml(catalogue);
    store.readLocalEffectXml(catalogue);
    store.readMattingEffectXml(catalogue);
    // None of the three files exists yet, and each read must leave the map as it was.
    EXPECT_EQ(catalogue.size(), 1u);

    const std::string sys = configSubdir(env, "VideoEffect/EffectSystem");
    writeWholeFile(sys + "/sysEffect.xml", groupFile(oneEntry("pendant", "dog.png")).toStdString());
    store.readSysEffectXml(catalogue);
    // The path starts from the folder that holds the file and follows the system rule, with a
    // folder named dog for dog.png.
    EXPECT_EQ(catalogue.at(7).front().path,
              QString::fromStdString(env.vantiroConfigDir()) + "/VideoEffect/EffectSystem/pendant/dog/dog.png");
}

namespace {

// The names are numbered because XML forbids repeating an attribute on one element. The element
// stays well-formed, so a refusal comes from the count.
QString manyAttributes(int count)
{
    QString attributes;
    for (int i = 0; i < count; ++i)
        attributes += QStringLiteral(" a%1=\"\"").arg(i);
    return attributes;
}

// `inner` elements inside the entry: `count` of them, nested or side by side.
QString innerElements(int count, bool nested)
{
    // The text is placed directly after "<Effect", so it starts by closing that tag and leaves its
    // own last tag open for the template's bracket. A count of 2 gives "<Effect><x/><x/>".
    if (!nested)
        return QStringLiteral("><x/").repeated(count);
    // Follows the same pattern with closing tags: a count of 2 gives "<Effect><x><x></x></x>", two
    // levels below Effect.
    return QStringLiteral("><x").repeated(count) + QStringLiteral("></x").repeated(count);
}

// The attributes argument goes straight into the Effect start tag and may also carry child
// elements, as innerElements does. The name is the text whose length is tested.
QByteArray backgroundCatalogue(const QString& attributes, const QString& name)
{
    return groupFile(QStringLiteral("<effects videoType=\"mat\"><Effect%1><name>%2</name><path>a.jpg</path>"
                                    "</Effect></effects>")
                         .arg(attributes, name));
}

} // namespace

// The system catalogue comes from the effect server. Before it is parsed it
// is held to bounds no real catalogue comes near: past them it is refused
// whole, at once, with a log line, and the catalogue read before stays as it
// was (300,000 attributes once took minutes, at every start; 1,000,000
// nested elements fill the parser's stack). At the bounds it is read.
TEST(EffectCatalogueFile, ACatalogueBeyondItsBoundsIsRefusedAndTheEarlierOneStays)
{
    TempXdgEnv env;
    LogCapture log;
    const std::string sys = configSubdir(env, "VideoEffect/EffectSystem");
    // Sizes are taken from the reader's own constants, so the cases stay exactly at or one past
    // the bound if a constant changes.
    const qsizetype text = EffectCatalogueFile::kMaxTextBytes;
    const int attributes = EffectCatalogueFile::kMaxAttributes;
    // Outside the inner elements: GroupEffects, effects and Effect hold them,
    // name and path stand beside them.
    const int depth = EffectCatalogueFile::kMaxDepth - 3;
    // Subtracts GroupEffects, effects, Effect, name and path, which the template itself adds to
    // the count.
    const int elements = EffectCatalogueFile::kMaxElements - 5;
    QByteArray deep = backgroundCatalogue({}, QStringLiteral("n"));
    // The elements are never closed, so the document is malformed too. Malformed input otherwise
    // keeps what was read before the break, but here even the complete mat entry must not reach
    // the map.
    deep.insert(deep.indexOf("</GroupEffects>"), QByteArray("<a>").repeated(1000000));
    QByteArray oversized = backgroundCatalogue({}, QStringLiteral("n"));
    // The padding sits in a comment, so the file passes its size bound while its elements,
    // attributes and depth stay small.
    oversized.insert(
        oversized.indexOf("<GroupEffects>"), "<!--" + QByteArray(EffectCatalogueFile::kMaxFileBytes, ' ') + "-->");
    // Most bounds appear twice, once exactly met and once exceeded by one, which catches an
    // off-by-one comparison. In the UTF-16 case the byte count is the length times two because the
    // text is pure ASCII, and its byte order mark fits a little-endian machine.
    const struct {
        const char* what;
        QByteArray bytes;
        bool read;
    } cases[] = {
        {"300,000 attributes", backgroundCatalogue(manyAttributes(300000), QStringLiteral("n")), false},
        {"one attribute past the bound", backgroundCatalogue(manyAttributes(attributes + 1), QStringLiteral("n")),
            false},
        {"attributes at the bound", backgroundCatalogue(manyAttributes(attributes), QStringLiteral("n")), true},
        {"a text past its bound", backgroundCatalogue({}, QString(text + 1, QLatin1Char('x'))), false},
        {"a text at its bound", backgroundCatalogue({}, QString(text, QLatin1Char('x'))), true},
        {"an attribute value past the text bound",
            backgroundCatalogue(
                QStringLiteral(" a='%1'").arg(QString(text + 1, QLatin1Char('x'))), QStringLiteral("n")),
            false},
        {"a document type with attribute defaults",
            "<!DOCTYPE GroupEffects [<!ATTLIST Effect a CDATA \"1\">]>" + backgroundCatalogue({}, QStringLiteral("n")),
            false},
        {"a file past the size bound", oversized, false},
        {"1,000,000 elements nested in 3 MB", deep, false},
        {"nested one past the depth bound", backgroundCatalogue(innerElements(depth + 1, true), QStringLiteral("n")),
            false},
        {"nested at the depth bound", backgroundCatalogue(innerElements(depth, true), QStringLiteral("n")), true},
        {"one element past the count bound",
            backgroundCatalogue(innerElements(elements + 1, false), QStringLiteral("n")), false},
        {"elements at the count bound", backgroundCatalogue(innerElements(elements, false), QStringLiteral("n")), true},
        // The bounds are counted on the markup's ASCII bytes, which UTF-16
        // spreads over zero bytes (and hides in its other characters).
        {"a catalogue in UTF-16",
            QByteArray("\xFF\xFE", 2)
                + QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(backgroundCatalogue({}, QStringLiteral("n")))
                                                               .utf16()),
                    backgroundCatalogue({}, QStringLiteral("n")).size() * 2),
            false},
    };
    effects_config store;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeWholeFile(sys + "/sysEffect.xml", c.bytes.toStdString());
        EffectCatalogue catalogue;
        // Stands for the catalogue read earlier. It lies under a kind that the documents do not
        // use, so a successful read adds a second key and a refused one leaves just this.
        catalogue[EffectFilter].push_back(EffectCatalogueEntry());
        catalogue[EffectFilter].front().name = QStringLiteral("earlier");
        // Cleared for each case, so a refusal logged for an earlier document cannot satisfy or
        // spoil this one's check.
        log.clear();
        store.readSysEffectXml(catalogue);
        if (c.read) {
            ASSERT_EQ(catalogue.size(), 2u);
            EXPECT_EQ(catalogue.at(EffectMat).size(), 1u);
            EXPECT_FALSE(log.contains("is refused"));
        } else {
            // A refusal is complete: not even a group that could have been read is added.
            ASSERT_EQ(catalogue.size(), 1u);
            EXPECT_EQ(catalogue.at(EffectFilter).front().name, QStringLiteral("earlier"));
            // The log line has to name the file and go on to a reason in brackets. On failure the
            // first captured line is printed, if there is one.
            EXPECT_TRUE(log.contains("/sysEffect.xml is refused (")) << (log.lines().empty() ? "" : log.lines()[0]);
        }
    }
}
