#include "tests/support/ChildProcess.h"
#include "tests/support/RecorderEvents.h"
#include "tests/support/LogCapture.h"
#include "src/recorder/Record.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/HeldPort.h"
#include "tests/support/HeldThreads.h"
#include "tests/support/InstrumentedPace.h"
#include "tests/support/RecorderDrops.h"
#include "tests/support/RtmpTestServer.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Decoder complaints about every frame of the file; empty when it plays.
std::string decodeErrors(const std::string& path)
{
    std::string out;
    // Decodes every frame without writing them anywhere: an output muxer would
    // add its own complaints about timestamps that are valid in the file.
    ChildProcess::run("/usr/bin/ffprobe", {"-v", "error", "-show_frames", "-o", "/dev/null", path}, &out);
    return out;
}

using Events = RecorderEvents;

// Hands the recorder pictures at 25 per second and a 440 Hz tone in mixer
// blocks, as the pipeline and the mixer do while they run.
class Feeder {
public:
    explicit Feeder(Record& record, QSize pictureSize = QSize(640, 480))
        : record_(record)
        , size_(pictureSize)
    {
    }

    void run(std::chrono::milliseconds length)
    {
        const auto end = std::chrono::steady_clock::now() + length;
        while (std::chrono::steady_clock::now() < end) {
            QImage frame(size_, QImage::Format_ARGB32);
            frame.fill(QColor::fromHsv((frameNo_ * 7) % 360, 200, 200));
            ++frameNo_;
            record_.add_video_data(frame);
            pendingSamples_ += 32000 / 25;
            while (pendingSamples_ >= 2048) {
                pendingSamples_ -= 2048;
                std::vector<std::int16_t> block(4096);
                for (std::size_t i = 0; i < 2048; ++i, ++sample_)
                    block[2 * i] = block[2 * i + 1]
                        = std::int16_t(6000 * std::sin(2 * M_PI * 440 * double(sample_) / 32000));
                record_.add_audio_data(block.data(), 8192);
            }
            std::this_thread::sleep_for(40ms);
        }
    }

private:
    Record& record_;
    QSize size_;
    int frameNo_ = 0;
    int pendingSamples_ = 0;
    std::int64_t sample_ = 0;
};

// Waits until the recorder thread has written this much picture to the file
// (it lags the callers when the machine is busy).
void waitForFileTime(Record& record, unsigned ms)
{
    for (int i = 0; i < 500 && record.getFileTime() < ms; ++i)
        std::this_thread::sleep_for(20ms);
}

