// Twenty seconds of numbered pictures at 1280 × 720, 30 a second, with a
// beep at the start of every second, recorded to FLV and MP4 and pushed to
// nginx-rtmp at once; each result is decoded picture by picture. Once handed
// to the recorder as the pipeline and the mixer hand them, once played from
// a clip through the engine: the player, the pipeline, the sound card's
// loop-back and the mixing stage.
#include "src/audio/AudioHandle.h"
#include "src/audio/KalaOK.h"
#include "src/base/VideoData.h"
#include "src/base/SourceDataCallBack.h"
#include "src/media/PlayFileControl.h"
#include "src/pipeline/VideoDataProcess.h"
#include "src/pipeline/VideoDataProcessImpl.h"
#include "src/recorder/Record.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/support/LogCapture.h"
#include "src/pipeline/FilterLink.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/RtmpTestServer.h"
#include "tests/support/TempXdgEnv.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int kSeconds = 20, kPerSecond = 30, kPictures = kSeconds * kPerSecond;
constexpr int kBlockSamples = 2048; // the mixer's blocks
const QSize kSize(1280, 720);

struct Connected {
    std::mutex mutex;
    std::condition_variable changed;
    int connected = 0, failed = 0, sendFailed = 0;

    Record::EventCallback callback()
    {
        return [this](Record::record_event event, boost::any) {
            std::lock_guard<std::mutex> lock(mutex);
            connected += event == Record::rtmp_connected;
            failed += event == Record::rtmp_connect_failed;
            sendFailed += event == Record::rtmp_send_failed;
            changed.notify_all();
        };
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 20s, [&] { return connected + failed > 0; }) && connected > 0;
    }
};

// Hands every recorder the same pictures and sound as the pipeline and the
// mixer do, each on a thread of its own: picture n taken at n / 30 s and
// stamped so (handed whenever its thread gets to it), each block of sound
// once its last sample is due.
void feed(const std::vector<Record*>& recorders)
{
    const auto start = std::chrono::steady_clock::now() + 50ms;
    std::thread sound([&] {
        for (std::int64_t samples = 0; samples + kBlockSamples <= std::int64_t(kSeconds) * numbered_media::kRate;
             samples += kBlockSamples) {
            std::this_thread::sleep_until(
                start + std::chrono::microseconds((samples + kBlockSamples) * 1000000 / numbered_media::kRate));
            std::vector<std::int16_t> block = numbered_media::tone(samples, kBlockSamples);
            for (Record* r : recorders)
                r->add_audio_data(block.data(), int(block.size() * 2));
        }
    });
    for (int n = 0; n < kPictures; ++n) {
        QImage picture = numbered_media::picture(kSize, n, n % kPerSecond == 0);
        const auto taken = start + std::chrono::microseconds(std::int64_t(n) * 1000000 / kPerSecond);
        std::this_thread::sleep_until(taken);
        const std::int64_t stamp
            = std::chrono::duration_cast<std::chrono::nanoseconds>(taken.time_since_epoch()).count() / 100;
        for (Record* r : recorders)
            r->add_video_data(picture, stamp);
    }
    sound.join();
}

// What a result must show besides every picture in order and each beep at
// its flash.
struct Expected {
    // Pictures may be missing where the recorder said it dropped some
    // because its encoder fell behind.
    bool dropsAllowed = false;
    // How close each picture lies to its own time on the source's clock.
    double beat = 0.002;
    // The sound began with the pictures (else it began before them).
    bool sameLength = true;
    // Pictures numbered below this may be missing or off the beat: a
    // player starting up.
    int settling = 0;
    // How close each second's beep lies to its flash.
    double sync = 0.040;
    // Pictures that may lie off the beat (a player showing one late).
    int offBeat = 0;
    // A picture may come twice (a player showing its last picture again
    // while the next is late).
    bool repeats = false;
    // The clip's pictures the program said its player left out, and the
    // pictures it said its recorder dropped (each fell behind on a busy
    // machine): flashes may be among them.
    int leftOut = 0;
    int dropped = 0;
    // Beeps that may be missing where the log says sound was left out
    // (late on a busy machine): each piece it tells may hold one.
    int lostBeeps = 0;
    // Pictures the log says came too late (their source was held back over
    // the recorder's bound): the last picture stood in for their moments,
    // they are left out of the file (and come bunched in the push).
    int late = 0;
};

