// The recording file on a bad day: what is on the disk plays at every
// moment, a finished MP4 still seeks, a full disk or a deleted file stops
// the recording where the file is whole and says so, and the file is made
// new, never through a link someone placed under its name.
#include "src/recorder/Record.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecorderEvents.h"
#include "tests/support/HeldThreads.h"
#include "tests/support/ToldLoss.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kPerSecond = 30;
const QSize kPictureSize(1280, 720);
constexpr int kBlockSamples = 2048;
constexpr int kFileStarted = 100, kOpenFailed = 102, kDiskFull = 104, kFileRemoved = 105;

using Events = RecorderEvents;

// Numbered pictures at 30 a second and their sound into the recorder, each
// on a thread of its own as the pipeline and the mixer hand them, until the
// feed is stopped; the pictures numbered from `first`.
class LiveFeed {
public:
    explicit LiveFeed(Record& record, int first = 0)
        : start_(std::chrono::steady_clock::now() + 50ms)
        , pictures_([this, &record, first] {
            for (int n = 0; !stop_; ++n) {
                QImage picture = numbered_media::picture(kPictureSize, first + n, n % kPerSecond == 0);
                const auto taken = start_ + std::chrono::microseconds(std::int64_t(n) * 1000000 / kPerSecond);
                std::this_thread::sleep_until(taken); // the camera's clock
                record.add_video_data(picture,
                    std::chrono::duration_cast<std::chrono::nanoseconds>(taken.time_since_epoch()).count() / 100);
                ++handed_;
            }
        })
        , sound_([this, &record] {
            for (std::int64_t samples = 0; !stop_; samples += kBlockSamples) {
                std::this_thread::sleep_until(
                    start_ + std::chrono::microseconds((samples + kBlockSamples) * 1000000 / numbered_media::kRate));
                std::vector<std::int16_t> block = numbered_media::tone(samples, kBlockSamples);
                record.add_audio_data(block.data(), int(block.size() * 2));
            }
        })
    {
    }
    ~LiveFeed() { stop(); }
    int handed() const { return handed_; }
    void stop()
    {
        stop_ = true;
        if (pictures_.joinable())
            pictures_.join();
        if (sound_.joinable())
            sound_.join();
    }

private:
    std::atomic<bool> stop_ {false};
    std::atomic<int> handed_ {0};
    std::chrono::steady_clock::time_point start_;
    std::thread pictures_;
    std::thread sound_;
};

// Waits until the recorder has written this much picture to the file.
bool reachedFileTime(Record& record, unsigned ms)
{
    for (int i = 0; i < 3000 && record.getFileTime() < ms; ++i)
        std::this_thread::sleep_for(20ms);
    return record.getFileTime() >= ms;
}

// Decoder complaints about any frame of the file; empty when it plays.
std::string decodeErrors(const std::string& path)
{
    std::string out;
    ChildProcess::run("/usr/bin/ffprobe", {"-v", "error", "-show_frames", "-o", "/dev/null", path}, &out);
    return out;
}

// The number of the first picture a player shows after seeking to
// `seconds`; -1 when it shows none or one that cannot be read.
int numberAfterSeek(const std::string& path, double seconds, const std::string& scratch)
{
    const std::string shot = scratch + "/seek.pgm";
    ChildProcess::run("/usr/bin/ffmpeg",
        {"-v", "error", "-y", "-ss", std::to_string(seconds), "-i", path, "-frames:v", "1", "-pix_fmt", "gray", shot});
    const QImage picture = QImage(QString::fromStdString(shot)).convertToFormat(QImage::Format_Grayscale8);
    if (picture.isNull())
        return -1;
    return numbered_media::readNumber(
        picture.constBits(), int(picture.bytesPerLine()), picture.width(), picture.height());
}

std::string recordFolder(const TempXdgEnv& env)
{
    const std::string folder = env.dataHome() + "/vantiro/UserRecord";
    fs::create_directories(folder);
    return folder;
}

struct Format {
    const char* name;
    const char* extension;
};
const Format kFormats[] = {{"MP4", ".mp4"}, {"FLV", ".flv"}};

} // namespace