std::string recordFolder(const TempXdgEnv& env)
{
    const std::string folder = env.dataHome() + "/vantiro/UserRecord";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

// Twenty seconds at 1280 x 720 and 30 pictures a second, stopped as soon as
// the last picture is handed: every picture is in the file, the last one
// plays, the sound lasts to the end, and a flash at the start of each second
// meets its click within 40 ms all the way through.
TEST(Record, TwentySecondsAt720pKeepEveryPictureInSync)
{
    TempXdgEnv env;
    const std::string path = recordFolder(env) + "/long.mp4";
    constexpr int kSeconds = 20, kRate = 30, kPictures = kSeconds * kRate;
    constexpr int kBlockSamples = 2048;
    Record record;
    record.set_record_file_path(path);
    QSize size(1280, 720);
    record.start_record(size);

    QImage dark(size, QImage::Format_RGB32), flash(size, QImage::Format_RGB32);
    dark.fill(QColor(30, 30, 30));
    flash.fill(Qt::white);
    // Sound as a capture hands it: each block when its last sample is taken.
    // A short 1 kHz click starts every second.
    const auto blockOf = [](std::int64_t first) {
        std::vector<std::int16_t> block(2 * kBlockSamples);
        for (int i = 0; i < kBlockSamples; ++i) {
            const std::int64_t n = first + i;
            const bool click = n % 32000 < 3200;
            block[2 * i] = block[2 * i + 1]
                = click ? std::int16_t(12000 * std::sin(2 * M_PI * 1000 * double(n) / 32000)) : 0;
        }
        return block;
    };
    // The sources' own pace, each on a thread of its own as the pipeline and
    // the mixer hand their data: sound in blocks once their last sample is
    // taken, pictures stamped with the moment they were taken.
    LogCapture log;
    const auto start = std::chrono::steady_clock::now() + 50ms;
    const auto at = [&](double seconds) {
        return start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
    };
    std::thread sound([&] {
        for (std::int64_t samples = 0; samples + kBlockSamples <= std::int64_t(kSeconds) * 32000;
             samples += kBlockSamples) {
            std::this_thread::sleep_until(at(double(samples + kBlockSamples) / 32000));
            std::vector<std::int16_t> block = blockOf(samples);
            record.add_audio_data(block.data(), int(block.size() * 2));
        }
    });
    for (int n = 0; n < kPictures; ++n) {
        const auto taken = at(double(n) / kRate);
        std::this_thread::sleep_until(taken);
        QImage picture = n % kRate == 0 ? flash : dark;
        record.add_video_data(
            picture, std::chrono::duration_cast<std::chrono::nanoseconds>(taken.time_since_epoch()).count() / 100);
    }
    sound.join();
    record.stop_record();

    const DecodedMedia file = decodeMedia(path);
    // A busy machine may make the encoder fall behind: the pictures it then
    // drops are the only ones missing, and it says so.
    const bool dropped = log.contains("pictures dropped");
    if (!dropped) {
        ASSERT_EQ(int(file.pictures.size()), kPictures);
    }
    ASSERT_FALSE(file.pictures.empty());
    // The last picture plays for its own length: the file lasts past it.
    EXPECT_GE(file.duration, file.pictures.back().time + 0.02);
    // The sound lasts as long as the pictures: its last moments are kept.
    ASSERT_FALSE(file.sound.empty());
    EXPECT_GE(file.sound.back().first, file.pictures.back().time);
    std::vector<double> flashes;
    for (const auto& p : file.pictures)
        if (p.luma > 128)
            flashes.push_back(p.time);
    if (!dropped) {
        ASSERT_EQ(int(flashes.size()), kSeconds);
    }
    std::size_t next = 0;
    for (std::size_t second = 0; second < flashes.size(); ++second) {
        SCOPED_TRACE(second);
        // The click's start: the first loud sample after a quiet stretch.
        double onset = -1;
        for (; next < file.sound.size(); ++next) {
            const auto& [time, sample] = file.sound[next];
            if (time > flashes[second] - 0.4 && std::fabs(sample) > 0.1) {
                onset = time;
                break;
            }
        }
        while (next < file.sound.size() && file.sound[next].first < onset + 0.5)
            ++next;
        ASSERT_GE(onset, 0);
        EXPECT_NEAR(onset, flashes[second], 0.040);
    }
}

TEST(Record, RecordsPictureAndSoundToFlvAndMp4)
{
    TempXdgEnv env;
    for (const char* name : {"clip.flv", "clip.mp4"}) {
        SCOPED_TRACE(name);
        const std::string path = recordFolder(env) + "/" + name;
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.set_record_file_path(path);
        QSize size(643, 481); // sides cut to multiples of 4
        const auto started = std::chrono::steady_clock::now();
        record.start_record(size);
        ASSERT_TRUE(record.is_recording());
        Feeder(record, QSize(800, 450)).run(1500ms); // another shape: fitted between bars
        waitForFileTime(record, 1400);
        record.stop_record();
        const double recorded = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_FALSE(record.is_recording());
        // A recorder that is behind finishes the file once its last pictures
        // are in, after the stop has returned (it says so).
        ASSERT_TRUE(events.waitFor(101, 60s)) << "file finished";

        const MediaProbe p = probeMedia(path);
        EXPECT_TRUE(p.hasCodec("h264"));
        EXPECT_TRUE(p.hasCodec("aac"));
        EXPECT_EQ(p.width, 640);
        EXPECT_EQ(p.height, 480);
        EXPECT_GT(p.seconds, 1.0);
        // (An encoder that falls behind the feed makes the test wait for
        // it: the recording then runs on with the last picture until the
        // stop.)
        EXPECT_LT(p.seconds, recorded + 0.5);
        EXPECT_GE(record.getFileTime(), 1000u);
        EXPECT_EQ(decodeErrors(path), "");
        EXPECT_EQ(events.count(100), 1) << "file started";
        EXPECT_EQ(events.count(101), 1) << "file finished";
    }
}

TEST(Record, PauseKeepsTheRecordingAndStartResumesIt)
{
    TempXdgEnv env;
    const std::string path = recordFolder(env) + "/paused.flv";
    Record record;
    record.set_record_file_path(path);
    QSize size(320, 240);
    record.start_record(size);
    Feeder feeder(record, size);
    feeder.run(600ms);
    record.pause_record();
    struct State {
        bool recording, paused;
    };
    const State whilePaused {record.is_recording(), record.is_record_pause()};
    EXPECT_TRUE(whilePaused.recording);
    EXPECT_TRUE(whilePaused.paused);
    std::this_thread::sleep_for(500ms); // callers hand nothing while paused
    QSize ignored(64, 64);
    record.start_record(ignored); // resumes; the size is not looked at
    EXPECT_FALSE(record.is_record_pause());
    EXPECT_TRUE(record.is_recording());
    feeder.run(600ms);
    waitForFileTime(record, 1600);
    record.stop_record();

    const MediaProbe p = probeMedia(path);
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    // The pause stays in the file as the time between its pictures.
    EXPECT_GT(p.seconds, 1.4);
    EXPECT_LT(p.seconds, 2.8);
}

TEST(Record, FileThatCannotBeOpenedIsReported)
{
    TempXdgEnv env;
    Events events;
    Record record;
    record.set_event_callback(events.callback());
    record.set_record_file_path(env.root() + "/no/such/folder/clip.flv");
    QSize size(320, 240);
    record.start_record(size);
    Feeder(record, size).run(200ms);
    record.stop_record();
    EXPECT_EQ(events.count(102), 1);
    EXPECT_FALSE(std::filesystem::exists(env.root() + "/no/such/folder/clip.flv"));
}

TEST(Record, PushThatCannotStartRaisesConnectFailed)
{
    const HeldPort closed;
    ASSERT_NE(closed.port(), 0);
    const std::string addresses[] = {"", "rtmp://127.0.0.1:" + std::to_string(closed.port()) + "/live/key"};
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.setRtmpUrl(address);
        QSize size(320, 240);
        EXPECT_TRUE(record.start_rtmp_push(size, 100));
        EXPECT_TRUE(events.waitFor(Record::rtmp_connect_failed));
        EXPECT_FALSE(record.is_rtmp_pusing());
        EXPECT_EQ(events.count(Record::rtmp_connected), 0);
    }
}

