// A user plays a clip of their own from the Media tab as the camera's
// picture and records it: the recording holds the clip's pictures in their
// order, each at its own time on the clip's clock, however late the player
// showed it. The clip is heard at the volume the user left it at. A second
// click on its row pauses it, a third plays it on.
#include "tests/journeys/ClientPicture.h"
#include "tests/journeys/PlayedClip.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/support/NumberedMedia.h"

#include <QSettings>
#include <pulse/simple.h>

#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace played_clip;

constexpr int kSeconds = 20, kPerSecond = 30;

} // namespace

TEST(RecordAPlayedClip, TheRecordingHoldsTheClipsPicturesInOrderOnItsOwnClock)
{
    JourneyProgram program;
    const std::string clip = program.profile().root() + "/clip.mp4";
    ASSERT_TRUE(numbered_media::writeClip(clip, QSize(1280, 720), kSeconds, kPerSecond));
    storeVideoList(program, clip);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();

    ASSERT_NO_FATAL_FAILURE(playTheClip(program));
    program.clickScreen(kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    fs::path file;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = onlyFileIn(folder)).empty(); }, 60s))
        << program.output();
    program.keepScreenshot("recording-the-clip");
    // Five seconds of the clip, then the user stops the recording.
    const auto stop = std::chrono::steady_clock::now() + 5s;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= stop; }, 10s);
    program.clickScreen(kRecordButton);
    program.keepScreenshot("recorded");

    DecodedMedia media;
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            media = decodeMedia(file.string());
            return !media.pictures.empty() && media.pictures.back().time - media.pictures.front().time >= 3.0;
        },
        60s))
        << file << ": " << media.pictures.size() << " pictures, the first numbered "
        << (media.pictures.empty() ? -2 : media.pictures.front().number);
    // Each of the clip's pictures once, in order: a busy machine may make
    // the player skip one or show one again, never go back.
    std::vector<DecodedMedia::Picture> clipPictures;
    for (const auto& p : media.pictures)
        if (p.number >= 0 && p.number < kSeconds * kPerSecond)
            clipPictures.push_back(p);
    // The program records at its own picture rate (15 a second unless the
    // user chose more): the clip is thinned to it, evenly.
    ASSERT_GE(clipPictures.size(), std::size_t(15 * 3)) << media.pictures.size() << " pictures";
    for (std::size_t i = 1; i < clipPictures.size(); ++i)
        EXPECT_GE(clipPictures[i].number, clipPictures[i - 1].number) << "picture " << i;
    // Each at its time on the clip's clock, not when the player got round
    // to showing it: a picture's place in the recording and its number agree
    // within the 40 ms that keep sound and picture together (the player's
    // clock, which the sound follows, may run a little apart from ours).
    std::vector<double> offsets;
    for (std::size_t i = 0; i < clipPictures.size(); ++i)
        if (i == 0 || clipPictures[i].number != clipPictures[i - 1].number)
            offsets.push_back(clipPictures[i].time - double(clipPictures[i].number) / kPerSecond);
    std::vector<double> sorted = offsets;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    // The player tells no picture's own time, only when it shows it; a
    // machine loaded to several times its processors shows a few pictures
    // more than a period late, and those land a place further on (seen:
    // up to one in nine at a load of four times the processors). A
    // recording placed by when pictures came, not by the clip's clock,
    // misses on most of them.
    int off = 0;
    for (double o : offsets)
        off += std::abs(o - median) > 0.040;
    EXPECT_LE(off, int(offsets.size()) / 5) << "of " << offsets.size() << " pictures";
}

