/*
 * Checks how the two music lists, live and quick area, are written to and read from XML below the
 * LiveEffect folder. Each test makes a temporary profile, then saves a MusicMap or writes the XML
 * by hand, and compares the file's text or the loaded map. dump() turns a map into one line of
 * text, so a whole result compares with a single string. The files hold bare file names; loading
 * puts the folder back from the group's type text, and groups the caller already has are kept.
 */
#include "app/settings/SettingConfig.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/XmlPastBounds.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The live-effect folder, created so the list files can be written.
std::string liveEffectDir(const TempXdgEnv& env)
{
    const std::string dir = env.vantiroConfigDir() + "/LiveEffect";
    std::filesystem::create_directories(dir);
    return dir;
}

// Per group "type:" and per item " name|english|path below the live-effect folder (- when empty)|time|key|row|column".
std::string dump(const MusicMap& musics, const std::string& liveDir)
{
    std::string out;
    const QString prefix = QString::fromStdString(liveDir) + QLatin1Char('/');
    for (auto group = musics.cbegin(); group != musics.cend(); ++group) {
        out += std::to_string(group.key()) + ":";
        for (const MusicItem& item : group.value()) {
            QString path = item.path;
            // Only paths below the folder are shortened: local/b.ogg is what remains of a path
            // rebuilt by loading, while /h.wav stays whole.
            if (path.startsWith(prefix))
                path = path.mid(prefix.size());
            if (path.isEmpty())
                path = QStringLiteral("-");
            out += " " + item.name.toStdString() + "|" + item.englishname.toStdString() + "|" + path.toStdString() + "|"
                + std::to_string(item.time) + "|" + std::to_string(item.keyValue) + "|" + std::to_string(item.row) + "|"
                + std::to_string(item.column);
        }
        out += ";";
    }
    return out;
}

// row and column default to -1, the value the reader also leaves when the elements are absent.
MusicItem item(const char* name, const char* path, int time, int keyValue, int row = -1, int column = -1)
{
    MusicItem music;
    music.name = QString::fromUtf8(name);
    music.englishname = QStringLiteral("en ") + music.name;
    music.path = QString::fromUtf8(path);
    music.time = time;
    music.keyValue = keyValue;
    music.row = row;
    music.column = column;
    return music;
}

} // namespace