TEST(Record, WithoutAnEventCallbackNothingIsRaised)
{
    Record record;
    QSize size(320, 240);
    EXPECT_TRUE(record.start_rtmp_push(size, 100)); // empty address: fails quietly
    record.stop_rtmp_push();
}

TEST(Record, LivePushReachesTheServer)
{
    TempXdgEnv env;
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());

    Events events;
    Record record;
    record.set_event_callback(events.callback());
    record.setRtmpUrl(server.url("teststream"));
    QSize size(322, 242);
    ASSERT_TRUE(record.start_rtmp_push(size, 100));
    ASSERT_TRUE(events.waitFor(Record::rtmp_connected));
    EXPECT_TRUE(record.is_rtmp_pusing());
    EXPECT_FALSE(record.is_recording());

    // A recording started during the push takes the push's size; stopping
    // it leaves the push going.
    LogCapture log;
    const auto pushed = std::chrono::steady_clock::now();
    Feeder feeder(record, QSize(320, 240));
    feeder.run(500ms);
    const std::string file = recordFolder(env) + "/during-push.mp4";
    record.set_record_file_path(file);
    QSize recordSize(640, 480);
    record.start_record(recordSize);
    feeder.run(1000ms);
    waitForFileTime(record, 900);
    record.stop_record();
    EXPECT_TRUE(record.is_rtmp_pusing());
    feeder.run(300ms);
    EXPECT_TRUE(server.writing("teststream"));
    record.stop_rtmp_push();
    const double pushing = std::chrono::duration<double>(std::chrono::steady_clock::now() - pushed).count();
    for (int i = 0; i < 100 * kInstrumentedSlowdown && record.is_rtmp_pusing(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(record.is_rtmp_pusing());
    EXPECT_EQ(events.count(Record::rtmp_send_failed), 0);

    // The server finishes its recording when the stream ends; on a busy
    // machine it may still be writing what the stream brought.
    for (int i = 0; i < 1500 && server.writing("teststream"); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(server.writing("teststream"));
    const MediaProbe p = probeMedia(server.recording("teststream"));
    EXPECT_TRUE(p.hasCodec("h264"));
    EXPECT_TRUE(p.hasCodec("aac"));
    EXPECT_EQ(p.width, 320);
    EXPECT_EQ(p.height, 240);
    // Pictures the recorder dropped because it fell behind (it says so)
    // are missing from the copy, and so is their time.
    if (!log.contains("pictures dropped")) {
        EXPECT_GT(p.seconds, 1.5);
    }
    // (No longer than the push ran: the test waits longer for an encoder
    // that falls behind.)
    EXPECT_LT(p.seconds, pushing + 0.5);
    EXPECT_EQ(decodeErrors(server.recording("teststream")), "");

    const MediaProbe recorded = probeMedia(file);
    EXPECT_EQ(recorded.width, 320);
    EXPECT_EQ(recorded.height, 240);
    EXPECT_GT(recorded.seconds, 0.7);
    EXPECT_EQ(decodeErrors(file), "");
}

// The server's copy of a push begins with the push's first picture, not at
// the encoder's next key frame a second or more later: alone, and started
// during a recording (whose pictures keep coming while the push connects).
TEST(Record, APushCopyBeginsWithThePushsFirstPicture)
{
    for (bool duringRecording : {false, true}) {
        SCOPED_TRACE(duringRecording ? "during a recording" : "alone");
        TempXdgEnv env;
        RtmpTestServer server(env.root() + "/nginx");
        ASSERT_TRUE(server.ready());
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.setRtmpUrl(server.url("numbered"));
        QSize size(640, 480);
        int number = 0;
        const auto hand = [&](int count) {
            for (int i = 0; i < count; ++i, ++number) {
                QImage picture = numbered_media::picture(size, number, false).convertToFormat(QImage::Format_ARGB32);
                record.add_video_data(picture);
                std::this_thread::sleep_for(33ms); // the pipeline's pace
            }
        };
        if (duringRecording) {
            record.set_record_file_path(recordFolder(env) + "/during.flv");
            record.start_record(size);
            hand(15);
        }
        ASSERT_TRUE(record.start_rtmp_push(size, 800));
        while (events.count(Record::rtmp_connected) == 0 && events.count(Record::rtmp_connect_failed) == 0) {
            if (duringRecording)
                hand(1);
            else
                std::this_thread::sleep_for(5ms);
        }
        ASSERT_EQ(events.count(Record::rtmp_connected), 1);
        const int connectedAt = number;
        hand(45);
        record.stop_rtmp_push();
        record.stop_record();
        for (int i = 0; i < 1500 && server.writing("numbered"); ++i)
            std::this_thread::sleep_for(20ms);
        const DecodedMedia copy = decodeMedia(server.recording("numbered"));
        ASSERT_FALSE(copy.pictures.empty());
        EXPECT_LE(copy.pictures.front().number, connectedAt + 1);
    }
}

namespace {

// Pictures stamped when taken, at 30 a second, and sound blocks stamped when
// their first sample was taken but handed `soundLate` later, as the mixer
// hands the sound it waited for; `soundLate` after the user's stop the
// sound taken before it is still coming.
struct LateSoundRun {
    std::chrono::milliseconds soundLate;
    std::chrono::milliseconds pictures; // how long pictures come
    bool anySound = true;
    bool stopPush = false; // the push is stopped, else the recording
    // The pictures' thread is held back (a busy machine) for `heldFor` from
    // `heldAt` on: the pictures of that time come at its end, at once, each
    // stamped with its own moment.
    std::chrono::milliseconds heldAt {-1};
    std::chrono::milliseconds heldFor {0};
};

std::int64_t stampOf(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count() / 100;
}

void recordWithLateSound(Record& record, const LateSoundRun& run, const std::function<QImage(int)>& pictureAt)
{
    constexpr int kBlock = 2048;
    const auto start = std::chrono::steady_clock::now() + 30ms;
    const auto stopAt = start + run.pictures;
    std::atomic<bool> stopped {false};
    std::thread sound([&] {
        if (!run.anySound)
            return;
        for (std::int64_t first = 0;; first += kBlock) {
            const auto taken = start + std::chrono::microseconds(first * 1000000 / 32000);
            const auto handed = taken + std::chrono::microseconds(kBlock * 1000000LL / 32000) + run.soundLate;
            // The mixer hands on no sound taken after the stop.
            if (taken > stopAt + 200ms)
                return;
            std::this_thread::sleep_until(handed);
            std::vector<std::int16_t> block(2 * kBlock, 3000);
            record.add_audio_data(block.data(), int(block.size() * 2), stampOf(taken));
        }
    });
    for (int n = 0;; ++n) {
        const auto taken = start + std::chrono::microseconds(n * 1000000LL / 30);
        if (taken >= stopAt)
            break;
        const auto heldFrom = start + run.heldAt, heldUntil = heldFrom + run.heldFor;
        std::this_thread::sleep_until(run.heldAt.count() >= 0 && taken >= heldFrom && taken < heldUntil ? heldUntil : taken);
        QImage picture = pictureAt(n);
        if (!picture.isNull())
            record.add_video_data(picture, stampOf(taken));
    }
    if (run.stopPush)
        record.stop_rtmp_push();
    else
        record.stop_record();
    stopped = true;
    sound.join();
}

const QSize kMediaSize(1280, 720);

QImage greyPicture(int)
{
    QImage picture(kMediaSize, QImage::Format_RGB32);
    picture.fill(QColor(90, 90, 90));
    return picture;
}

// Where the decoded pictures end: the last one lasts as long as the one
// before it.
double pictureEnd(const DecodedMedia& media)
{
    const auto& p = media.pictures;
    return p.size() < 2 ? 0 : p.back().time + (p.back().time - p[p.size() - 2].time);
}

constexpr double kSoundFrame = 1024.0 / 32000;

// A recording at the media size into `path`, its events told to `events`.
void startRecording(Record& record, Events& events, const std::string& path)
{
    record.set_event_callback(events.callback());
    record.set_record_file_path(path);
    QSize size = kMediaSize;
    record.start_record(size);
}

} // namespace

// The sound taken up to the stop reaches the recorder a second after it was
// taken, as the mixer hands it on: it still goes into the file, which is
// finished once it came. The sound then ends within one sound frame of the
// pictures, in FLV and MP4, and starts with them.
TEST(Record, SoundStillOnItsWayAtTheStopGoesIntoTheFile)
{
    TempXdgEnv env;
    for (const char* name : {"late.flv", "late.mp4"}) {
        SCOPED_TRACE(name);
        const std::string path = recordFolder(env) + "/" + name;
        LogCapture log;
        Events events;
        Record record;
        startRecording(record, events, path);
        recordWithLateSound(record, {1000ms, 3000ms}, greyPicture);
        ASSERT_TRUE(events.waitFor(101, 120s)) << "the file is finished";

        // (Three seconds' pictures are handed; a busy machine hands the
        // test's own pictures late and fewer, and an encoder that falls
        // behind drops some, saying how many.)
        const DecodedMedia media = decodeMedia(path);
        ASSERT_GE(media.pictures.size() + picturesTheRecorderDropped(log), 45u);
        ASSERT_FALSE(media.sound.empty());
        const double end = pictureEnd(media);
        EXPECT_NEAR(media.sound.back().first, end, kSoundFrame + 0.005)
            << "pictures end at " << end << " s";
        EXPECT_LE(media.sound.front().first, media.pictures.front().time + kSoundFrame);
        EXPECT_EQ(decodeErrors(path), "");
    }
}

// The source's thread is held back for a while (a busy machine) and hands
// the pictures of that time late, in a burst, each stamped with its own
// moment: the file holds each of them once, at its own moment, not the
// picture before them again in their place.
TEST(Record, PicturesHandedLateAreRecordedAtTheirOwnMoments)
{
    TempXdgEnv env;
    for (const auto held : {400ms, 900ms}) {
        SCOPED_TRACE(held.count());
        const std::string path = recordFolder(env) + "/held-" + std::to_string(held.count()) + ".mp4";
        LogCapture log;
        Events events;
        Record record;
        startRecording(record, events, path);
        LateSoundRun run {0ms, 3000ms};
        run.heldAt = 1000ms;
        run.heldFor = held;
        recordWithLateSound(record, run, [](int n) { return numbered_media::picture(kMediaSize, n, false); });
        ASSERT_TRUE(events.waitFor(101)) << "the file is finished";

        const DecodedMedia media = decodeMedia(path);
        ASSERT_FALSE(media.pictures.empty());
        std::vector<int> numbers, expected;
        for (const auto& p : media.pictures)
            numbers.push_back(p.number);
        for (int n = numbers.front(); n < 90; ++n)
            expected.push_back(n);
        // (An encoder that falls behind drops pictures, and says so.)
        if (log.contains("pictures dropped")) {
            EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end(), std::less_equal<int>())) << "each once, in order";
        } else {
            EXPECT_EQ(numbers, expected) << "every picture once, in order";
        }
        int offTime = 0;
        for (const auto& p : media.pictures) {
            const double off = p.time - media.pictures.front().time - (p.number - numbers.front()) / 30.0;
            if (std::abs(off) > 0.002 && ++offTime <= 3)
                ADD_FAILURE() << "picture " << p.number << " lies " << off << " s off its moment";
        }
    }
}