// The user's one stop for both recorders, at the same moment: a stop waits
// for its recorder's last pictures, and the other's stop made after it
// would come that much after the pictures' end (a busy machine's encoder is
// behind), where the recording rightly runs on with its last picture.
void stopBoth(Record& a, Record& b)
{
    std::future<void> other = std::async(std::launch::async, [&] { b.stop_record(); });
    a.stop_record();
    other.get();
}

// How many pieces of sound the lines that contain `what` tell left out (a
// line may sum a few seconds' worth: a piece for each second it tells).
int piecesSaid(const LogCapture& log, const std::string& what)
{
    int pieces = 0;
    for (const std::string& line : log.lines()) {
        if (line.find(what) == std::string::npos)
            continue;
        const auto ms = line.find(" ms");
        auto digits = ms;
        while (digits != std::string::npos && digits > 0 && std::isdigit(static_cast<unsigned char>(line[digits - 1])))
            --digits;
        if (ms != std::string::npos && digits < ms)
            pieces += std::atoi(line.c_str() + digits) / 1000 + 1;
    }
    return pieces;
}

// The pictures the log says were left out or dropped, from the lines that
// contain `what` and give the count after their ": ".
int countSaid(const LogCapture& log, const std::string& what)
{
    int count = 0;
    for (const std::string& line : log.lines()) {
        const auto said = line.find(what);
        const auto number = line.find(": ", said);
        if (said != std::string::npos && number != std::string::npos)
            count += std::atoi(line.c_str() + number + 2);
    }
    return count;
}

// Waits until a stopped recording's file is finished.
bool finished(Record& record)
{
    for (int i = 0; i < 500 && record.is_record_finishing(); ++i)
        std::this_thread::sleep_for(20ms);
    return !record.is_record_finishing();
}