// A copy taken while the recording runs (what a crash or a kill would
// leave) plays to within a second of where the recording stood and says how
// long it is; the finished file plays whole, knows its length and, as an
// MP4, seeks to the picture asked for.
TEST(RecordingFile, PlaysWhileItIsWrittenAndSeeksWhenFinished)
{
    TempXdgEnv env;
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::string path = recordFolder(env) + "/clip" + format.extension;
        const std::string copy = env.root() + "/copy" + format.extension;
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.set_record_file_path(path);
        QSize size(640, 480);
        record.start_record(size);
        LiveFeed feed(record);
        ASSERT_TRUE(reachedFileTime(record, 3000));
        const double stood = record.getFileTime() / 1000.0;
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(reachedFileTime(record, 4500));
        feed.stop();
        record.stop_record();
        // The pictures and sound handed before the stop go in first: the
        // file's length is known once it is finished.
        ASSERT_TRUE(events.waitFor(101, std::chrono::seconds(120))) << "the file is finished";
        const double length = record.getFileTime() / 1000.0;

        EXPECT_EQ(decodeErrors(path), "");
        // The file is brought to a whole state after each second of
        // pictures, and the newest picture waits for the next to learn how
        // long it lasts: on a machine so busy that the pictures came with
        // gaps, the copy may stand that gap further back.
        double gap = 1.0 / 30;
        const DecodedMedia whole = decodeMedia(path);
        for (std::size_t n = 1; n < whole.pictures.size() && whole.pictures[n].time <= stood; ++n)
            gap = std::max(gap, whole.pictures[n].time - whole.pictures[n - 1].time);
        const double keptFrom = stood - 1.0 - gap - 0.07;

        EXPECT_EQ(decodeErrors(copy), "");
        const DecodedMedia cut = decodeMedia(copy);
        ASSERT_FALSE(cut.pictures.empty());
        EXPECT_GE(cut.pictures.back().time, keptFrom) << "the longest gap between pictures was " << gap << " s";
        EXPECT_GE(probeMedia(copy).seconds, keptFrom);

        // The time told is where the last picture lies, and the file says
        // how long it lasts: to the end of its last picture, which lasts as
        // long as the gap before it (which the pictures a recorder that fell
        // behind dropped make long), or of its sound, which a recorder that
        // fell far behind its pictures does not hold back for them.
        ASSERT_FALSE(whole.pictures.empty());
        EXPECT_NEAR(length, whole.pictures.back().time, 0.2);
        const double lastLasts = whole.pictures.size() >= 2
            ? whole.pictures.back().time - whole.pictures[whole.pictures.size() - 2].time
            : 1.0 / kPerSecond;
        const double contentEnd
            = std::max(whole.pictures.back().time + lastLasts, whole.sound.empty() ? 0.0 : whole.sound.back().first);
        EXPECT_NEAR(probeMedia(path).seconds, contentEnd, 0.2);
        if (std::string(format.extension) == ".mp4") {
            // Between two key frames, in a fragment that begins without one.
            const int shown = numberAfterSeek(path, 2.5, env.root());
            EXPECT_NEAR(shown, 2.5 * kPerSecond, 3);
        }
    }
}