// No sound comes at all (no sound server): the file's sound track is
// silence as long as the pictures, also past the point where the recorder
// starts writing silence while the recording runs.
TEST(Record, WithoutAnySoundTheFileCarriesSilenceAsLongAsItsPictures)
{
    TempXdgEnv env;
    const std::string path = recordFolder(env) + "/silent.flv";
    Events events;
    Record record;
    startRecording(record, events, path);
    recordWithLateSound(record, {0ms, 7000ms, false}, greyPicture);
    ASSERT_TRUE(events.waitFor(101));

    const MediaProbe probe = probeMedia(path);
    EXPECT_TRUE(probe.hasCodec("aac"));
    const DecodedMedia media = decodeMedia(path);
    ASSERT_FALSE(media.pictures.empty());
    ASSERT_FALSE(media.sound.empty()) << "a sound track with nothing in it";
    EXPECT_NEAR(media.sound.back().first, pictureEnd(media), kSoundFrame + 0.005);
    EXPECT_LE(media.sound.front().first, media.pictures.front().time + kSoundFrame);
    EXPECT_GE(media.longestSilence(), 6.5);
}

// The pictures stop coming a second in (the camera was unplugged): the file
// goes on at the recording's own rate with what camera programs are shown,
// the last picture while it is fresh for them, then the standby picture.
TEST(Record, PicturesThatStopAreFollowedByTheStandbyPictureAtTheRecordingsRate)
{
    TempXdgEnv env;
    const std::string path = recordFolder(env) + "/unplugged.mp4";
    LogCapture log;
    Events events;
    Record record;
    startRecording(record, events, path);
    // Grey for a second, then nothing.
    recordWithLateSound(record, {300ms, 6000ms}, [](int n) {
        return n < 30 ? greyPicture(n) : QImage();
    });
    ASSERT_TRUE(events.waitFor(101));

    const DecodedMedia media = decodeMedia(path);
    ASSERT_FALSE(media.pictures.empty());
    const double start = media.pictures.front().time;
    EXPECT_GE(pictureEnd(media) - start, 5.7) << "the pictures last to the stop";
    const double greyLuma = media.pictures.front().luma;
    const double end = pictureEnd(media) - start;
    // Judged from where the standby picture begins (a busy machine hands
    // the camera's last picture late, and its freshness runs from there):
    // the last picture before it for its fresh time, only the standby
    // picture after it.
    double standbyFrom = -1;
    for (const auto& p : media.pictures)
        if (std::abs(p.luma - greyLuma) > 20) {
            standbyFrom = p.time - start;
            break;
        }
    ASSERT_GE(standbyFrom, 2.5) << "the camera's last picture stays while it is fresh, then the standby picture";
    ASSERT_LE(standbyFrom, end - 1.0) << "the standby picture, not the camera's last";
    int late = 0, standby = 0, grey = 0;
    for (const auto& p : media.pictures) {
        const double t = p.time - start;
        if (t >= standbyFrom && t < end - 0.2) {
            ++late;
            standby += std::abs(p.luma - greyLuma) > 20;
        } else if (t >= standbyFrom - 1.6 && t < standbyFrom - 0.2) {
            grey += std::abs(p.luma - greyLuma) <= 3;
        }
    }
    // (30 a second are asked for; a busy machine wakes the recorder late
    // now and then, and a late tick stands for the moments it missed, which
    // the recorder counts as dropped.)
    const int dropped = picturesTheRecorderDropped(log);
    EXPECT_GE(late + dropped, int(10 * (end - 0.2 - standbyFrom)) / kInstrumentedSlowdown)
        << "the recording's rate in the gap, not a picture every two seconds";
    EXPECT_EQ(standby, late) << "the standby picture, not the camera's last";
    EXPECT_GE(grey + dropped, 14 / kInstrumentedSlowdown) << "the last picture while it is fresh";
    // Each picture later than the one before: none bunched up behind a
    // stand-in.
    for (std::size_t i = 1; i < media.pictures.size(); ++i)
        EXPECT_GT(media.pictures[i].time - media.pictures[i - 1].time, 0.0015) << "picture " << i;
}