// Every picture once and in order, each at its own time; sound stamps
// that rise, as long a sound as picture, and each second's beep within
// 40 ms of its flash.
void expectInStep(const DecodedMedia& all, const Expected& e)
{
    DecodedMedia media = all;
    std::erase_if(media.pictures, [&](const DecodedMedia::Picture& p) { return p.number >= kPictures; });
    ASSERT_FALSE(media.pictures.empty());
    std::vector<int> numbers;
    for (const auto& p : media.pictures)
        numbers.push_back(p.number);
    EXPECT_GE(numbers.front(), 0);
    std::erase_if(numbers, [&](int n) { return n < e.settling; });
    ASSERT_FALSE(numbers.empty());
    if (e.repeats || e.late > 0)
        numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    const auto disorder = std::adjacent_find(numbers.begin(), numbers.end(), std::greater_equal<int>());
    EXPECT_EQ(disorder, numbers.end()) << "in order, each once: " << *disorder << " then " << *(disorder + 1)
                                       << " at the " << (disorder - numbers.begin()) << "th";
    if (!e.dropsAllowed && e.late == 0) {
        std::vector<int> expected;
        for (int n = e.settling; n < kPictures; ++n)
            expected.push_back(n);
        EXPECT_EQ(numbers, expected);
    }
    // Each picture at the time it was taken (to the millisecond the
    // containers keep, or within `beat` of the source's clock), so that a
    // player at 30 a second shows each once.
    std::vector<double> offsets;
    for (const auto& p : media.pictures)
        if (p.number >= e.settling)
            offsets.push_back(p.time - double(p.number) / kPerSecond);
    ASSERT_FALSE(offsets.empty());
    std::vector<double> sorted = offsets;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    int offBeat = 0, repeated = 0;
    for (std::size_t i = 0; i < media.pictures.size(); ++i) {
        const auto& p = media.pictures[i];
        const bool again = i > 0 && p.number == media.pictures[i - 1].number;
        repeated += again;
        // A picture shown again where it may be (the clip's last one stays
        // on until the stop) is judged where it first showed.
        if (again && e.repeats)
            continue;
        const double off = p.time - double(p.number) / kPerSecond - median;
        if (p.number >= e.settling && std::abs(off) > e.beat && ++offBeat <= 3)
            std::cout << "picture " << p.number << " lies " << off << " s off its time\n";
    }
    // Where pictures came too late, the last one stood in for them (each a
    // repeat off its beat), and the push got the late ones bunched.
    EXPECT_LE(offBeat, e.offBeat + (e.late > 0 ? repeated + e.late : 0)) << repeated << " repeated, " << e.late << " late";

    for (std::size_t i = 1; i < media.soundPacketTimes.size(); ++i)
        ASSERT_GT(media.soundPacketTimes[i], media.soundPacketTimes[i - 1]) << "sound packet " << i;

    const std::vector<double> beeps = media.beepOnsets();
    EXPECT_LE(beeps.size(), std::size_t(kSeconds));
    EXPECT_GE(beeps.size(), std::size_t(kSeconds - e.lostBeeps)) << e.lostBeeps << " may be missing as the log says";
    // No silence where there was sound: the beeps are a second apart, or
    // whole seconds where the log told a piece left out.
    const double settled = media.pictures.front().time + double(e.settling) / kPerSecond;
    for (std::size_t i = 1; i < beeps.size(); ++i) {
        if (beeps[i - 1] >= settled) {
            const double gap = beeps[i] - beeps[i - 1];
            const double seconds = std::max(1.0, std::min(std::round(gap), 1.0 + e.lostBeeps));
            EXPECT_NEAR(gap, seconds, e.sync) << "beep " << i;
        }
    }
    int flashes = 0;
    for (std::size_t i = 0; i < media.pictures.size(); ++i) {
        const auto& p = media.pictures[i];
        if (p.number % kPerSecond != 0)
            continue;
        ++flashes;
        if (p.number < e.settling)
            continue;
        // A picture shown again, or one that came too late and lies off its
        // beat (counted above), is not where its flash was.
        if ((i > 0 && p.number == media.pictures[i - 1].number)
            || (e.late > 0 && std::abs(p.time - double(p.number) / kPerSecond - median) > e.beat))
            continue;
        double nearest = 1e9;
        for (double b : beeps)
            nearest = std::abs(b - p.time) < std::abs(nearest) ? b - p.time : nearest;
        EXPECT_LE(std::abs(nearest), e.sync) << "flash of picture " << p.number;
    }
    EXPECT_GE(flashes, kSeconds - (e.dropsAllowed ? 2 : 0) - e.leftOut - e.dropped)
        << e.leftOut << " pictures left out, " << e.dropped << " dropped";
    ASSERT_FALSE(media.sound.empty());
    if (e.sameLength) {
        EXPECT_NEAR(media.soundSeconds(), double(kPictures) / kPerSecond, 0.1);
    } else {
        // The sound began before the pictures: it covers them all.
        EXPECT_LE(media.sound.front().first, media.pictures.front().time);
        EXPECT_GE(media.sound.back().first, media.pictures.back().time);
    }
}

