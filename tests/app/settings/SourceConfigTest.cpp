/*
 * Checks how source_config stores the photo list, the video list and the camera choice as XML
 * under LocalData, and what it makes of files that are absent, odd, cut short or past the bounds.
 * Each test first makes its own TempXdgEnv, which supplies the folders, and then a source_config.
 * Saves are compared with the text on disk, while loaded lists go through dump(), so a failure
 * shows the whole list on one line. A load fills a list or choice the caller hands in, so what
 * that held beforehand is part of several expectations.
 */
#include "app/settings/source_config.h"

#include "tests/support/LogCapture.h"
#include "tests/support/TempXdgEnv.h"
#include "tests/support/XmlPastBounds.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Makes the folder, parents included, and gives its path without a trailing slash. The sub-path is
// appended as it stands, so it needs its own leading slash; with none given the result is
// LocalData itself, where cameraSetting.xml lies.
std::string localDataDir(const TempXdgEnv& env, const char* sub = "")
{
    const std::string dir = env.vantiroConfigDir() + "/LocalData" + sub;
    std::filesystem::create_directories(dir);
    return dir;
}

// "full type:" then " name|path|in_play|from_record" per item.
std::string dump(const MediaList& list)
{
    // Flags print as 0 or 1. Each item brings its own leading space, so a list without items ends
    // at the colon: play type 2 gives "0 2:".
    std::string out = std::to_string(list.is_full) + " " + std::to_string(list.play_type) + ":";
    for (const MediaListItem& item : list.items)
        out += " " + item.name.toStdString() + "|" + item.path.toStdString() + "|" + std::to_string(item.in_play) + "|"
            + std::to_string(item.from_record_photo);
    return out;
}

MediaListItem entry(const std::string& name, const std::string& path, bool inPlay, bool fromRecord)
{
    // The braces take the in-play flag before the path, unlike the parameters above and the text
    // of dump().
    return {QString::fromStdString(name), inPlay, QString::fromStdString(path), fromRecord};
}

} // namespace