// A microphone that hands its sound in blocks of two seconds (PulseAudio's
// sine source), captured since before the recording: the stop waits for its
// last block, which comes up to two seconds after the one before, so that
// the file's sound is the source's to the end, a recording shorter than a
// block included.
TEST(Record, ASourceThatHandsTwoSecondBlocksKeepsItsLastBlockAtTheStop)
{
    TempXdgEnv env;
    for (const auto length : {1500ms, 3500ms}) {
        SCOPED_TRACE(length.count());
        const std::string path = recordFolder(env) + "/blocks-" + std::to_string(length.count()) + ".flv";
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.set_record_file_path(path);
        constexpr int kBlock = 2048; // the mixer's blocks
        const auto soundFrom = std::chrono::steady_clock::now();
        const auto recordFrom = soundFrom + 4s;
        const auto stopAt = recordFrom + length;
        // Each two seconds' sound is handed at once, at their end, as the
        // mixer hands on such a source.
        std::thread sound([&] {
            for (std::int64_t first = 0;; first += kBlock) {
                const auto taken = soundFrom + std::chrono::microseconds(first * 1000000 / 32000);
                if (taken > stopAt + 200ms)
                    return;
                const auto blockEnd = taken + std::chrono::microseconds(kBlock * 1000000LL / 32000);
                const auto sinceMs = std::chrono::duration_cast<std::chrono::milliseconds>(blockEnd - soundFrom).count();
                std::this_thread::sleep_until(soundFrom + std::chrono::milliseconds((sinceMs + 1999) / 2000 * 2000));
                std::vector<std::int16_t> block(2 * kBlock, 3000);
                record.add_audio_data(block.data(), int(block.size() * 2), stampOf(taken));
            }
        });
        std::this_thread::sleep_until(recordFrom);
        QSize size = kMediaSize;
        record.start_record(size);
        for (auto at = recordFrom; at < stopAt; at += 33ms) {
            std::this_thread::sleep_until(at);
            QImage picture = greyPicture(0);
            record.add_video_data(picture, stampOf(at));
        }
        record.stop_record();
        sound.join();
        ASSERT_TRUE(events.waitFor(101, 60s)) << "the file is finished";

        const DecodedMedia media = decodeMedia(path);
        ASSERT_GE(media.pictures.size(), 2u);
        ASSERT_FALSE(media.sound.empty());
        double firstLoud = -1, lastLoud = -1;
        for (const auto& [time, value] : media.sound)
            if (std::abs(value) > 0.05f) {
                if (firstLoud < 0)
                    firstLoud = time;
                lastLoud = time;
            }
        const double end = pictureEnd(media);
        EXPECT_LE(firstLoud, media.pictures.front().time + kSoundFrame) << "the source's sound from the start";
        EXPECT_GE(lastLoud, end - kSoundFrame) << "to the end, pictures end at " << end << " s";
    }
}