namespace {

// The recording feed (a program of its own, which records numbered pictures
// and a tone until it is killed) killed at a moment in `within` after its
// first picture, or earlier where its file has stood still so long that the
// writer would soon bring it to a whole state again: the worst moment for a
// kill. What it left, and what its log said.
struct KilledFeed {
    std::chrono::steady_clock::time_point firstPicture; // when picture 0 was taken
    std::chrono::steady_clock::time_point killed;
    std::string log;
};

::testing::AssertionResult killFeed(const std::string& path, const std::string& logFolder,
    std::chrono::milliseconds within, KilledFeed& out)
{
    using Clock = std::chrono::steady_clock;
    ChildProcess feed;
    if (!feed.start(testBinaryDir() + "/recording_feed", {path, logFolder}))
        return ::testing::AssertionFailure() << "the feed does not start";
    // Its first line once it records.
    std::string firstLine;
    for (const Clock::time_point bound = Clock::now() + 60s;
         (firstLine = feed.output()).find('\n') == std::string::npos && Clock::now() < bound && feed.running();)
        std::this_thread::sleep_for(5ms);
    if (firstLine.find('\n') == std::string::npos)
        return ::testing::AssertionFailure() << "the feed told no start: " << feed.output();
    out.firstPicture = Clock::time_point(std::chrono::nanoseconds(std::stoll(firstLine)));
    // The writer brings the file to a whole state several times a second: a
    // file that stood still this long is at its worst moment.
    constexpr auto kStill = 850ms;
    const Clock::time_point latest = out.firstPicture + within;
    Clock::time_point grew = Clock::now();
    std::uintmax_t size = 0;
    while (Clock::now() < latest && feed.running()) {
        std::error_code error;
        const std::uintmax_t now = fs::file_size(path, error);
        if (error || now != size) {
            size = error ? 0 : now;
            grew = Clock::now();
        } else if (size > 0 && Clock::now() - out.firstPicture >= 1500ms && Clock::now() - grew >= kStill) {
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    out.killed = Clock::now();
    if (!feed.signal(SIGKILL))
        return ::testing::AssertionFailure() << "the feed ended by itself: " << feed.output();
    feed.wait();
    std::ifstream log(logFolder + "/log/feed.log");
    out.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    return ::testing::AssertionSuccess();
}

} // namespace

// Killed (kill -9) at any moment, the file plays, and holds every picture
// and all the sound handed to the recorder until a second before the kill,
// or the log said before the kill how much more a kill would lose then.
TEST(RecordingFile, AKillLosesNoMoreThanTheLastSecondOrWhatTheLogSaid)
{
    TempXdgEnv env;
    std::mt19937 random(std::random_device {}());
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        const std::string path = recordFolder(env) + "/killed" + format.extension;
        KilledFeed killed;
        const auto within = std::chrono::milliseconds(std::uniform_int_distribution<int>(2000, 2800)(random));
        ASSERT_TRUE(killFeed(path, env.root() + "/feed-" + format.name, within, killed));
        const auto beforeTheKill = [&](double seconds) {
            return std::chrono::duration<double>(killed.killed - killed.firstPicture).count() - seconds;
        };
        EXPECT_EQ(decodeErrors(path), "");
        const DecodedMedia media = decodeMedia(path);
        ASSERT_FALSE(media.pictures.empty());
        // The pictures carry their numbers, and so tell when they were
        // taken; the sound lies beside them.
        const DecodedMedia::Picture& first = media.pictures.front();
        const DecodedMedia::Picture& last = media.pictures.back();
        ASSERT_GE(first.number, 0);
        ASSERT_GE(last.number, 0);
        double soundEnd = -1;
        for (const auto& [time, value] : media.sound)
            if (std::fabs(value) > 0.05f)
                soundEnd = time;
        ASSERT_GE(soundEnd, 0) << "the tone is heard";
        const double pictureLost = beforeTheKill(double(last.number) / kPerSecond);
        const double soundLost = beforeTheKill(double(first.number) / kPerSecond + soundEnd - first.time);
        const double told = toldLoss(killed.log);
        // The picture after the last one was taken less than a second
        // before the kill.
        EXPECT_LT(pictureLost - 1.0 / kPerSecond, std::max(1.0, told))
            << "picture " << last.number << " is the last, " << pictureLost << " s before the kill; told " << told;
        EXPECT_LE(soundLost, std::max(1.0, told))
            << "the sound ends " << soundLost << " s before the kill; told " << told << "\n" << killed.log;
    }
}

// The disk fills: after two seconds the file is cut back to its last whole
// state, which plays to within a second of the fill, and the recorder says
// the disk is full; full from the start, no file is left behind.
TEST(RecordingFile, AFullDiskKeepsWhatIsWholeAndSaysSo)
{
    TempXdgEnv env;
    for (const Format& format : kFormats) {
        for (const bool fullAtOnce : {false, true}) {
            SCOPED_TRACE(std::string(format.name) + (fullAtOnce ? " full from the start" : " fills after 2 s"));
            const std::string path
                = recordFolder(env) + "/full" + (fullAtOnce ? "-at-once" : "-later") + format.extension;
            Events events;
            Record record;
            record.set_event_callback(events.callback());
            record.set_record_file_path(path);
            QSize size(640, 480);
            std::unique_ptr<FileSizeLimit> limit;
            if (fullAtOnce)
                limit = std::make_unique<FileSizeLimit>(0);
            record.start_record(size);
            LiveFeed feed(record);
            double filledAt = 0;
            if (!fullAtOnce) {
                ASSERT_TRUE(reachedFileTime(record, 2000));
                filledAt = record.getFileTime() / 1000.0;
                limit = std::make_unique<FileSizeLimit>(fs::file_size(path));
            }
            EXPECT_TRUE(events.waitFor(kDiskFull));
            feed.stop();
            record.stop_record();
            limit.reset(); // before the players run
            EXPECT_EQ(events.count(kDiskFull), 1);
            if (fullAtOnce) {
                EXPECT_FALSE(fs::exists(path));
                continue;
            }
            EXPECT_EQ(decodeErrors(path), "");
            const DecodedMedia kept = decodeMedia(path);
            ASSERT_FALSE(kept.pictures.empty());
            EXPECT_GE(kept.pictures.back().time, filledAt - 1.1);
        }
    }
}

// Someone deletes the file, or its whole folder, while it is written: the
// recorder says so within moments instead of writing on into nothing.
TEST(RecordingFile, AFileDeletedWhileRecordingIsReported)
{
    TempXdgEnv env;
    for (const bool wholeFolder : {false, true}) {
        SCOPED_TRACE(wholeFolder ? "the folder" : "the file");
        const std::string folder = recordFolder(env) + "/sub";
        fs::create_directories(folder);
        const std::string path = folder + "/gone.mp4";
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.set_record_file_path(path);
        QSize size(640, 480);
        record.start_record(size);
        LiveFeed feed(record);
        ASSERT_TRUE(reachedFileTime(record, 1500));
        if (wholeFolder)
            fs::remove_all(folder);
        else
            fs::remove(path);
        EXPECT_TRUE(events.waitFor(kFileRemoved, 10s));
        feed.stop();
        record.stop_record();
        EXPECT_FALSE(fs::exists(path));
    }
}

// A machine so busy that the recorder thread is far behind at the stop, and
// still at the program's end or the next recording's start: the thread
// itself finishes the file once the task it is in is over, without the
// pictures still waiting, and nothing else touches the file meanwhile. The
// file plays to its end, its sound reaches its last picture, and none of its
// pictures goes into the next recording's file.
TEST(RecordingFile, ARecorderThreadFarBehindStillFinishesAWholeFile)
{
    TempXdgEnv env;
    for (const bool nextRecording : {false, true}) {
        SCOPED_TRACE(nextRecording ? "a new recording" : "the end");
        const std::string path = recordFolder(env) + (nextRecording ? "/behind-next.flv" : "/behind-end.mp4");
        const std::string next = recordFolder(env) + "/next.mp4";
        LogCapture log;
        Events events;
        auto record = std::make_unique<Record>();
        record->set_event_callback(events.callback());
        record->set_record_file_path(path);
        QSize size = kPictureSize;
        record->start_record(size);
        {
            LiveFeed feed(*record);
            ASSERT_TRUE(reachedFileTime(*record, 1000));
            HeldThreads recorder;
            ASSERT_TRUE(recorder.hold({"recorder"}, true));
            // Half a second of pictures and sound waits behind the held thread.
            const int before = feed.handed();
            while (feed.handed() < before + kPerSecond / 2)
                std::this_thread::sleep_for(5ms);
            feed.stop();
            record->stop_record(); // gives up waiting for the held thread
            std::thread other([&] {
                if (nextRecording) {
                    record->set_record_file_path(next);
                    QSize again = kPictureSize;
                    record->start_record(again);
                } else {
                    record.reset();
                }
            });
            while (!log.contains("the file is finished without the pictures and sound still waiting"))
                std::this_thread::sleep_for(5ms);
            recorder.release();
            other.join();
        }
        if (nextRecording) {
            LiveFeed feed(*record, 1000);
            ASSERT_TRUE(reachedFileTime(*record, 1000));
            feed.stop();
            record->stop_record();
            ASSERT_TRUE(events.waitForCount(101, 2, std::chrono::seconds(120))) << "both files are finished";
            record.reset();
        }
        EXPECT_EQ(decodeErrors(path), "");
        const DecodedMedia kept = decodeMedia(path);
        ASSERT_FALSE(kept.pictures.empty());
        // In order (the last picture stands in where the held thread let
        // none come for a while).
        for (std::size_t n = 1; n < kept.pictures.size(); ++n)
            EXPECT_GE(kept.pictures[n].number, kept.pictures[n - 1].number) << "picture " << n;
        EXPECT_GE(kept.soundSeconds(), kept.pictures.back().time - kept.pictures.front().time - 0.1);
        if (nextRecording) {
            EXPECT_EQ(decodeErrors(next), "");
            const DecodedMedia following = decodeMedia(next);
            ASSERT_FALSE(following.pictures.empty());
            EXPECT_GT(following.pictures.front().number, kept.pictures.back().number);
        }
    }
}

// What holds the recording's name is left as it is: a link is never
// followed (dangling or not) and a file is never written over; the
// recording fails to open instead.
TEST(RecordingFile, ANameThatIsTakenIsNeverFollowedOrOverwritten)
{
    TempXdgEnv env;
    const std::string folder = recordFolder(env);
    const std::string elsewhere = env.root() + "/elsewhere";
    fs::create_directories(elsewhere);
    struct Case {
        const char* name;
        bool link;
        bool targetExists;
    } cases[] = {
        {"a dangling link", true, false},
        {"a link to a file", true, true},
        {"a file", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/taken-" + std::to_string(&c - cases) + ".flv";
        const std::string target = c.link ? elsewhere + "/target-" + std::to_string(&c - cases) : path;
        if (c.targetExists)
            std::ofstream(target) << "mine";
        if (c.link)
            fs::create_symlink(target, path);
        Events events;
        Record record;
        record.set_event_callback(events.callback());
        record.set_record_file_path(path);
        QSize size(640, 480);
        record.start_record(size); // the file is made here, or refused
        record.stop_record();
        EXPECT_EQ(events.count(kOpenFailed), 1);
        EXPECT_EQ(events.count(kFileStarted), 0);
        if (c.link) {
            EXPECT_TRUE(fs::is_symlink(path));
        }
        if (c.targetExists) {
            std::ifstream in(target);
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(content, "mine");
        } else {
            EXPECT_FALSE(fs::exists(target));
        }
    }
}
