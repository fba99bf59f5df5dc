/*
 * Checks the decisions behind the effects page without opening a window: the texts of the camera
 * format list and their parsing, the states of the catalogue download, and the file rules for an
 * effect's version and thumbnail. Most tests are tables of input and expected result. Only the
 * version test creates files, in a temporary folder. The load state test is one sequence in which
 * each call depends on the state the previous one left.
 */
#include "ui/effects/store/CameraFormatList.h"
#include "ui/effects/store/CatalogueLoadState.h"
#include "ui/effects/store/EffectCellFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(CameraFormatList, ItemsFollowTheCameraOrderAndLeaveOutSizesAboveFullHd)
{
    // 1920*1080 is 2,073,600 pixels and stays, while 2592*1944 is 5,038,848 and is left out. Equal
    // sizes are not merged: 1280*720 is listed twice because the camera reports it twice.
    const std::vector<CameraFormatList::Format> formats = {
        {QStringLiteral("MJPG"), {QSize(2592, 1944), QSize(1920, 1080), QSize(1280, 720), QSize(1280, 720)}},
        {QStringLiteral("YUY2"), {QSize(640, 480), QSize(2048, 1013)}},
    };
    // 2048 x 1013 is 2,074,624 pixels: just above the limit.
    EXPECT_EQ(CameraFormatList::itemTexts(formats),
              (QStringList {"MJPG 1920*1080", "MJPG 1280*720", "MJPG 1280*720", "YUY2 640*480"}));
}

TEST(CameraFormatList, ParsesItemTexts)
{
    // A format is taken only from a text of exactly two words, with extra spaces ignored. The size
    // needs exactly one '*', otherwise both numbers are 0. With one '*' each side is converted by
    // itself, so "abc*720" gives 0 and 720.
    struct Case {
        const char* text;
        const char* format;
        int width;
        int height;
    } cases[] = {
        {"MJPG 1280*720", "MJPG", 1280, 720},
        {"  RGB24   640*480 ", "RGB24", 640, 480},
        {"MJPG 1280x720", "MJPG", 0, 0},
        {"MJPG 1280*720*3", "MJPG", 0, 0},
        {"MJPG abc*720", "MJPG", 0, 720},
        {"MJPG", "", 0, 0},
        {"", "", 0, 0},
        {"Unknown 1 2 3", "", 0, 0},
    };
    for (const Case& c : cases) {
        const CameraFormatList::Item item = CameraFormatList::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(item.format, QString::fromUtf8(c.format)) << c.text;
        EXPECT_EQ(item.width, c.width) << c.text;
        EXPECT_EQ(item.height, c.height) << c.text;
    }
    EXPECT_TRUE(CameraFormatList::matches(QStringLiteral("MJPG 1280*720"), QStringLiteral("MJPG"), 1280, 720));
    EXPECT_FALSE(CameraFormatList::matches(QStringLiteral("MJPG 1280*720"), QStringLiteral("YUY2"), 1280, 720));
}

TEST(CameraFormatList, ChosenItemAppliesTheFirstFormatOfItsNameAndTheFirstEqualSize)
{
    const std::vector<CameraFormatList::Format> formats = {
        {QStringLiteral("Unknown"), {QSize(320, 240)}},
        {QStringLiteral("Unknown"), {QSize(640, 480)}},
        {QStringLiteral("MJPG"), {QSize(640, 480), QSize(1280, 720), QSize(1280, 720)}},
    };
    // Two formats share this name and the first one wins, so the sizes of the second cannot be
    // reached by name.
    EXPECT_EQ(CameraFormatList::formatIndex(formats, QStringLiteral("Unknown")), 0);
    EXPECT_EQ(CameraFormatList::formatIndex(formats, QStringLiteral("YUY2")), -1);
    EXPECT_EQ(CameraFormatList::sizeIndex(formats[2], 1280, 720), 1);
    // An unknown size gives 0, the first size, whereas an unknown format gives -1. A caller cannot
    // tell from 0 alone whether the size was found.
    EXPECT_EQ(CameraFormatList::sizeIndex(formats[2], 800, 600), 0);
}