// The groups are filled in the order mc, 9, common, yet the file lists them by ascending key, as
// common is 0 and mc is 2. /home/u/sounds/clap.wav is stored as clap.wav, row and column are left
// out, and an empty group still gets its element.
TEST(MusicListFiles, LiveListIsWrittenInTheDocumentedLayout)
{
    TempXdgEnv env;
    const std::string dir = liveEffectDir(env);
    SettingConfig store;
    MusicMap musics;
    musics[MusicTypeMc] = {};
    musics[static_cast<MusicType>(9)] = {}; // a kind without a text
    musics[MusicTypeCommon] = {item("掌声", "/home/u/sounds/clap.wav", 1200, 49)};
    store.saveLiveMusicList(musics);

    EXPECT_EQ(readWholeFile(dir + "/liveSystem.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<LiveEffects>\n"
        "    <musics musicType=\"common\">\n"
        "        <music>\n"
        "            <name>掌声</name>\n"
        "            <englishname>en 掌声</englishname>\n"
        "            <path>clap.wav</path>\n"
        "            <time>1200</time>\n"
        "            <keyValue>49</keyValue>\n"
        "        </music>\n"
        "    </musics>\n"
        "    <musics musicType=\"mc\"/>\n"
        "    <musics musicType=\"\"/>\n"
        "</LiveEffects>\n");
}

// Saving cuts /music/mine.mp3 to its file name and loading puts the group's folder in front,
// giving local/mine.mp3, so a path does not survive the round trip as it was. The English name is
// not stored in this list, hence the empty field between the bars.
TEST(MusicListFiles, QuickAreaRoundTripsIntoTheGroupFolders)
{
    TempXdgEnv env;
    const std::string dir = liveEffectDir(env);
    SettingConfig store;
    MusicMap musics;
    musics[MusicTypeLocal] = {item("mine", "/music/mine.mp3", 5, -1, 0, 3), item("b", "b.ogg", 0, 50, 2, 1)};
    musics[MusicTypeAnimate] = {item("boom", "/x/boom.wav", 9, 51, 1, 1)};
    store.saveQuickMusicList(musics);

    const std::string text = readWholeFile(dir + "/musicQuickArea.xml");
    EXPECT_NE(text.find("<QuickMusic>"), std::string::npos);
    EXPECT_EQ(text.find("englishname"), std::string::npos);

    MusicMap loaded;
    store.loadQuickMusicList(loaded);
    EXPECT_EQ(dump(loaded, dir),
        "5: mine||local/mine.mp3|5|-1|0|3 b||local/b.ogg|0|50|2|1;"
        "6: boom||animate/boom.wav|9|51|1|1;");
}

TEST(MusicListFiles, ReadingFollowsTheListRules)
{
    struct Case {
        const char* name;
        // Picks both the file name and the loader, as the two lists have different root elements.
        bool quick;
        std::string xml;
        std::string expected;
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // A time that is no number becomes 0, while a missing keyValue becomes -1. The type party has
    // no key of its own and lands under 0, so after a common group it counts as a second one and
    // is dropped whole. Of a path only the last part is kept, with backslashes also taken as
    // separators: dir\song.mp3 becomes local/song.mp3, and a lone .. leaves just local/.
    const Case cases[] = {
        {"unknown type reads as common in its own folder", false,
            head
                + "<LiveEffects><musics musicType=\"party\"><music><name>a</name><path>a.wav</path></music>"
                  "</musics></LiveEffects>",
            "0: a||party/a.wav|0|-1|-1|-1;"},
        {"a second common group is dropped", false,
            head
                + "<LiveEffects><musics musicType=\"common\"><music><name>a</name></music></musics>"
                  "<musics musicType=\"party\"><music><name>b</name></music></musics></LiveEffects>",
            "0: a||-|0|-1|-1|-1;"},
        {"missing keyValue and a time that is no number", false,
            head
                + "<LiveEffects><musics musicType=\"host\"><music><time>long</time><name>h</name></music>"
                  "</musics></LiveEffects>",
            "1: h||-|0|-1|-1|-1;"},
        {"children in any order, unknown ones ignored", true,
            head
                + "<QuickMusic><musics musicType=\"funny\" extra=\"1\"><music><column>4</column><bogus>x</bogus>"
                  "<englishname>E</englishname><row>2</row><keyValue>7</keyValue><name>f</name></music>"
                  "</musics></QuickMusic>",
            "3: f|E|-|0|7|2|4;"},
        {"row in the live list is read too", false,
            head + "<LiveEffects><musics musicType=\"mc\"><music><row>3</row></music></musics></LiveEffects>",
            "2: ||-|0|-1|3|-1;"},
        {"wrong root reads nothing", true,
            head + "<LiveEffects><musics musicType=\"mc\"><music><name>x</name></music></musics></LiveEffects>", ""},
        {"malformed XML keeps what was read, the open item too", false,
            head
                + "<LiveEffects><musics musicType=\"character\"><music><name>c1</name></music>"
                  "<music><name>c2</name><time>3</time><keyV",
            "4: c1||-|0|-1|-1|-1 c2||-|3|-1|-1|-1;"},
        {"paths never leave the group folder", false,
            head
                + "<LiveEffects><musics musicType=\"local\"><music><path>../../../etc/passwd</path></music>"
                  "<music><path>..</path></music><music><path>dir\\song.mp3</path></music></musics></LiveEffects>",
            "5: ||local/passwd|0|-1|-1|-1 ||local/|0|-1|-1|-1 ||local/song.mp3|0|-1|-1|-1;"},
        {"a type text naming another folder drops the group", false,
            head
                + "<LiveEffects><musics musicType=\"../..\"><music><path>x.wav</path></music></musics>"
                  "<musics musicType=\"mc\"><music><path>y.wav</path></music></musics></LiveEffects>",
            "2: ||mc/y.wav|0|-1|-1|-1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new profile per case, so no list file of an earlier case can be read.
        TempXdgEnv env;
        const std::string dir = liveEffectDir(env);
        writeWholeFile(dir + (c.quick ? "/musicQuickArea.xml" : "/liveSystem.xml"), c.xml);
        SettingConfig store;
        MusicMap loaded;
        if (c.quick)
            store.loadQuickMusicList(loaded);
        else
            store.loadLiveMusicList(loaded);
        EXPECT_EQ(dump(loaded, dir), c.expected);
    }
}

// A key the caller already holds wins as a whole: the file's common group is neither merged nor
// appended, and only mc, which the caller lacks, is added. Loading into a filled map therefore
// gives a different result from loading into an empty one.
TEST(MusicListFiles, ReadingKeepsTheCallersGroups)
{
    TempXdgEnv env;
    const std::string dir = liveEffectDir(env);
    writeWholeFile(dir + "/liveSystem.xml",
        "<LiveEffects><musics musicType=\"common\"><music><name>file</name></music></musics>"
        "<musics musicType=\"mc\"><music><name>m</name></music></musics></LiveEffects>");
    SettingConfig store;
    MusicMap musics;
    musics[MusicTypeCommon] = {item("mine", "/a/mine.wav", 1, 2)};
    store.loadLiveMusicList(musics);
    // Checked first, because operator[] below would quietly create a missing group.
    ASSERT_EQ(musics.size(), 2);
    EXPECT_EQ(musics[MusicTypeCommon].size(), 1);
    EXPECT_EQ(musics[MusicTypeCommon][0].name, QStringLiteral("mine"));
    EXPECT_EQ(musics[MusicTypeMc][0].name, QStringLiteral("m"));
}

// The list folder is not created here, so loading meets a missing folder as well as a missing file
// and must leave the caller's map alone.
TEST(MusicListFiles, MissingFileOrFolderChangesNothing)
{
    TempXdgEnv env;
    SettingConfig store;
    MusicMap musics;
    musics[MusicTypeHost] = {item("h", "/h.wav", 1, 2)};
    store.loadLiveMusicList(musics);
    store.loadQuickMusicList(musics);
    ASSERT_EQ(musics.size(), 1);
    EXPECT_EQ(musics[MusicTypeHost].size(), 1);

    // On a fresh profile saving makes the folder, and the list reads back.
    store.saveLiveMusicList(musics);
    store.saveQuickMusicList(musics);
    MusicMap live, quick;
    store.loadLiveMusicList(live);
    store.loadQuickMusicList(quick);
    // operator[] would make an empty group if none was loaded, so a size of 1 shows that the item
    // was really read.
    EXPECT_EQ(live[MusicTypeHost].size(), 1);
    EXPECT_EQ(quick[MusicTypeHost].size(), 1);
}

// Both lists are held to the bounds of the program's XML files before they
// are parsed (the live list comes with a download): past them a list is
// left unread, at once, the caller's groups stay and the log says why.
TEST(MusicListFiles, AListPastTheBoundsIsLeftUnreadAtOnce)
{
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick ? "musicQuickArea.xml" : "liveSystem.xml");
        TempXdgEnv env;
        // Set up before the load so that the refusal message is caught.
        LogCapture log;
        const std::string dir = liveEffectDir(env);
        const std::string root = quick ? "QuickMusic" : "LiveEffects";
        // Apart from its attribute count this is an ordinary list with one mc item, so only the
        // bound can keep that item out of the map.
        writeWholeFile(dir + (quick ? "/musicQuickArea.xml" : "/liveSystem.xml"),
            "<" + root + "><musics musicType=\"mc\"" + xml_past_bounds::manyAttributes()
                + "><music><name>m</name><keyValue>1</keyValue></music></musics></" + root + ">");
        SettingConfig store;
        MusicMap musics;
        musics[MusicTypeHost] = {item("h", "/h.wav", 1, 2)};
        if (quick)
            store.loadQuickMusicList(musics);
        else
            store.loadLiveMusicList(musics);
        // The host item alone is left: no mc group was added, and its path is unchanged.
        EXPECT_EQ(dump(musics, dir), "1: h|en h|/h.wav|1|2|-1|-1;");
        EXPECT_TRUE(log.contains("is refused (an element with more than 64 attributes"));
    }
}