// Pictures that reach the recorder late (a machine that cannot keep up: a
// picture is handed a second and a half after it was taken, with the moment
// it was taken), beside sound that comes on time, and a stop before the
// last pictures came: the sound of the file, and of the server's copy of a
// push, ends with its pictures, and the file lasts as long as it says. The
// last few pictures follow a gap, as pictures a recorder that fell behind
// dropped leave one: the sound waits for the pictures after the gap, not
// for as long as the gap.
TEST(Record, SoundAheadOfLatePicturesEndsWithThePicturesAtTheStop)
{
    for (const bool push : {false, true}) {
        SCOPED_TRACE(push ? "push" : "file");
        TempXdgEnv env;
        std::unique_ptr<RtmpTestServer> server;
        const std::string path = recordFolder(env) + "/late-pictures.flv";
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        QSize size = kMediaSize;
        if (push) {
            server = std::make_unique<RtmpTestServer>(env.root() + "/nginx");
            ASSERT_TRUE(server->ready());
            record.setRtmpUrl(server->url("late-pictures"));
            ASSERT_TRUE(record.start_rtmp_push(size, 800));
            ASSERT_TRUE(events.waitFor(Record::rtmp_connected));
        } else {
            record.set_record_file_path(path);
            record.start_record(size);
        }
        constexpr int kBlock = 1024;
        const auto from = std::chrono::steady_clock::now();
        const auto stopAt = from + 4s;
        std::thread sound([&] {
            for (std::int64_t first = 0;; first += kBlock) {
                const auto taken = from + std::chrono::microseconds(first * 1000000 / 32000);
                if (taken >= stopAt)
                    return;
                std::this_thread::sleep_until(taken + std::chrono::microseconds(kBlock * 1000000LL / 32000));
                std::vector<std::int16_t> block(2 * kBlock, 3000);
                record.add_audio_data(block.data(), int(block.size() * 2), stampOf(taken));
            }
        });
        // The pictures of the last second and a half are still on their way
        // when the user stops; the last three are taken 300 ms on.
        for (auto at = from; at + 1500ms < stopAt; at += 33ms) {
            std::this_thread::sleep_until(at + 1500ms);
            const auto gap = at + 1600ms >= stopAt ? 300ms : 0ms;
            QImage picture = greyPicture(0);
            record.add_video_data(picture, stampOf(at + gap));
        }
        sound.join();
        DecodedMedia media;
        if (push) {
            record.stop_rtmp_push();
            for (int i = 0; i < 500 && record.is_rtmp_pusing(); ++i)
                std::this_thread::sleep_for(20ms);
            EXPECT_FALSE(record.is_rtmp_pusing());
            for (int i = 0; i < 1500 && server->writing("late-pictures"); ++i)
                std::this_thread::sleep_for(20ms);
            media = decodeMedia(server->recording("late-pictures"));
        } else {
            record.stop_record();
            ASSERT_TRUE(events.waitFor(101, 60s)) << "the file is finished";
            media = decodeMedia(path);
            // The time told is the last picture's moment; that picture lasts
            // as long as the gap before it, which a recorder that fell
            // behind and dropped pictures makes long.
            ASSERT_FALSE(media.pictures.empty());
            EXPECT_NEAR(double(record.getFileTime()) / 1000.0, media.pictures.back().time, 0.2);
        }
        ASSERT_GE(media.pictures.size(), 2u);
        ASSERT_FALSE(media.sound.empty());
        const double end = pictureEnd(media);
        EXPECT_LE(media.sound.back().first, end + kSoundFrame) << "pictures end at " << end << " s";
    }
}