// One recorder records the FLV file while it pushes, the other the MP4;
// both named after `name`, the push connected before either file starts.
::testing::AssertionResult startPushAndFiles(Record& pushing, Record& other, Connected& events,
    RtmpTestServer& server, const std::string& folder, const std::string& name)
{
    pushing.set_event_callback(events.callback());
    pushing.setRtmpUrl(server.url(name));
    QSize size = kSize;
    if (!pushing.start_rtmp_push(size, 2000))
        return ::testing::AssertionFailure() << "the push did not start";
    if (!events.wait())
        return ::testing::AssertionFailure() << "the push did not connect";
    pushing.set_record_file_path(folder + "/" + name + ".flv");
    pushing.start_record(size);
    other.set_record_file_path(folder + "/" + name + ".mp4");
    other.start_record(size);
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(RecordSync, NumberedPicturesAndBeepsStayInStepInFlvMp4AndThePush)
{
#ifdef VANTIRO_INSTRUMENTED
    GTEST_SKIP() << "keeping up in real time needs an uninstrumented build";
#endif
    TempXdgEnv env;
    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    const std::string folder = env.dataHome() + "/vantiro/UserRecord";
    std::filesystem::create_directories(folder);

    Connected events;
    Record pushing, other;
    ASSERT_TRUE(startPushAndFiles(pushing, other, events, server, folder, "numbered"));

    LogCapture log;
    feed({&pushing, &other});
    stopBoth(pushing, other);
    // Each file is finished once the sound taken before the stop came.
    ASSERT_TRUE(finished(pushing) && finished(other));
    pushing.stop_rtmp_push();

    Expected numbered {log.contains("pictures dropped")};
    numbered.dropped = countSaid(log, "recorder fell behind");
    numbered.late = countSaid(log, "pictures came too late");
    for (const char* name : {"numbered.flv", "numbered.mp4"}) {
        SCOPED_TRACE(name);
        expectInStep(decodeMedia(folder + "/" + name), numbered);
    }
    // The server finishes its copy when the stream ends: it is read until
    // its last picture is there and it stops growing.
    DecodedMedia pushed;
    std::size_t before = 0;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(100ms);
        pushed = decodeMedia(server.recording("numbered"));
        if (!pushed.pictures.empty() && pushed.pictures.back().number == kPictures - 1
            && pushed.pictures.size() == before)
            break;
        before = pushed.pictures.size();
    }
    SCOPED_TRACE("pushed");
    expectInStep(pushed, numbered);
    EXPECT_EQ(events.sendFailed, 0);
}

namespace {

// Hands one engine's recorder calls to two recorders: the pipeline and the
// mixing stage each feed one recorder, the test wants a file from each of two.
// Counts the sound and the beeps in it on the way, so that the test knows
// when sound first and the last beep have reached the recorders.
class TwoRecorders : public Record {
public:
    TwoRecorders(Record& a, Record& b)
        : a_(a)
        , b_(b)
    {
    }
    bool is_recording() override { return a_.is_recording() || b_.is_recording(); }
    bool is_record_pause() override { return false; }
    bool is_record_finishing() override { return a_.is_record_finishing() || b_.is_record_finishing(); }
    bool is_rtmp_pusing() override { return a_.is_rtmp_pusing() || b_.is_rtmp_pusing(); }
    void add_video_data(QImage& frame, std::int64_t captureTime) override
    {
        a_.add_video_data(frame, captureTime);
        b_.add_video_data(frame, captureTime);
    }
    void add_audio_data(void* pcm, int length, std::int64_t captureTime) override
    {
        a_.add_audio_data(pcm, length, captureTime);
        b_.add_audio_data(pcm, length, captureTime);
        const auto* samples = static_cast<const std::int16_t*>(pcm);
        std::lock_guard<std::mutex> lock(mutex_);
        soundBytes_ += length;
        for (int i = 0; i < length / 2; i += 2) {
            if (std::abs(samples[i]) > 3000) {
                beeps_ += quiet_ >= numbered_media::kRate * 3 / 10;
                quiet_ = 0;
            } else {
                ++quiet_;
            }
        }
        changed_.notify_all();
    }
    // Waits until the first sound has come.
    bool waitForSound()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(kSeconds), [&] { return soundBytes_ > 0; });
    }
    // Waits until `beeps` beeps and `quietMs` after the last have come.
    std::string heard()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::to_string(beeps_) + " beeps heard, " + std::to_string(quiet_ * 1000 / numbered_media::kRate)
            + " ms quiet since the last, " + std::to_string(soundBytes_) + " bytes of sound";
    }
    bool waitForBeeps(int beeps, int quietMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(kSeconds * 3),
            [&] { return beeps_ >= beeps && quiet_ >= std::int64_t(quietMs) * numbered_media::kRate / 1000; });
    }

