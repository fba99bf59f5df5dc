/*
 * Checks the rules behind the main screen that need no window: file names and snapshot writing,
 * clearing of leftover recordings, clock texts, layouts, microphone calls, frame rate, push
 * settings and renaming. Most tests walk a table of inputs and expected results in one loop. The
 * file tests work in temporary folders of their own, so no test depends on another having run.
 * Small helpers build dates, empty files and FLV or MP4 bytes, and a recording sink turns the
 * microphone's actions into a list of texts that can be compared in order.
 */
#include "ui/mainscreen/core/ClockTexts.h"
#include "ui/mainscreen/core/FrameRateRule.h"
#include "ui/mainscreen/core/LeftoverRecordings.h"
#include "ui/mainscreen/core/MediaFileNames.h"
#include "ui/mainscreen/core/MicrophoneState.h"
#include "ui/mainscreen/core/PushSettings.h"
#include "ui/mainscreen/core/RecordedFile.h"
#include "ui/mainscreen/core/ScreenLayout.h"

#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds a local time from plain figures, so an expected file name can be read straight off the
// arguments.
QDateTime at(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// Creates an empty file, or empties one that exists. A failed ASSERT leaves this helper alone, and
// the calling test goes on with the failure recorded.
void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// with non-empty bytes also proves that the file is there.
QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Padding keeps different moments apart. Without it, 12 January 01:02:03 and 2 November 01:02:03
// would both read 2026112123; padded they are 20260112010203 and 20261102010203.
TEST(MediaFileNames, RecordingNamesArePaddedWithTheStoredExtension)
{
    QTemporaryDir dir;
    struct Case {
        QDateTime time;
        bool flv;
        const char* name;
    } cases[] = {
        {at(2026, 1, 2, 9, 5, 7), true, "20260102090507.flv"},
        {at(2026, 1, 2, 9, 5, 7), false, "20260102090507.mp4"},
        {at(2026, 1, 12, 1, 2, 3), true, "20260112010203.flv"},
        {at(2026, 11, 2, 1, 2, 3), true, "20261102010203.flv"},
        {at(2026, 12, 31, 23, 59, 59), true, "20261231235959.flv"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaFileNames::recordingPath(dir.path(), c.time, c.flv), dir.filePath(c.name)) << c.name;
}

TEST(MediaFileNames, ANameThatExistsGetsTheNextFreeSuffix)
{
    QTemporaryDir dir;
    const QDateTime t = at(2026, 1, 11, 2, 3, 4);
    const QString first = MediaFileNames::recordingPath(dir.path(), t, false);
    // Putting each path on disk before the next call makes the second call meet one taken name and
    // the third two, which gives the plain name, then _1, then _2.
    touch(first);
    const QString second = MediaFileNames::recordingPath(dir.path(), t, false);
    touch(second);
    const QString third = MediaFileNames::recordingPath(dir.path(), t, false);
    EXPECT_EQ(QFileInfo(first).fileName(), "20260111020304.mp4");
    EXPECT_EQ(QFileInfo(second).fileName(), "20260111020304_1.mp4");
    EXPECT_EQ(QFileInfo(third).fileName(), "20260111020304_2.mp4");
    // Another format of the same second is no clash.
    EXPECT_EQ(QFileInfo(MediaFileNames::recordingPath(dir.path(), t, true)).fileName(), "20260111020304.flv");
}

// The name is the fourteen figures of the time followed by three of the random number: 42 becomes
// 042, and 1999 keeps its last three figures, 999, so the length stays the same.
TEST(MediaFileNames, SnapshotNamesCarryThePaddedRandomFigure)
{
    QTemporaryDir dir;
    struct Case {
        QDateTime time;
        int random;
        const char* name;
    } cases[] = {
        {at(2026, 1, 3, 9, 5, 7), 42, "20260103090507042.jpg"},
        {at(2026, 1, 11, 2, 3, 4), 5, "20260111020304005.jpg"},
        {at(2026, 11, 1, 2, 3, 4), 5, "20261101020304005.jpg"},
        {at(2026, 11, 1, 2, 3, 4), 1999, "20261101020304999.jpg"},
    };
    // Unlike a call that just asks for a path, this one also writes the file, so earlier calls
    // decide which names are taken for later ones. The four names in the table differ, so none of
    // them gets a suffix.
    const auto create = [&dir](const QDateTime& time, int random) {
        return MediaFileNames::writeSnapshot(dir.path(), time, random, "picture");
    };
    for (const auto& c : cases)
        EXPECT_EQ(create(c.time, c.random), dir.filePath(c.name)) << c.name;
    // The first name is made now: the same moment again takes the next.
    EXPECT_EQ(create(at(2026, 1, 11, 2, 3, 4), 5), dir.filePath("20260111020304005_1.jpg"));
}

// In a folder others can write to, a link named like the next file (to a
// file of the user's or to nowhere yet) is a taken name: the file is made
// under the next name, and what the link points at stays as it was.
TEST(MediaFileNames, ALinkIsATakenNameAndIsNeverFollowed)
{
    QTemporaryDir dir, elsewhere;
    const QString kept = elsewhere.filePath("kept");
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    const QDateTime t = at(2026, 1, 11, 2, 3, 4);
    // A dangling link is the harder case: an existence test that follows links says the name is
    // free, and opening it for writing would create the target.
    struct Case {
        const char* what;
        QString target;
    } cases[] = {{"dangling", elsewhere.filePath("nothing-yet")}, {"to a file", kept}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case with an empty folder. The links and the _1.jpg of the case before would
        // otherwise still be there: making the links again would fail and the next free picture
        // name would be _2.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        ASSERT_TRUE(QFile::link(c.target, dir.filePath("20260111020304.mp4")));
        ASSERT_TRUE(QFile::link(c.target, dir.filePath("20260111020304.jpg")));
        EXPECT_EQ(MediaFileNames::recordingPath(dir.path(), t, false), dir.filePath("20260111020304_1.mp4"));
        // The arguments are folder, base name, extension and content; the suffix goes between base
        // name and extension.
        EXPECT_EQ(MediaFileNames::writeUnique(dir.path(), "20260111020304", ".jpg", "new"),
            dir.filePath("20260111020304_1.jpg"));
        EXPECT_EQ(contentsOf(dir.filePath("20260111020304_1.jpg")), "new");
        // This check follows nothing but a plain path in the other folder, so it turns true as
        // soon as a write goes through the dangling link.
        EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("nothing-yet")));
        EXPECT_EQ(contentsOf(kept), "mine");
    }
    // A folder that takes no file gives no name.
    EXPECT_TRUE(MediaFileNames::writeUnique(dir.filePath("no-such-folder"), "a", ".jpg", "new").isEmpty());
}