// The camera is unplugged a second in, and the program knows it at once:
// the recording shows the standby picture from the camera's last picture
// on, not that picture for the time it stays fresh for camera programs;
// also where its last pictures came late (a busy machine held the camera's
// thread back), from that picture's own moment. Where the recorder thread
// is held back instead, its late tick puts no burst into the file, and every
// moment it left without a picture is told as dropped.
TEST(Record, APictureSourceKnownGoneIsFollowedByTheStandbyPictureAtOnce)
{
    TempXdgEnv env;
    struct Case {
        const char* name;
        std::chrono::milliseconds sourceHeld; // from 400 ms on
        bool recorderHeld; // from 1.5 s to 3 s
    };
    for (const Case& c :
        {Case {"quiet", 0ms, false}, Case {"source-held", 900ms, false}, Case {"recorder-held", 0ms, true}}) {
        SCOPED_TRACE(c.name);
        const std::string path = recordFolder(env) + "/unplugged-known-" + c.name + ".mp4";
        LogCapture log;
        Events events;
        Record record;
        startRecording(record, events, path);
        HeldThreads recorder;
        const LateSoundRun run {300ms, 4000ms, true, false, c.sourceHeld.count() ? 400ms : -1ms, c.sourceHeld};
        recordWithLateSound(record, run, [&](int n) {
            if (n == 30)
                record.picture_source_ended();
            if (c.recorderHeld && n == 45) {
                EXPECT_TRUE(recorder.hold({"recorder"}));
            }
            if (n == 90)
                recorder.release();
            return n < 30 ? greyPicture(n) : QImage();
        });
        ASSERT_TRUE(events.waitFor(101));

        const DecodedMedia media = decodeMedia(path);
        ASSERT_GE(media.pictures.size(), 2u);
        const double greyLuma = media.pictures.front().luma;
        double lastGrey = -1, firstStandby = -1;
        int greyAfter = 0;
        std::string holes; // (where it fails)
        for (std::size_t i = 0; i < media.pictures.size(); ++i) {
            const auto& p = media.pictures[i];
            const bool grey = std::abs(p.luma - greyLuma) <= 3;
            if (grey && firstStandby < 0)
                lastGrey = p.time;
            greyAfter += grey && firstStandby >= 0;
            if (!grey && firstStandby < 0)
                firstStandby = p.time;
            if (i > 0) {
                const double gap = p.time - media.pictures[i - 1].time;
                EXPECT_GT(gap, 0.0015) << "picture " << i << " bunched up behind the one before";
                if (gap > 0.05)
                    holes += " " + std::to_string(media.pictures[i - 1].time) + " s +" + std::to_string(gap);
            }
        }
        ASSERT_GE(firstStandby, 0) << "the standby picture";
        // (Where the machine wakes the recorder late; the moments between
        // may be among those the recorder said it dropped.)
        const int dropped = picturesTheRecorderDropped(log);
        EXPECT_LE(firstStandby - lastGrey, 0.25 * kInstrumentedSlowdown + dropped / 30.0)
            << "the standby picture follows the camera's last picture at once";
        EXPECT_EQ(greyAfter, 0) << "only the standby picture after it";
        // At the recording's rate: every moment there, or dropped where the
        // recorder said so.
        // (From the first picture to the last: a file that ends after a late
        // look's jump would count that gap twice by its end.)
        const double moments = 30 * (media.pictures.back().time - media.pictures.front().time) + 1;
        EXPECT_GE(double(media.pictures.size() + dropped), moments - 3) << "holes:" << holes << "\n" << log.said();
    }
}