// The volume the user left the player at (a quarter) holds from the clip's
// first beep on: the loudest sample heard in its first seconds is about a
// quarter of the clip's own.
TEST(RecordAPlayedClip, TheClipIsHeardAtTheStoredVolumeFromItsFirstMoment)
{
    PulseTestServer sound;
    if (!sound.running())
        GTEST_SKIP() << "pulseaudio cannot start here";
    JourneyProgram program;
    const std::string clip = program.profile().root() + "/clip.mp4";
    ASSERT_TRUE(numbered_media::writeClip(clip, QSize(1280, 720), kSeconds, kPerSecond));
    storeVideoList(program, clip);
    QSettings(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat)
        .setValue("VideoVolume/VideoVolumeValue", 25);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();

    pa_sample_spec format {PA_SAMPLE_S16LE, 48000, 2};
    int error = 0;
    pa_simple* heard = pa_simple_new(
        nullptr, "journey", PA_STREAM_RECORD, "test_sink.monitor", "heard", &format, nullptr, nullptr, &error);
    ASSERT_NE(heard, nullptr) << error;
    ASSERT_NO_FATAL_FAILURE(playTheClip(program));
    // From the first sound on, two seconds (two beeps) of 100 ms pieces;
    // at most a minute for the sound to come.
    std::vector<std::int16_t> piece(4800 * 2);
    int loudest = 0, piecesHeard = 0;
    for (int i = 0; i < 600 && piecesHeard < 20; ++i) {
        ASSERT_EQ(pa_simple_read(heard, piece.data(), piece.size() * 2, &error), 0) << error;
        int here = 0;
        for (std::int16_t v : piece)
            here = std::max(here, std::abs(int(v)));
        if (here > 0 || piecesHeard > 0) {
            ++piecesHeard;
            loudest = std::max(loudest, here);
        }
    }
    pa_simple_free(heard);
    // The clip's beeps peak at 12000.
    EXPECT_GT(loudest, 12000 / 8) << program.output();
    EXPECT_LT(loudest, 12000 * 4 / 10) << "at a quarter";
}

// The clip ends while the recording and the microphone go on: the
// recording goes on to its end with what camera programs are shown
// meanwhile (the clip's last picture while it is fresh, then the standby
// picture), at the recording's own rate, and its sound ends with its
// pictures.
TEST(RecordAPlayedClip, AClipThatEndsBeforeTheStopLeavesPicturesToTheRecordingsEnd)
{
    // The microphone's sound goes on after the clip's.
    PulseTestServer sound;
    if (!sound.running())
        GTEST_SKIP() << "pulseaudio cannot start here";
    JourneyProgram program;
    const std::string clip = program.profile().root() + "/clip.mp4";
    // Long enough that the user, on a busy machine, starts the recording
    // while the clip still plays.
    ASSERT_TRUE(numbered_media::writeClip(clip, QSize(1280, 720), 8, kPerSecond));
    storeVideoList(program, clip);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();

    ASSERT_NO_FATAL_FAILURE(playTheClip(program));
    program.clickScreen(kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    fs::path file;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = onlyFileIn(folder)).empty(); }, 60s))
        << program.output();
    const auto started = std::chrono::steady_clock::now();
    // The clip is over once the preview offers to open the camera again (a
    // blue button where the clip's grey pictures were).
    const QPoint button = program.onScreen(panels::kOpenCamera + QPoint(-80, -12));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            const QRgb p = program.display().pixel(button);
            return qBlue(p) > 150 && qRed(p) < 100;
        },
        60s))
        << program.output();
    // Camera programs are shown the standby picture then.
    const QImage standby = client_picture::standbyPicture(1280, 720);
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return client_picture::samePicture(client_picture::clientPicture(program), standby); }, 60s));
    // Three seconds more, then the user stops the recording.
    const auto stop = std::chrono::steady_clock::now() + 3s;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= stop; }, 10s);
    program.clickScreen(kRecordButton);
    const double recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    program.keepScreenshot("clip-ended-recorded");

    // The file once the program finished it (after the stop, once the
    // pictures and sound handed before it are in) and it stopped growing.
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return program.log().find("recording finished: " + file.string()) != std::string::npos; }, 120s))
        << program.log();
    DecodedMedia media;
    std::size_t before = 0;
    auto nextLook = std::chrono::steady_clock::now();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            if (std::chrono::steady_clock::now() < nextLook)
                return false;
            nextLook = std::chrono::steady_clock::now() + 1500ms;
            media = decodeMedia(file.string());
            const bool still = media.pictures.size() > 30 && media.pictures.size() == before;
            before = media.pictures.size();
            return still;
        },
        90s))
        << file;
    // The clip's last picture came at least three seconds before the stop:
    // the recording's pictures go on that long after it (the clip's own
    // numbers tell where it came in the recording).
    int lastNumber = -1;
    double clipEnd = 0;
    for (const auto& p : media.pictures)
        if (p.number > lastNumber) {
            lastNumber = p.number;
            clipEnd = p.time;
        }
    ASSERT_GE(lastNumber, 0) << media.pictures.size() << " pictures";
    const double lastPicture = media.pictures.back().time;
    EXPECT_GE(lastPicture, clipEnd + 2.5)
        << "the clip's last picture (" << lastNumber << ") at " << clipEnd << " s, recorded for " << recorded << " s";
    // Past the two seconds for which camera programs still get the clip's
    // last picture (counted from when the player showed it, which a busy
    // machine makes later than its place on the clip's clock): the standby
    // picture, as often as the recording's own pictures come.
    const double standbyLuma = client_picture::standbyLuma(640, 480);
    ASSERT_GT(std::abs(standbyLuma - media.pictures.front().luma), 10) << "the two pictures tell apart";
    int late = 0, standbyPictures = 0;
    for (const auto& p : media.pictures)
        if (p.time > clipEnd + 3.0) {
            ++late;
            standbyPictures += p.number < 0 && std::abs(p.luma - standbyLuma) <= 4;
        }
    EXPECT_GE(late, int((lastPicture - clipEnd - 3.0) * 10)) << "pictures after the clip's end";
    EXPECT_EQ(standbyPictures, late) << "the standby picture, not the clip's last";
    // The sound runs to the end of the last picture.
    ASSERT_FALSE(media.sound.empty());
    const double frame = 1024.0 / numbered_media::kRate;
    const double pictureEnd = lastPicture + (lastPicture - media.pictures[media.pictures.size() - 2].time);
    EXPECT_NEAR(media.sound.back().first, pictureEnd, frame + 0.005);
}