TEST(SourceConfig, EmptyListsWriteOnlyTheRoot)
{
    TempXdgEnv env;
    const std::string photos = localDataDir(env, "/PhotoList");
    const std::string videos = localDataDir(env, "/VideoList");
    // An older, longer list is replaced whole, not overwritten in place.
    writeWholeFile(photos + "/photoList.xml", std::string(4096, 'x'));
    source_config config;
    MediaList list;
    // A play type other than 0 shows that the root's attributes are written even when there are no
    // items.
    list.play_type = 2;
    config.savePhotoList(list);
    config.saveVideoList(list);
    // The whole file is compared, so a single x left over from the 4096 would fail this.
    EXPECT_EQ(readWholeFile(photos + "/photoList.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<picture is_full=\"0\" play_type=\"2\"/>\n");
    EXPECT_EQ(readWholeFile(videos + "/videoList.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<videos is_full=\"0\" play_type=\"2\"/>\n");
}

TEST(SourceConfig, PictureListRoundTripDropsVanishedFiles)
{
    TempXdgEnv env;
    const std::string dir = localDataDir(env, "/PhotoList");
    // The name carries non-ASCII letters, a space and an ampersand: in the file the letters stay
    // plain UTF-8 and only the ampersand is escaped.
    const std::string kept = env.root() + "/照片 a&b.png";
    // The picture list drops entries whose path does not exist. These three bytes are no real
    // image, so being there is enough.
    writeWholeFile(kept, "png");
    MediaList list;
    list.is_full = true;
    list.play_type = 1;
    list.items = {entry("one", kept, true, false), entry("gone", env.root() + "/gone.png", true, true),
        entry("two", kept, false, true)};
    source_config config;
    config.savePhotoList(list);

    const std::string text = readWholeFile(dir + "/photoList.xml");
    EXPECT_NE(text.find("<pic name=\"one\" path=\"" + env.root()
                  + "/照片 a&amp;b.png\" in_play=\"1\" "
                    "from_record_photo=\"0\"/>"),
        std::string::npos)
        << text;

    MediaList loaded;
    // Loading appends to the list and does not clear it first, so this item must stay in front,
    // while is_full and play_type are taken from the file.
    loaded.items = {entry("front", "/f", false, false)};
    config.loadPhotoList(loaded);
    // "gone" is dropped because its file was never made. "one" and "two" share a path and both
    // stay: equal paths are not merged.
    EXPECT_EQ(dump(loaded), "1 1: front|/f|0|0 one|" + kept + "|1|0 two|" + kept + "|0|1");
}

TEST(SourceConfig, VideoListRoundTripKeepsVanishedFiles)
{
    TempXdgEnv env;
    const std::string dir = localDataDir(env, "/VideoList");
    MediaList list;
    list.play_type = 3;
    // The angle brackets in the second name survive only if they are escaped on saving and
    // restored on loading.
    list.items = {entry("clip", "/nowhere/clip.mp4", false, true), entry("<odd>", "/v/2.mkv", true, false)};
    source_config config;
    config.saveVideoList(list);
    // Videos are stored as child elements, not as attributes like the pictures; eight spaces are
    // two levels of four.
    EXPECT_NE(readWholeFile(dir + "/videoList.xml").find("        <in_play>0</in_play>\n"), std::string::npos);

    MediaList loaded;
    config.loadVideoList(loaded);
    EXPECT_EQ(dump(loaded), "0 3: clip|/nowhere/clip.mp4|0|1 <odd>|/v/2.mkv|1|0");
}

TEST(SourceConfig, ReadingListsFollowsTheListRules)
{
    struct Case {
        const char* name;
        bool video;
        std::string xml;
        std::string expected;
    };
    TempXdgEnv env;
    const std::string existing = env.root() + "/p.png";
    writeWholeFile(existing, "p");
    // Numbers are read leniently: is_full="5" and a from_record_photo of 2 count as true, "yes" as
    // false and "x" as 0. A missing in_play differs by list, false for a picture and true for a
    // video. In the last case the first video has no path and the second is cut off inside a tag,
    // yet both are kept with an empty path.
    const Case cases[] = {
        {"root without attributes gives 0 and false", false, "<picture/>", "0 0:"},
        {"attributes that are no numbers", true, "<videos is_full=\"yes\" play_type=\"x\"/>", "0 0:"},
        {"pic without path or with a missing file is skipped; no in_play reads false", false,
            "<picture is_full=\"5\"><pic name=\"a\"/><pic name=\"b\" path=\"/no/such.png\"/>"
            "<pic name=\"c\" path=\""
                + existing + "\"/></picture>",
            "1 0: c|" + existing + "|0|0"},
        {"video without in_play plays", true, "<videos><video><name>v</name><path>/v</path></video></videos>",
            "0 0: v|/v|1|0"},
        {"video children in any order, unknown ones ignored", true,
            "<videos><video><from_record_photo>2</from_record_photo><x>1</x><path>/p</path><in_play>0</in_play>"
            "<name>n</name></video></videos>",
            "0 0: n|/p|0|1"},
        {"wrong root reads nothing", false, "<videos><pic name=\"c\" path=\"" + existing + "\"/></videos>", "0 0:"},
        {"malformed XML keeps what was read", true,
            "<videos play_type=\"1\"><video><name>a</name></video><video><name>b</name><pa", "0 1: a||1|0 b||1|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeWholeFile(
            localDataDir(env, c.video ? "/VideoList" : "/PhotoList") + (c.video ? "/videoList.xml" : "/photoList.xml"),
            c.xml);
        source_config config;
        // A new list for each case, since loading appends and items of the case before would
        // otherwise show up.
        MediaList loaded;
        if (c.video)
            config.loadVideoList(loaded);
        else
            config.loadPhotoList(loaded);
        EXPECT_EQ(dump(loaded), c.expected);
    }
}

TEST(SourceConfig, CameraChoiceRoundTripAndSizeRules)
{
    TempXdgEnv env;
    const std::string dir = localDataDir(env);
    source_config config;
    config.saveCameraSetting({QStringLiteral("USB Camera"), QStringLiteral("MJPG"), 1280, 720});
    EXPECT_EQ(readWholeFile(dir + "/cameraSetting.xml"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<camera>\n    <name>USB Camera</name>\n"
        "    <format>MJPG</format>\n    <size>1280*720</size>\n</camera>\n");
    CameraChoice loaded;
    config.loadCameraSetting(loaded);
    EXPECT_EQ(loaded.name, QStringLiteral("USB Camera"));
    EXPECT_EQ(loaded.format, QStringLiteral("MJPG"));
    EXPECT_EQ(loaded.width, 1280);
    EXPECT_EQ(loaded.height, 720);

    struct Case {
        const char* xml;
        int width;
        int height;
        const char* name;
    };
    // Only two parts around a "*" count as a size. "800x600" and "1*2*3" leave the 640 by 480 the
    // choice began with, whereas "*600" and "wide*600" do split in two and store 0 for the part
    // that is no number. The last case is cut off after its name, which is still taken.
    const Case cases[] = {
        {"<camera><size>800*600</size></camera>", 800, 600, "old"},
        {"<camera><size>800x600</size><name>n</name></camera>", 640, 480, "n"},
        {"<camera><size>1*2*3</size></camera>", 640, 480, "old"},
        {"<camera><size>*600</size></camera>", 0, 600, "old"},
        {"<camera><size>wide*600</size></camera>", 0, 600, "old"},
        {"<other><size>800*600</size></other>", 640, 480, "old"},
        {"<camera><name>n</name><siz", 640, 480, "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        writeWholeFile(dir + "/cameraSetting.xml", c.xml);
        CameraChoice choice;
        // Shows whether the name was touched: it stays "old" unless the file has a name element
        // under the right root.
        choice.name = QStringLiteral("old");
        config.loadCameraSetting(choice);
        EXPECT_EQ(choice.width, c.width);
        EXPECT_EQ(choice.height, c.height);
        EXPECT_EQ(choice.name, QString::fromLatin1(c.name));
        EXPECT_TRUE(choice.format.isEmpty());
    }
}

TEST(SourceConfig, MissingFilesAndFoldersChangeNothing)
{
    TempXdgEnv env;
    source_config config;
    MediaList list;
    list.items = {entry("keep", "/k", true, false)};
    list.play_type = 4;
    // LocalData has not been made at this point, so both loads find neither file nor folder and
    // must leave the item and the play type of 4 alone.
    config.loadPhotoList(list);
    config.loadVideoList(list);
    EXPECT_EQ(dump(list), "0 4: keep|/k|1|0");
    CameraChoice choice;
    config.loadCameraSetting(choice);
    EXPECT_EQ(choice.width, 640);

    // On a fresh profile saving makes the folders, and everything reads back.
    list.items = {entry("keep", env.root(), true, false)}; // an existing path survives the picture list's check
    config.savePhotoList(list);
    config.saveVideoList(list);
    choice = {QStringLiteral("USB Camera"), QStringLiteral("MJPG"), 1280, 720};
    config.saveCameraSetting(choice);
    MediaList photos, videos;
    config.loadPhotoList(photos);
    config.loadVideoList(videos);
    EXPECT_EQ(dump(photos), "0 4: keep|" + env.root() + "|1|0");
    EXPECT_EQ(dump(videos), "0 4: keep|" + env.root() + "|1|0");
    CameraChoice loaded;
    config.loadCameraSetting(loaded);
    EXPECT_EQ(loaded.name, QStringLiteral("USB Camera"));
    EXPECT_EQ(loaded.width, 1280);
}

// The three files are held to the bounds of the program's XML files before
// they are parsed: past them each is left unread, at once, the caller's
// list or choice stays and the log says why.
TEST(SourceConfig, AFilePastTheBoundsIsLeftUnreadAtOnce)
{
    TempXdgEnv env;
    LogCapture log;
    const std::string many = xml_past_bounds::manyAttributes();
    // The surplus attributes sit on the root here and on a nested video below, so the bound is
    // tested at both depths. The picture's path exists; if the file were read, the item would
    // appear in the list.
    writeWholeFile(localDataDir(env, "/PhotoList") + "/photoList.xml",
        "<picture" + many + "><pic name=\"p\" path=\"" + env.root() + "\"/></picture>");
    // is_full="1" stands before the offending element, yet 0 is expected: nothing is applied ahead
    // of the refusal, unlike malformed XML, which keeps what was read up to the break.
    writeWholeFile(localDataDir(env, "/VideoList") + "/videoList.xml",
        "<videos is_full=\"1\"><video" + many + "><name>v</name><path>/v.mp4</path></video></videos>");
    writeWholeFile(localDataDir(env) + "/cameraSetting.xml",
        "<camera" + many + "><name>USB</name><size>1280*720</size></camera>");
    source_config config;
    for (bool photos : {true, false}) {
        SCOPED_TRACE(photos ? "photoList.xml" : "videoList.xml");
        MediaList list;
        list.items = {entry("keep", "/k", true, false)};
        // Emptied before each load so that the message found afterwards belongs to this file.
        log.clear();
        if (photos)
            config.loadPhotoList(list);
        else
            config.loadVideoList(list);
        EXPECT_EQ(dump(list), "0 0: keep|/k|1|0");
        EXPECT_TRUE(log.contains("is refused (an element with more than 64 attributes"));
    }
    CameraChoice choice;
    log.clear();
    config.loadCameraSetting(choice);
    EXPECT_TRUE(choice.name.isEmpty());
    EXPECT_EQ(choice.width, 640);
    EXPECT_TRUE(log.contains("cameraSetting.xml is refused ("));
}