private:
    Record& a_;
    Record& b_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::int64_t soundBytes_ = 0;
    int beeps_ = 0;
    std::int64_t quiet_ = numbered_media::kRate; // samples since the last loud one
};

// The engine's sink: pictures to the pipeline, sound to the mixing stage.
class EngineSink : public SourceDataCallBack {
public:
    EngineSink(VideoDataProcess& pipeline, AudioHandle& sound)
        : pipeline_(pipeline)
        , sound_(sound)
    {
    }
    void onVideoSource(boost::shared_ptr<VideoData>& data) override
    {
        pipeline_.onVideoSource(data);
    }
    void onAudioSource(boost::shared_ptr<AudioData>& data) override { sound_.onAudioSource(data); }

private:
    VideoDataProcess& pipeline_;
    AudioHandle& sound_;
};

// The camera filter as the pipeline sees it, asking for 1280 × 720.
class LargeFilter : public FilterLink {
public:
    HRESULT SetFrameData(const void*, std::int32_t) override { return S_OK; }
    HRESULT GetRequestedSize(std::int32_t* width, std::int32_t* height) override
    {
        *width = kSize.width();
        *height = kSize.height();
        return S_OK;
    }
    HRESULT SetRequestedSize(std::int32_t, std::int32_t) override { return S_OK; }
    HRESULT GetUsedApplist(char16_t*, std::int32_t* count) override
    {
        *count = 0;
        return S_OK;
    }
};

struct PlayerEnd {
    std::mutex mutex;
    std::condition_variable changed;
    bool ended = false;
};

} // namespace