// A push started while no source shows: the server's copy carries the
// standby picture from its first second, then the source's pictures once it
// shows.
TEST(Record, APushStartedWithoutASourceCarriesTheStandbyPictureUntilOneShows)
{
    TempXdgEnv env;
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    Events events;
    Record record;
    record.set_event_callback(events.callback());
    record.setRtmpUrl(server.url("standby"));
    QSize size(640, 480);
    record.picture_source_ended(); // as the main screen tells it while nothing shows
    ASSERT_TRUE(record.start_rtmp_push(size, 800));
    ASSERT_TRUE(events.waitFor(Record::rtmp_connected));
    std::this_thread::sleep_for(2s); // the user turns the camera on two seconds in
    for (int number = 0; number < 60; ++number) {
        QImage picture = numbered_media::picture(size, number, false).convertToFormat(QImage::Format_ARGB32);
        record.add_video_data(picture);
        std::this_thread::sleep_for(33ms); // the pipeline's pace
    }
    record.stop_rtmp_push();
    for (int i = 0; i < 1500 && server.writing("standby"); ++i)
        std::this_thread::sleep_for(20ms);

    const DecodedMedia copy = decodeMedia(server.recording("standby"));
    ASSERT_FALSE(copy.pictures.empty()) << "the copy has pictures";
    int standby = 0, numbered = 0;
    double firstNumbered = -1;
    for (const auto& p : copy.pictures) {
        if (p.number < 0) {
            EXPECT_LT(firstNumbered, 0) << "no standby picture once the source shows";
            ++standby;
        } else if (++numbered == 1) {
            firstNumbered = p.time;
        }
    }
    EXPECT_LE(copy.pictures.front().time, 1.0) << "a picture in the copy's first second";
    EXPECT_GE(standby, 15) << "the standby picture while no source showed";
    EXPECT_GE(numbered, 30) << "then the source's own pictures";
}

// The same for a push: the sound taken up to the push's stop, handed a
// second late, still goes to the server, and the copy's sound ends within
// one sound frame of its pictures.
TEST(Record, SoundStillOnItsWayAtThePushsStopGoesToTheServer)
{
    TempXdgEnv env;
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    LogCapture log;
    Events events;
    Record record;
    record.set_event_callback(events.callback());
    record.setRtmpUrl(server.url("late"));
    QSize size = kMediaSize;
    ASSERT_TRUE(record.start_rtmp_push(size, 800));
    ASSERT_TRUE(events.waitFor(Record::rtmp_connected));
    recordWithLateSound(record, {1000ms, 3000ms, true, true}, greyPicture);
    // The push ends once its last sound went; the server then ends its copy.
    for (int i = 0; i < 500 * kInstrumentedSlowdown && record.is_rtmp_pusing(); ++i)
        std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(record.is_rtmp_pusing());
    for (int i = 0; i < 1500 && server.writing("late"); ++i)
        std::this_thread::sleep_for(20ms);

    const DecodedMedia copy = decodeMedia(server.recording("late"));
    ASSERT_GE(copy.pictures.size() + picturesTheRecorderDropped(log), 60u);
    ASSERT_FALSE(copy.sound.empty());
    const double end = pictureEnd(copy);
    EXPECT_NEAR(copy.sound.back().first, end, kSoundFrame + 0.005) << "pictures end at " << end << " s";
    EXPECT_EQ(events.count(Record::rtmp_send_failed), 0);
}