// The user pauses the playing clip with a second click on its row and plays
// it on with a third. Paused, the preview keeps the clip's picture and the
// clip does not end, however long the pause; and the log does not tell, every
// 5 s, of a player that fell behind on a busy machine (a user who paused so
// read that the clip had frozen). What it says of pictures a busy machine
// did leave out before the pause may come once during it. Played on, the
// clip goes on to its end.
TEST(RecordAPlayedClip, ASecondClickOnItsRowPausesTheClipAndAThirdPlaysItOn)
{
    JourneyProgram program;
    const std::string clip = program.profile().root() + "/clip.mp4";
    ASSERT_TRUE(numbered_media::writeClip(clip, QSize(1280, 720), 3, kPerSecond));
    storeVideoList(program, clip);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();

    ASSERT_NO_FATAL_FAILURE(playTheClip(program));
    const QPoint row = program.onScreen(kFirstVideo);
    // A moment later, as a user clicks again: not a double click.
    const auto again = std::chrono::steady_clock::now() + 1s;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= again; }, 5s);
    program.display().click(row);
    const std::size_t paused = program.log().size();
    // Longer than the clip and than two of the log's 5-s reports.
    const auto stop = std::chrono::steady_clock::now() + 11s;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= stop; }, 20s);
    program.keepScreenshot("paused");
    const QPoint preview = program.onScreen(panels::kPreviewUpper);
    EXPECT_TRUE(nearColour(program.display().pixel(preview), 30, 30, 30, 20)) << "the clip's picture is gone";
    const QPoint button = program.onScreen(panels::kOpenCamera + QPoint(-80, -12));
    const auto cameraOffered = [&] {
        const QRgb p = program.display().pixel(button);
        return qBlue(p) > 150 && qRed(p) < 100;
    };
    EXPECT_FALSE(cameraOffered()) << "the paused clip ended";
    const std::string said = program.log().substr(paused);
    EXPECT_LE(JourneyProgram::occurrences(said, "fell behind"), 1) << said;

    program.display().click(row);
    EXPECT_TRUE(JourneyDisplay::waitUntil(cameraOffered, 60s)) << "the clip does not play on to its end\n"
                                                               << program.log();
    program.keepScreenshot("played-on");
}