// The same clip played as the source: its pictures keep the file's clock
// and its sound, heard through the sound card's loop-back, stays with them:
// the player's sound is heard at the moments it stamps, its pictures are
// taken when it shows them, and the loop-back hands sound on when it is
// heard, not when the sound server renders it.
TEST(RecordSync, APlayedClipKeepsItsOwnClockInFlvMp4AndThePush)
{
#ifdef VANTIRO_INSTRUMENTED
    GTEST_SKIP() << "keeping up in real time needs an uninstrumented build";
#endif
    TempXdgEnv env;
    PulseTestServer sound;
    if (!sound.running())
        GTEST_SKIP() << "pulseaudio cannot start here";
    static int argc = 1;
    static char name[] = "recorder_sync_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string folder = env.dataHome() + "/vantiro/UserRecord";
    std::filesystem::create_directories(folder);
    const std::string clip = env.root() + "/clip.mp4";
    ASSERT_TRUE(numbered_media::writeClip(clip, kSize, kSeconds, kPerSecond));

    RtmpTestServer server(env.root() + "/nginx");
    ASSERT_TRUE(server.ready());
    Connected events;
    Record pushing, other;
    auto both = boost::make_shared<TwoRecorders>(pushing, other);
    boost::weak_ptr<Record> recorder = both;

    PipelineParts parts;
    parts.connector = [](HRESULT& hr) -> std::unique_ptr<FilterLink> {
        hr = S_OK;
        return std::make_unique<LargeFilter>();
    };
    parts.clock = [] {
        return std::int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count()
            / 100);
    };
    VideoDataProcess pipeline(boost::make_shared<VideoDataProcess::Impl>(parts));
    pipeline.setVideoDataCallback([](boost::shared_ptr<CallbackImg>) {});
    pipeline.setUsedApplistCallBack([](boost::shared_ptr<QList<QString>>) {});
    pipeline.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});
    pipeline.setRecorder(recorder);
    auto mixing = boost::make_shared<AudioHandle>();
    mixing->setRecorder(recorder);
    auto sink = boost::make_shared<EngineSink>(pipeline, *mixing);
    boost::weak_ptr<SourceDataCallBack> weakSink = sink;
    KalaOK soundCard;
    soundCard.setDataCallback(weakSink);
    ASSERT_EQ(soundCard.startRender(), 0);

    ASSERT_TRUE(startPushAndFiles(pushing, other, events, server, folder, "played"));
    // The clip starts once the loop-back's sound reaches the recorders, as
    // when the user switches to a clip some time into a recording. A
    // loop-back just opened on the test server's idle null sink hands over
    // nothing for up to two seconds (the sink renders that far ahead while
    // nobody plays), and sound a player starts in that window partly never
    // comes back: the clip's first beep went missing in one run of three.
    ASSERT_TRUE(both->waitForSound());

    LogCapture log;
    PlayFileControl player;
    player.start();
    player.setDataCallback(weakSink);
    player.setFrameRate(kPerSecond);
    PlayerEnd end;
    PlayFileControl::Callback onEvent = [&](playfile_event event, boost::any) {
        std::lock_guard<std::mutex> lock(end.mutex);
        end.ended = end.ended || event == playfile_end_reached;
        end.changed.notify_all();
    };
    player.setEventCallback(onEvent);
    // The recording starts with another source's pictures, as when the user
    // switches to the clip: the clip's first moments then lie inside it.
    for (int i = 0; i < 10; ++i) {
        auto frame = boost::make_shared<VideoData>();
        frame->image = numbered_media::picture(kSize, 1000, false).mirrored();
        frame->sourceType = kSourceWebcam;
        frame->captureTime = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count()
            / 100;
        pipeline.onVideoSource(frame);
        std::this_thread::sleep_until(std::chrono::steady_clock::now() + 33ms); // the camera's pace
    }
    ASSERT_TRUE(player.playVideoFile(std::filesystem::path(clip).wstring(), nullptr, RECT {}, std::wstring()));
    {
        std::unique_lock<std::mutex> lock(end.mutex);
        ASSERT_TRUE(end.changed.wait_for(lock, std::chrono::seconds(kSeconds * 3), [&] { return end.ended; }));
    }
    // The sound card's last moments reach the recorder through the mixer.
    // The player has ended: its sound has come once three quiet seconds
    // follow the last beep (a beep left out late leaves a longer gap).
    ASSERT_TRUE(both->waitForBeeps(1, 3000)) << both->heard();
    player.stopPlay();
    soundCard.stopRender();
    stopBoth(pushing, other);
    // Each file is finished once the sound taken before the stop came.
    ASSERT_TRUE(finished(pushing) && finished(other));
    pushing.stop_rtmp_push();

    // The player's start may lose or delay its first pictures, and a busy
    // machine makes the player and the pipeline drop late pictures by their
    // rules, the player show one late (or its last one again); the others
    // are on the file's clock. A player that leaves out many says so in
    // the log. The sound comes back through the sound server's loop-back
    // and keeps within 40 ms of its pictures too.
    Expected played {true, 0.040, false, kPerSecond / 2, 0.040, kPictures / 100};
    played.repeats = true;
    played.leftOut = countSaid(log, "player fell behind");
    played.dropped = countSaid(log, "recorder fell behind");
    played.late = countSaid(log, "pictures came too late");
    played.lostBeeps = piecesSaid(log, "the clip's sound reached the loudspeaker late")
        + piecesSaid(log, "of the computer's own sound");
    for (const char* file : {"played.flv", "played.mp4"}) {
        SCOPED_TRACE(file);
        expectInStep(decodeMedia(folder + "/" + file), played);
    }
    DecodedMedia pushed;
    std::size_t before = 0;
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(100ms);
        pushed = decodeMedia(server.recording("played"));
        if (!pushed.pictures.empty() && pushed.pictures.size() == before)
            break;
        before = pushed.pictures.size();
    }
    SCOPED_TRACE("pushed");
    expectInStep(pushed, played);
    // What the push said of its end tells a late sound from a cut one; what
    // the sound's path said, a sound shifted with a word from one without.
    if (::testing::Test::HasFailure())
        for (const std::string& line : log.lines())
            for (const char* said : {"push", "rtmp", "late", "left out", "stands in", "behind"})
                if (line.find(said) != std::string::npos) {
                    std::cout << line << "\n";
                    break;
                }
}