TEST(CatalogueLoadState, WalksLoadingNoNetworkRetryingLoaded)
{
    // downloadFinished() takes whether the download was reported as done and whether something
    // readable arrived. It returns true just when the grids are to be filled, which is on the step
    // to Loaded.
    CatalogueLoadState state(false);
    EXPECT_EQ(state.state(), CatalogueLoadState::Loading);
    EXPECT_TRUE(state.animates());
    EXPECT_FALSE(state.retry()) << "no retry while the first download runs";

    EXPECT_FALSE(state.downloadFinished(false, false));
    EXPECT_EQ(state.state(), CatalogueLoadState::NoNetwork);
    EXPECT_TRUE(state.offersRetry());
    EXPECT_TRUE(state.retry());
    EXPECT_EQ(state.state(), CatalogueLoadState::Retrying);

    // Reported as done, but nothing readable arrived: a failure.
    EXPECT_FALSE(state.downloadFinished(true, false));
    EXPECT_EQ(state.state(), CatalogueLoadState::NoNetwork);

    // retry() is accepted again because the failure above led back to NoNetwork; while a download
    // runs it returns false and changes nothing here.
    ASSERT_TRUE(state.retry());
    EXPECT_TRUE(state.downloadFinished(true, true));
    EXPECT_EQ(state.state(), CatalogueLoadState::Loaded);
    EXPECT_FALSE(state.showsStatus());
    // A second success does not fill the grids again.
    EXPECT_FALSE(state.downloadFinished(true, true));
    // A state built with true does not ask for the grids to be filled even on its first success.
    EXPECT_FALSE(CatalogueLoadState(true).downloadFinished(true, true));
}

TEST(EffectCellFiles, VersionFileDecidesWhetherAnEffectIsPresent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates the effect's folder, with a version.ini if ini is not null, and returns the
    // picture's path. The picture itself is never created, so the result rests on the version file
    // and the arguments alone.
    const auto effect = [&](const char* folder, const char* ini) {
        QDir().mkpath(dir.filePath(QLatin1String(folder)));
        if (ini) {
            QFile f(dir.filePath(QLatin1String(folder) + QStringLiteral("/version.ini")));
            // The file closes at the end of this block, so its text is on disk before
            // isDownloaded() reads it.
            f.open(QIODevice::WriteOnly);
            f.write(ini);
        }
        return dir.filePath(QLatin1String(folder) + QStringLiteral("/effect.png"));
    };
    // A missing file, a missing key and a value that is no number all act as version 0: "none"
    // fails against 2, but "none0" passes against 0. The effect with id 65 counts as present
    // without a version file.
    struct Case {
        const char* folder;
        const char* ini;
        int effectId;
        int version;
        bool downloaded;
    } cases[] = {
        {"same", "[config]\nver=4\n", -1, 4, true},
        {"older", "[config]\nver=3\n", -1, 4, false},
        {"none", nullptr, -1, 2, false},
        {"none0", nullptr, -1, 0, true},
        {"nokey", "[config]\nother=1\n", -1, 0, true},
        {"notnumber", "[config]\nver=abc\n", -1, 1, false},
        {"builtin", nullptr, 65, 9, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectCellFiles::isDownloaded(effect(c.folder, c.ini), c.effectId, c.version), c.downloaded)
            << c.folder;
}

TEST(EffectCellFiles, ThumbnailIsNamedAfterTheEffectInItsCategoryFolder)
{
    // For a system effect the effect's own folder is dropped: /d/scene/sea/sea.swf gives
    // /d/scene/sea.png. If the direct parent has another name, only the extension changes, as for
    // scene/sea.swf. With system false the path comes back unchanged.
    struct Case {
        const char* path;
        int type;
        bool system;
        const char* thumbnail;
    } cases[] = {
        {"/d/scene/sea/sea.swf", 6, true, "/d/scene/sea.png"},
        {"/d/filter/warm/warm.flt", 1, true, "/d/filter/warm.png"},
        {"/d/visualeffect/mirror.png", 2, true, "/d/visualeffect/mirror.png"},
        {"/d/local/scene/beach.day.png", 6, false, "/d/local/scene/beach.day.png"},
        {"", 6, true, ""},
        {"/v/EffectSystem/scene/abc/abc.swf", 6, true, "/v/EffectSystem/scene/abc.png"},
        // The name earlier in the path (a longer folder name, a home folder
        // named like the effect) is not the effect's folder.
        {"/v/EffectSystem/scene/xabcx/abc/abc.swf", 6, true, "/v/EffectSystem/scene/xabcx/abc.png"},
        {"/home/glow/.local/share/v/EffectSystem/light/glow/glow.swf", 8, true,
         "/home/glow/.local/share/v/EffectSystem/light/glow.png"},
        {"/home/sea/v/EffectSystem/scene/sea.swf", 6, true, "/home/sea/v/EffectSystem/scene/sea.png"},
        {"/v/EffectSystem/visualeffect/mirror.png", 2, true, "/v/EffectSystem/visualeffect/mirror.png"},
        {"/home/u/mine.jpg", 7, false, "/home/u/mine.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EffectCellFiles::thumbnailPath(QString::fromUtf8(c.path), c.type, c.system),
                  QString::fromUtf8(c.thumbnail))
            << c.path;
}

} // namespace