// A snapshot cut off in mid-write, by a kill or a full disk, never shows
// under a snapshot's name: the earlier snapshot stays as it was and a
// dangling link named as the next one is still not followed. The kill
// leaves at most a hidden temporary (no list shows it, the next start
// sweeps it); the full disk is told and leaves nothing.
TEST(MediaFileNames, ASnapshotAppearsWholeOrNotAtAll)
{
    QTemporaryDir dir, elsewhere;
    const QDateTime t = at(2026, 1, 11, 2, 3, 4);
    const QString earlier = MediaFileNames::writeSnapshot(dir.path(), t, 5, "earlier picture");
    ASSERT_EQ(earlier, dir.filePath("20260111020304005.jpg"));
    // With the plain name held by a file and _1 by this link, the next snapshot of the same moment
    // and figure has to end up as _2.
    const QString link = dir.filePath("20260111020304005_1.jpg");
    ASSERT_TRUE(QFile::link(elsewhere.filePath("nothing-yet"), link));
    // In the order a listing sorted by name returns them, since the joined texts are compared as a
    // whole.
    const QStringList named = {"20260111020304005.jpg", "20260111020304005_1.jpg"};
    // Entry names, hidden ones too, or only those a list shows.
    const auto names = [](const QString& folder, QDir::Filters filters) {
        // QDir::System is needed for the dangling link, which Qt leaves out of a listing without
        // it.
        return QDir(folder).entryList(filters | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    };
    // Includes hidden entries, so a temporary left behind shows up here although it is absent from
    // the plain file list.
    const auto everything = [&names](const QString& folder) {
        return names(folder, QDir::AllEntries | QDir::Hidden).join(QLatin1Char(' ')).toStdString();
    };
    // Run after each interrupted write: the visible names are unchanged, the earlier picture keeps
    // its bytes, the link still points where it did, and nothing has appeared in the folder it
    // points into.
    const auto unharmed = [&] {
        EXPECT_EQ(names(dir.path(), QDir::Files).join(QLatin1Char(' ')).toStdString(),
            named.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(contentsOf(earlier), "earlier picture");
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), elsewhere.filePath("nothing-yet"));
        EXPECT_EQ(everything(elsewhere.path()), "");
    };
    // 262144 bytes, twice the limit of 131072 set below, so the write is sure to hit the limit
    // part of the way through.
    const QByteArray picture(256 * 1024, 'p');

    // Killed when the disk has taken half of the picture.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must not run on into the rest of the test. If the limit never stops it, _exit ends
    // it without destructors, so the temporary folders are not deleted under the parent, and the
    // parent's check for SIGKILL then fails.
    if (child == 0) {
        // The system raises SIGXFSZ when a write passes the file size limit. Turning it into
        // SIGKILL, which cannot be caught, ends the process on the spot, with no chance for
        // clean-up code to run.
        std::signal(SIGXFSZ, [](int) { ::kill(::getpid(), SIGKILL); });
        // The current limits are read first so that the hard limit is passed back unchanged and
        // just the soft one is lowered. The change is made in the child, so the parent can still
        // write whole files.
        rlimit half {};
        ::getrlimit(RLIMIT_FSIZE, &half);
        half.rlim_cur = rlim_t(picture.size() / 2);
        ::setrlimit(RLIMIT_FSIZE, &half);
        MediaFileNames::writeSnapshot(dir.path(), t, 5, picture);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit means that the limit was never reached, and the checks after it would then
    // prove nothing about an interrupted write.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    unharmed();
    // Kept as the yardstick for the full disk case: whatever the kill left may stay, but a failed
    // write must add nothing to it.
    const std::string afterKill = everything(dir.path());
    // The leading dot hides the temporary, and the rest is the wanted name, a part mark and six
    // letters or digits. The loop also passes when no temporary is left at all.
    const QRegularExpression temporary(QStringLiteral("^\\.20260111020304005\\.jpg\\.part-[A-Za-z0-9]{6}$"));
    for (const QString& name : names(dir.path(), QDir::AllEntries | QDir::Hidden))
        EXPECT_TRUE(named.contains(name) || temporary.match(name).hasMatch()) << name.toStdString();

    // A full disk: no path to show, and nothing more in the folder.
    {
        // The limit object lives for this block alone, because the write that follows needs room
        // for all 262144 bytes.
        const FileSizeLimit full(rlim_t(picture.size() / 2));
        EXPECT_EQ(MediaFileNames::writeSnapshot(dir.path(), t, 5, picture), QString());
    }
    unharmed();
    EXPECT_EQ(everything(dir.path()), afterKill);

    // With room again the whole picture takes the next free name.
    EXPECT_EQ(MediaFileNames::writeSnapshot(dir.path(), t, 5, picture), dir.filePath("20260111020304005_2.jpg"));
    EXPECT_EQ(contentsOf(dir.filePath("20260111020304005_2.jpg")), picture);
    EXPECT_EQ(contentsOf(earlier), "earlier picture");
    EXPECT_EQ(everything(elsewhere.path()), "");
}

// The search counts up from the given number and stops at the first gap: from 3, with 3 and 4
// taken, it gives 5, while from 1 it gives 1 whatever is taken further up.
TEST(MediaFileNames, EffectPicturesTakeTheFirstFreeNumber)
{
    QTemporaryDir dir;
    touch(dir.filePath("effect pictrue3.jpg"));
    touch(dir.filePath("effect pictrue4.jpg"));
    EXPECT_EQ(MediaFileNames::effectPicturePath(dir.path(), "effect pictrue", 3), dir.filePath("effect pictrue5.jpg"));
    EXPECT_EQ(MediaFileNames::effectPicturePath(dir.path(), "effect pictrue", 1), dir.filePath("effect pictrue1.jpg"));
}

namespace leftovers {

// Writes the lowest bytes of the value, highest first: 305 in 3 bytes is 00 01 31. Higher bytes
// are dropped without notice, so the value must fit the length.
QByteArray bigEndian(quint32 value, int length)
{
    QByteArray bytes;
    for (int i = length - 1; i >= 0; --i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// A tag is an 11-byte head (type, 3-byte data size, 7 zero bytes for time and stream), the data,
// and a 4-byte trailer that counts head and data. With 4 bytes of data the size field says 4, the
// trailer 15, and the whole takes 19 bytes.
QByteArray flvTag(int type, const QByteArray& data)
{
    return char(type) + bigEndian(quint32(data.size()), 3) + QByteArray(7, '\0') + data
        + bigEndian(quint32(11 + data.size()), 4);
}

// An FLV as the file writer begins it: header, metadata, the two sequence
// headers; then, when asked, a picture.
QByteArray flv(bool picture, bool sound = false)
{
    // The explicit length matters in these literals: they contain zero bytes, at which a plain C
    // string would end. The 9-byte header is followed by a zero size, as no tag comes before the
    // first one.
    QByteArray bytes = QByteArray("FLV\x01\x05\0\0\0\x09", 9) + bigEndian(0, 4);
    bytes += flvTag(18, QByteArray("\x02\0\x0aonMetaData", 13) + QByteArray(40, '\0'));
    // The second data byte tells the tags apart: it is 0 in the two sequence headers here and 1 in
    // the picture and sound tags added below, which are what makes a file worth keeping.
    bytes += flvTag(9, QByteArray("\x17\0\0\0\0", 5) + QByteArray(30, 'p'));
    bytes += flvTag(8, QByteArray("\xaf\0\x12\x10", 4));
    if (picture)
        bytes += flvTag(9, QByteArray("\x17\x01\0\0\0", 5) + QByteArray(300, 'k'));
    if (sound)
        bytes += flvTag(8, QByteArray("\xaf\x01", 2) + QByteArray(60, 's'));
    return bytes;
}

// The size field counts its own 4 bytes and the 4 of the type as well, so a body of 100 bytes
// gives a box of 108. The type must have four characters.
QByteArray box(const char* type, const QByteArray& body)
{
    return bigEndian(quint32(8 + body.size()), 4) + QByteArray(type, 4) + body;
}

// An MP4 as the file writer begins it: "ftyp" and an empty "moov"; then,
// when asked, a fragment.
QByteArray mp4(bool fragment)
{
    QByteArray bytes = box("ftyp", "isom\0\0\x02\0isomiso6mp41") + box("moov", box("mvhd", QByteArray(100, '\0')));
    // The media of such a file lies in its fragments, so without this pair there is nothing to
    // play.
    if (fragment)
        bytes += box("moof", box("mfhd", QByteArray(8, '\0'))) + box("mdat", QByteArray(500, 'm'));
    return bytes;
}

} // namespace leftovers

// A kill leaves recordings with nothing playable in them: the next start
// removes those the program named and nothing else, whatever it holds.
TEST(LeftoverRecordings, OnlyTheProgramsOwnRecordingsThatHoldNothingGo)
{
    using namespace leftovers;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file goes when both its name and its content say so. The name needs fourteen figures,
    // perhaps a suffix such as _1, and .flv or .mp4. The content must be empty or a beginning
    // without picture or sound; sound alone is enough to keep it, and so are bytes that are no
    // recording. The cut case has 30 bytes: 13 up to the first tag, then 17 of the 68 in the
    // metadata tag.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool goes;
    } cases[] = {
        {"20261215101010.flv", QByteArray(), true},
        {"20261215101011.mp4", QByteArray(), true},
        {"20261215101012.flv", flv(false), true},
        {"20261215101012_1.flv", flv(false).left(30), true}, // cut inside a tag
        {"20261215101013.mp4", mp4(false), true},
        {"20261215101014.flv", flv(true), false},
        {"20261215101015.flv", flv(false, true), false},
        {"20261215101016.mp4", mp4(true), false},
        {"20261215101017_2.mp4", QByteArray(70000, '\0'), false}, // longer than any header
        {"20261215101018.flv", QByteArray("not a recording"), false},
        {"holiday.flv", QByteArray(), false}, // the user's own name
        {"20261215101019.flv.part", QByteArray(), false},
        {"2026121510102.flv", flv(false), false}, // a figure short
        {"20261215101021.avi", QByteArray(), false},
    };
    for (const Case& c : cases) {
        // The file object ends with each pass, which flushes and closes it before removeIn looks
        // at the folder.
        QFile file(dir.filePath(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
    }
    // A link with the program's kind of name, to an empty file elsewhere.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath("20261215101022.flv");
    // The target is empty and well named, so it would qualify for removal if the link were
    // followed.
    touch(target);
    ASSERT_TRUE(QFile::link(target, dir.filePath("20261215101022.flv")));

    const QStringList removed = LeftoverRecordings::removeIn(dir.path());
    for (const Case& c : cases)
        EXPECT_EQ(!QFileInfo::exists(dir.filePath(c.name)), c.goes) << c.name;
    // The returned list must match what vanished: five cases are marked to go, and the link is not
    // among them.
    EXPECT_EQ(removed.size(), 5);
    // isSymLink asks about the link itself, whereas exists would answer for its target.
    EXPECT_TRUE(QFileInfo(dir.filePath("20261215101022.flv")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Position and duration let the minutes run past 59, while elapsed time splits off hours: 4520
// seconds is 75:20 but 01:15:20. Elapsed time drops whole days, so 86401 less 86400 leaves
// 00:00:01, where the other two go on to 1440:01.
TEST(ClockTexts, PositionDurationAndElapsed)
{
    struct Case {
        int seconds;
        const char* position;
        const char* duration;
        const char* elapsed;
    } cases[] = {
        {0, "00:00", "/00:00", "00:00:00"},
        {5, "00:05", "/00:05", "00:00:05"},
        {65, "01:05", "/01:05", "00:01:05"},
        {307, "05:07", "/05:07", "00:05:07"},
        {4520, "75:20", "/75:20", "01:15:20"},
        {86399, "1439:59", "/1439:59", "23:59:59"},
        {86401, "1440:01", "/1440:01", "00:00:01"}, // the clock starts again after a day
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockTexts::position(c.seconds), c.position);
        EXPECT_EQ(ClockTexts::duration(c.seconds), c.duration);
        EXPECT_EQ(ClockTexts::elapsedText(c.seconds), c.elapsed);
    }
}

// 62 * 60 + 5 gives /62:05, with no hour part. A negative length reads as zero.
TEST(ClockTexts, DurationCountsMinutesPastTheHour)
{
    struct {
        int seconds;
        const char* text;
    } cases[] = {{62 * 60 + 5, "/62:05"}, {59, "/00:59"}, {75 * 60, "/75:00"}, {0, "/00:00"}, {-3, "/00:00"}};
    for (const auto& c : cases)
        EXPECT_EQ(ClockTexts::duration(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
}

// The caller carries the state from one call to the next. There are three steps, -90, 90 and 0, so
// the fourth call repeats the first and leaves the state at 1.
TEST(ScreenLayout, RotationSteps)
{
    int state = 0;
    std::vector<int> degrees;
    for (int i = 0; i < 4; ++i) {
        const auto r = ScreenLayout::nextRotation(state);
        state = r.state;
        degrees.push_back(r.degrees);
    }
    EXPECT_EQ(degrees, (std::vector<int>{-90, 90, 0, -90}));
    EXPECT_EQ(state, 1);
}

TEST(ScreenLayout, GeometryOfTheTwoLayouts)
{
    const auto& v = ScreenLayout::geometry(true);
    const auto& h = ScreenLayout::geometry(false);
    // The first rectangle comes from the vertical layout and the second holds the figures it must
    // have, despite the field's name; the other layout is checked after the loop. Points are
    // wrapped in a rectangle with a default size so that one table serves both kinds, as equal
    // sizes leave just the position to compare.
    struct Case {
        const char* item;
        QRect vertical, horizontal;
    } cases[] = {
        {"tab panel", QRect(v.tabPanel, QSize()), QRect(QPoint(456, 50), QSize())},
        {"video", v.video, QRect(90, 0, 360, 640)},
        {"inset", v.inset, QRect(240, 0, 120, 212)},
        {"open camera", QRect(v.openCamera, QSize()), QRect(QPoint(89, 315), QSize())},
        {"record time", QRect(v.recordTime, QSize()), QRect(QPoint(260, 10), QSize())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.vertical, c.horizontal) << c.item;
    // In both layouts the inset's x and width add up to the video's width: 460 + 180 = 640 here,
    // and 240 + 120 = 360 in the vertical one.
    EXPECT_EQ(h.video, QRect(0, 0, 640, 480));
    EXPECT_EQ(h.inset, QRect(460, 0, 180, 135));
    EXPECT_EQ(h.tabPanel, QPoint(646, 50));
    EXPECT_EQ(h.openCamera, QPoint(229, 220));
    EXPECT_EQ(h.recordTime, QPoint(540, 10));
    EXPECT_EQ(v.buttonWidth, 90);
    EXPECT_EQ(h.buttonWidth, 70);
    EXPECT_EQ(v.pipToolWidth, 154);
    EXPECT_EQ(h.pipToolWidth, 120);
    EXPECT_EQ(v.outputSize, QSize(360, 640));
    EXPECT_EQ(h.outputSize, QSize(640, 480));
    EXPECT_EQ(v.defaultPicture, ":/Resources/mainui_image/video_default_ver.png");
    EXPECT_EQ(h.defaultPicture, ":/Resources/mainui_image/video_default.png");
    // Both arrays follow the order of the layout's button indexes and must have ButtonCount
    // entries, or the loop reads past their end. In the horizontal row the first button stands
    // rightmost, at 535, and the others run from 35 in steps of 100.
    const QPoint vButtons[] = {{0, 110}, {0, 180}, {0, 250}, {0, 320}, {0, 390}, {0, 460}};
    const QPoint hButtons[] = {{535, 495}, {35, 495}, {135, 495}, {235, 495}, {335, 495}, {435, 495}};
    for (int b = 0; b < ScreenLayout::ButtonCount; ++b) {
        EXPECT_EQ(v.buttons[b], vButtons[b]) << b;
        EXPECT_EQ(h.buttons[b], hButtons[b]) << b;
    }
}

TEST(ScreenLayout, PictureInPictureModeSwaps)
{
    // A swap happens when the mode does not suit the layout: 2 becomes 3 in the vertical one, and
    // 3 becomes 2 in the horizontal one. Otherwise the result is empty, which means no change. The
    // picture depends on the mode alone.
    struct Exchange {
        int mode;
        bool vertical;
        std::optional<int> result;
        const char* picture; // set before the swap
    } exchanges[] = {
        {2, true, 3, ":/Resources/mainui_image/exchange_tb.png"},
        {3, false, 2, ":/Resources/mainui_image/exchange_lr.png"},
        {2, false, std::nullopt, ":/Resources/mainui_image/exchange_tb.png"},
        {3, true, std::nullopt, ":/Resources/mainui_image/exchange_lr.png"},
        {1, true, std::nullopt, ":/Resources/mainui_image/exchange_ms.png"},
        {0, false, std::nullopt, ""},
    };
    for (const auto& e : exchanges) {
        EXPECT_EQ(ScreenLayout::exchangedPipMode(e.mode, e.vertical), e.result) << e.mode << e.vertical;
        EXPECT_EQ(ScreenLayout::exchangePicture(e.mode), e.picture) << e.mode;
    }

    // Checked picks the mode that suits the layout, 3 for vertical and 2 for horizontal; unchecked
    // gives 1 in both.
    struct Choice {
        bool checked, vertical;
        int mode;
        const char* picture;
    } choices[] = {
        {true, true, 3, ":/Resources/mainui_image/exchange_tb.png"},
        {true, false, 2, ":/Resources/mainui_image/exchange_lr.png"},
        {false, true, 1, ":/Resources/mainui_image/exchange_ms.png"},
        {false, false, 1, ":/Resources/mainui_image/exchange_ms.png"},
    };
    for (const auto& c : choices) {
        const auto got = ScreenLayout::pipModeChoice(c.checked, c.vertical);
        EXPECT_EQ(got.mode, c.mode);
        EXPECT_EQ(got.exchangePicture, c.picture);
    }
}

// Popped out, each side is three quarters of the normal size: 640x480 becomes 480x360, and 360x640
// becomes 270x480. The close button starts 30 from the right edge, at 450 or 240. Window and
// button are empty when not popped out, but the resolution is given in all four cases.
TEST(ScreenLayout, PopoutSizes)
{
    struct Case {
        bool popped, horizontal;
        std::optional<QSize> window;
        std::optional<QPoint> close;
        QSize ui;
    } cases[] = {
        {false, true, std::nullopt, std::nullopt, QSize(640, 480)},
        {false, false, std::nullopt, std::nullopt, QSize(360, 640)},
        {true, true, QSize(480, 360), QPoint(450, 0), QSize(480, 360)},
        {true, false, QSize(270, 480), QPoint(240, 0), QSize(270, 480)},
    };
    for (const auto& c : cases) {
        const auto got = ScreenLayout::popoutSize(c.popped, c.horizontal);
        EXPECT_EQ(got.window, c.window);
        EXPECT_EQ(got.closeButton, c.close);
        EXPECT_EQ(got.uiResolution, c.ui);
    }
    EXPECT_EQ(ScreenLayout::popoutOffset(true), QPoint(86, 156));
    EXPECT_EQ(ScreenLayout::popoutOffset(false), QPoint(141, 86));
}

namespace {

// Writes down what the microphone state asks for, in order, and can be told to refuse the first
// few capture starts.
class RecordingSink : public MicrophoneSink {
public:
    bool startCapture() override
    {
        calls.push_back("start");
        // The count is compared before it drops: set to 1, the first start fails and the second
        // succeeds; set to 0, the first succeeds. The attempt is logged either way.
        return startsLeftToFail-- <= 0;
    }
    void stopCapture() override { calls.push_back("stop"); }
    bool startRender() override
    {
        calls.push_back("render");
        return true;
    }
    void setSoundLevel(int level) override { calls.push_back("level " + std::to_string(level)); }
    void setTestSoundInLevel(int level) override { calls.push_back("test " + std::to_string(level)); }
    std::vector<std::string> calls;
    int startsLeftToFail = 0;
};

} // namespace

// The sound is captured from the start (the microphone unless muted), so
// that a recording has it from its first moment; a recording's start only
// starts what does not run, and never the muted microphone.
TEST(MicrophoneState, CallsOfEachChange)
{
    using Calls = std::vector<std::string>;
    // The calls are compared in full, so a needless extra call fails as surely as a missing one.
    // failedStarts comes last and has a default, so that most cases can leave it out.
    struct Case {
        const char* what;
        std::function<void(MicrophoneState&)> act;
        Calls calls;
        bool muted;
        int saved;
        int failedStarts = 0;
    } cases[] = {
        {"open at start", [](MicrophoneState& m) { m.apply(70, false); }, {"start", "level 70", "render"}, false, 70},
        {"muted at start", [](MicrophoneState& m) { m.apply(70, true); }, {"render"}, true, 70},
        {"mute keeps the stored level",
            [](MicrophoneState& m) {
                // The level handed over on muting, 40, becomes the saved one, ready for a later
                // unmute.
                m.apply(70, false);
                m.setMuted(true, 40);
            },
            {"start", "level 70", "render", "stop"}, true, 40},
        {"unmute restores the kept level",
            [](MicrophoneState& m) {
                // On unmuting, the level handed over, 10, is ignored and the kept 70 is used, sent
                // after the capture has started.
                m.apply(70, true);
                m.setMuted(false, 10);
            },
            {"render", "start", "level 70"}, false, 70},
        {"a recording finds the sound running",
            [](MicrophoneState& m) {
                m.apply(70, false);
                m.keep();
            },
            {"start", "level 70", "render"}, false, 70},
        // The sound engine comes after the screen: the level given at the
        // start reaches the capture when it first starts.
        {"a recording starts what failed to start, with the stored level",
            [](MicrophoneState& m) {
                // The refused start sends no level, yet render still starts. The first keep tries
                // again and then sends 70; the second finds everything running and adds no call.
                m.apply(70, false);
                m.keep();
                m.keep();
            },
            {"start", "render", "start", "level 70"}, false, 70, 1},
        {"a recording leaves the muted microphone off",
            [](MicrophoneState& m) {
                m.apply(70, true);
                m.keep();
            },
            {"render"}, true, 70},
        {"muted from the settings", [](MicrophoneState& m) {
                // The second apply stops the capture but does not start render again, as it
                // already runs.
                m.apply(70, false);
                m.apply(70, true);
            },
            {"start", "level 70", "render", "stop"}, true, 70},
        {"level from the visible pop-up",
            [](MicrophoneState& m) { EXPECT_TRUE(m.changeLevel(33, true)); }, {"level 33", "test 33"}, false, 33},
        {"level while the pop-up is hidden",
            [](MicrophoneState& m) { EXPECT_FALSE(m.changeLevel(33, false)); }, {}, false, 0},
    };
    // A new sink and state for each case, with the sink declared first so that it outlives the
    // state using it. The two level cases make no apply call, so the hidden one also shows the
    // beginning: not muted, with a saved level of 0.
    for (const auto& c : cases) {
        RecordingSink sink;
        sink.startsLeftToFail = c.failedStarts;
        MicrophoneState mic(sink);
        c.act(mic);
        EXPECT_EQ(sink.calls, c.calls) << c.what;
        EXPECT_EQ(mic.muted(), c.muted) << c.what;
        EXPECT_EQ(mic.savedLevel(), c.saved) << c.what;
    }
}

// A stored 0 gives 15 without a look at the file, even if the file says 1. Otherwise the file's
// value decides: 1 gives 30, 0 gives 15, and anything else in the table gives no rate.
TEST(FrameRateRule, StoredChoiceAndTheFileReadAgain)
{
    struct Case {
        int stored;
        int inFile;
        std::optional<int> rate;
        bool fileRead;
    } cases[] = {
        {0, 1, 15, false},
        {1, 1, 30, true},
        {1, 0, 15, true}, // a missing file or key reads as 0
        {2, 2, std::nullopt, true},
        {1, -1, std::nullopt, true},
    };
    for (const auto& c : cases) {
        bool read = false;
        // The reader is passed as a function so that the rule can leave it uncalled, which the
        // flag makes visible.
        const auto got = FrameRateRule::rate(c.stored, [&] {
            read = true;
            return c.inFile;
        });
        EXPECT_EQ(got, c.rate) << c.stored << "/" << c.inFile;
        EXPECT_EQ(read, c.fileRead);
    }
}

TEST(PushSettings, FourteenSizesParsedWidthFirst)
{
    const QStringList& list = PushSettings::resolutions();
    ASSERT_EQ(list.size(), 14);
    EXPECT_EQ(list.first(), "640*480");
    EXPECT_EQ(list[11], "1080*1920");
    EXPECT_EQ(list.last(), "1920*1080");
    // A text must have exactly two parts around the star. Failure is QSize(0, 0), which Qt's
    // isValid accepts, unlike a default QSize, so a caller has to test for an empty size.
    struct Case {
        const char* text;
        QSize size;
    } cases[] = {
        {"1080*1920", QSize(1080, 1920)},
        {"1280*720", QSize(1280, 720)},
        {"640", QSize(0, 0)},
        {"1*2*3", QSize(0, 0)},
        {"", QSize(0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PushSettings::parseResolution(c.text), c.size) << c.text;
}

// Both ends, 1 and 10000, are allowed. The whole text must be a number, so 12a is refused and not
// read as 12, and a refusal is an empty result, never a rate of 0.
TEST(PushSettings, BitRateRange)
{
    struct Case {
        const char* text;
        std::optional<int> rate;
    } cases[] = {
        {"100", 100},
        {"1", 1},
        {"2500", 2500},
        {"10000", 10000},
        {"", std::nullopt},
        {"0", std::nullopt},
        {"10001", std::nullopt},
        {"-5", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PushSettings::bitRate(c.text), c.rate) << c.text;
}

TEST(RecordedFile, RenameKeepsTheFolderAndExtension)
{
    struct Case {
        const char* path;
        const char* name;
        std::optional<QString> result;
    } cases[] = {
        {"/rec/20260102090507.mp4", "holiday", QString("/rec/holiday.mp4")},
        {"/rec/20260102090507.flv", "holiday", QString("/rec/holiday.flv")},
        {"/rec/20260102090507.mp4", "a.b", QString("/rec/a.b.mp4")},
        {"/rec/20260102090507.mp4", "../x", std::nullopt},
        {"/rec/20260102090507.mp4", "..", std::nullopt},
        {"/rec/20260102090507.mp4", "sub/x", std::nullopt},
        {"/rec/20260102090507.mp4", "sub\\x", std::nullopt},
        {"/rec/20260102090507.mp4", "  ", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordedFile::renamedPath(c.path, c.name), c.result) << c.name;
    EXPECT_EQ(RecordedFile::baseName("/rec/20260102090507.mp4"), "20260102090507");
}

// Units change at 1024, and from KB on there are two decimals: 1536 / 1024 is 1.50 KB. The LL in
// the last case makes the product 64-bit, since 3221225472 does not fit a 32-bit int.
TEST(RecordedFile, SizeTexts)
{
    struct Case {
        qint64 bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1.00 KB"}, {1536, "1.50 KB"},
        {5 * 1024 * 1024, "5.00 MB"}, {3LL * 1024 * 1024 * 1024, "3.00 GB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RecordedFile::sizeText(c.bytes), c.text);
}
