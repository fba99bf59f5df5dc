// A user records while the sound around the program has a bad day: the
// sound server is killed and comes back, the microphone stops delivering,
// the machine is loaded to the hilt. The recording keeps its sound for its
// whole length, in step with its pictures, stopping never hangs, and a
// microphone that stops handing sound is told of at once.
#include "tests/journeys/PlayedClip.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/pulse/PulseServerProcess.h"
#include "tests/platform/pulse/TestTone.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NumberedMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace played_clip;

// Waits as a user does who lets the recording run.
void letRun(std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= until; }, time + 10s);
}

// The recording in the folder, once it is there.
fs::path waitForRecording(const JourneyProgram& program)
{
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    fs::path file;
    JourneyDisplay::waitUntil([&] { return !(file = onlyFileIn(folder)).empty(); }, 60s);
    return file;
}

std::string programLog(const JourneyProgram& program);

// The recording decoded once it holds at least `seconds` of pictures and
// the program finished it (after the stop, once its last sound came).
DecodedMedia decodeRecording(const JourneyProgram& program, const fs::path& file, double seconds)
{
    JourneyDisplay::waitUntil(
        [&] { return programLog(program).find("recording finished: " + file.string()) != std::string::npos; }, 60s);
    DecodedMedia media;
    JourneyDisplay::waitUntil(
        [&] {
            media = decodeMedia(file.string());
            return !media.pictures.empty() && media.pictures.back().time - media.pictures.front().time >= seconds;
        },
        60s);
    return media;
}

// Opens the camera and waits until its picture shows in the preview.
bool openCamera(const JourneyProgram& program)
{
    program.clickScreen(panels::kOpenCamera);
    return JourneyDisplay::waitUntil(
        [&] { return nearColour(program.display().pixel(program.onScreen(panels::kPreviewUpper)), 220, 40, 40); }, 60s);
}

// Whether the recording clock shows at the preview's top right (red
// figures over the picture's black bar).
bool recordClockShown(const JourneyProgram& program)
{
    const QImage area
        = program.display().grab(QRect(program.onScreen(panels::kPreview + QPoint(540, 10)), QSize(100, 20)));
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor c = area.pixelColor(x, y);
            if (c.red() > 150 && c.green() < 80 && c.blue() < 80)
                return true;
        }
    return false;
}

// Everything the program logged in this profile.
std::string programLog(const JourneyProgram& program)
{
    std::string text;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(program.profile().stateHome() + "/vantiro/log", error))
        if (entry.is_regular_file())
            text += readWholeFile(entry.path().string());
    return text;
}

// The loudest first-channel sample of the sound between two times.
float loudestBetween(const DecodedMedia& media, double from, double to)
{
    float loudest = 0;
    for (const auto& [time, value] : media.sound)
        if (time >= from && time < to)
            loudest = std::max(loudest, std::abs(value));
    return loudest;
}

// Each beep of the sound as (start, end): loud samples after at least
// 0.3 s without any.
std::vector<std::pair<double, double>> beepsOf(const DecodedMedia& media)
{
    std::vector<std::pair<double, double>> beeps;
    double lastLoud = -1e9;
    for (const auto& [time, sample] : media.sound) {
        if (std::abs(sample) <= 0.1f)
            continue;
        if (time - lastLoud >= 0.3)
            beeps.emplace_back(time, time);
        beeps.back().second = time;
        lastLoud = time;
    }
    return beeps;
}

// The far end of a microphone made of a module-pipe-source: a device that
// hands 10-ms blocks of a tone into the source's pipe as each is due. Held,
// it hands nothing (the device hangs); let go, it hands at once what came
// due meanwhile (a device that kept its backlog), then goes on as before.
class ToneDevice {
public:
    explicit ToneDevice(std::string pipe)
        : pipe_(std::move(pipe))
        , thread_([this] { run(); })
    {
    }
    ~ToneDevice()
    {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ToneDevice(const ToneDevice&) = delete;
    ToneDevice& operator=(const ToneDevice&) = delete;

    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void letGo()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }

private:
    void run()
    {
        // A source unloaded under it closes the pipe: the write fails, and
        // no signal ends the test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const int fd = ::open(pipe_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        const std::string tone = toneBytes(1);
        constexpr std::size_t kBlock = 48000 / 100 * 4;
        std::size_t at = 0;
        auto due = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        while (!ending_) {
            if (held_) {
                changed_.wait(lock, [&] { return ending_ || !held_; });
                continue;
            }
            if (changed_.wait_until(lock, due, [&] { return ending_ || held_; }))
                continue;
            lock.unlock();
            if (::write(fd, tone.data() + at, kBlock) < 0 && errno != EINTR) {
                lock.lock();
                break;
            }
            at = (at + kBlock) % tone.size();
            due += std::chrono::milliseconds(10);
            lock.lock();
        }
        lock.unlock();
        ::close(fd);
    }

    std::string pipe_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool ending_ = false;
    std::thread thread_;
};

// The figure in the first line of `log` that `pattern` (one number in
// parentheses) matches; -1 when none does.
long firstFigure(const std::string& log, const std::string& pattern)
{
    std::smatch m;
    return std::regex_search(log, m, std::regex(pattern)) ? std::stol(m[1]) : -1;
}

// The clip's pictures in the recording with their numbers counted on past
// the 1024 a picture can carry, as (time in the recording, number).
std::vector<std::pair<double, int>> clipPictures(const DecodedMedia& media)
{
    std::vector<std::pair<double, int>> pictures;
    int wraps = 0;
    for (const auto& p : media.pictures) {
        if (p.number < 0)
            continue;
        int number = p.number + 1024 * wraps;
        if (!pictures.empty() && number < pictures.back().second - 512) {
            ++wraps;
            number += 1024;
        }
        pictures.emplace_back(p.time, number);
    }
    return pictures;
}

} // namespace

// The sound server is killed three seconds into a recording and comes back
// three seconds later, as when it crashes and the desktop starts it again.
// The recording's sound runs its whole length (silence while the server was
// away), the microphone's tone is heard again after it came back, and the
// log says what happened.
TEST(SoundTrouble, TheSoundServerRestartedMidRecordingLeavesSoundForTheWholeRecording)
{
    // The microphone hears what is played into a sink of its own: a tone,
    // played again once the server is back.
    PulseServerProcess sound({"module-null-sink sink_name=mic_sink rate=48000",
        "module-remap-source master=mic_sink.monitor source_name=test_mic"});
    if (!sound.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    JourneyProgram program;
    const std::string tone = program.profile().root() + "/tone.raw";
    writeWholeFile(tone, toneBytes(30));
    const auto playTone = [&](ChildProcess& player) {
        return player.start("/usr/bin/pacat",
            {"--playback", "--raw", "--device=mic_sink", "--rate=48000", "--channels=2", "--format=s16le", tone});
    };
    ChildProcess before, after;
    ASSERT_TRUE(playTone(before));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    program.clickScreen(kRecordButton);
    const fs::path file = waitForRecording(program);
    ASSERT_FALSE(file.empty()) << program.output();
    letRun(3s);
    sound.kill();
    letRun(3s);
    ASSERT_TRUE(sound.start());
    ASSERT_TRUE(playTone(after));
    ASSERT_TRUE(
        JourneyDisplay::waitUntil([&] { return programLog(program).find("is back") != std::string::npos; }, 30s))
        << "the log tells the microphone and the loop-back are back:\n"
        << programLog(program);
    letRun(3s);
    program.clickScreen(kRecordButton);
    const DecodedMedia media = decodeRecording(program, file, 8);

    ASSERT_FALSE(media.pictures.empty());
    ASSERT_FALSE(media.sound.empty()) << file;
    const double pictureStart = media.pictures.front().time, pictureEnd = media.pictures.back().time;
    const double frame = 1024.0 / numbered_media::kRate;
    // The sound track starts with the pictures, however late the sound
    // server hands its first sound (the test's sinks, idle until then, do it
    // late: silence stands in), and ends with them: the sound still on its
    // way through the mixer when the user stops is recorded too.
    const double pictureLength = media.pictures.size() < 2 ? 0 : pictureEnd - media.pictures[media.pictures.size() - 2].time;
    EXPECT_LE(media.sound.front().first, pictureStart + frame);
    EXPECT_NEAR(media.sound.back().first, pictureEnd + pictureLength, frame + 0.005) << "the sound runs to the end";
    for (std::size_t i = 1; i < media.soundPacketTimes.size(); ++i)
        EXPECT_LT(media.soundPacketTimes[i] - media.soundPacketTimes[i - 1], frame * 1.5)
            << "no hole in the sound at " << media.soundPacketTimes[i - 1];
    // Tone, silence while the server was away, tone again.
    EXPECT_GT(loudestBetween(media, pictureStart + 0.5, pictureStart + 2.5), 0.05f);
    EXPECT_GE(media.longestSilence(), 2.0) << "silence stands in for the time without a server";
    EXPECT_GT(loudestBetween(media, pictureEnd - 2, pictureEnd), 0.05f) << "the microphone is heard again";
    const std::string log = programLog(program);
    EXPECT_NE(log.find("sound source test_mic went away"), std::string::npos) << log;
    EXPECT_NE(log.find("sound source test_mic is back"), std::string::npos) << log;
    EXPECT_NE(log.find("loop-back of test_sink.monitor is back"), std::string::npos) << log;
}

// The microphone stops delivering (a pipe that nobody writes to) during a
// recording: the stop still returns at once.
TEST(SoundTrouble, StoppingWhileTheMicrophoneDeliversNothingReturnsWithinASecond)
{
    PulseServerProcess sound(
        {"module-pipe-source source_name=test_mic rate=48000 channels=2 format=s16le file={folder}/mic"});
    if (!sound.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    // It has handed nothing since the program opened it: a tip says so,
    // and the user closes it.
    const JourneyDisplay::Window tip = program.waitForTip();
    ASSERT_NE(tip.id, 0u) << program.log();
    EXPECT_NE(program.log().find("tip shown: The microphone sends no sound"), std::string::npos) << program.log();
    program.display().click(tip.rect.topLeft() + QPoint(146, 143));
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(tip.id); }, 20s));
    ASSERT_TRUE(openCamera(program)) << program.output();
    program.clickScreen(kRecordButton);
    ASSERT_FALSE(waitForRecording(program).empty()) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return recordClockShown(program); }, 30s));
    letRun(2s);
    program.clickScreen(kRecordButton);
    const auto clicked = std::chrono::steady_clock::now();
    // The stop has returned once the screen shows it: the clock is gone.
    const bool stopped = JourneyDisplay::waitUntil([&] { return !recordClockShown(program); }, 10s);
    const auto took = std::chrono::steady_clock::now() - clicked;
    program.keepScreenshot("stopped-with-a-silent-microphone");
    ASSERT_TRUE(stopped) << "the program hangs in the stop";
    EXPECT_LT(took, 1s) << std::chrono::duration<double>(took).count() << " s";
}

// The microphone hangs during a recording (its device hands nothing) and
// hands its sound again, with all it held back meanwhile, seconds later.
// Within two seconds of its last sound the log and a tip say that it sends
// no sound; once it hands sound again the log says so and the tip goes. The
// recording has the tone, silence while the microphone hung, and the tone
// again; and nothing claims that the program left out sound that never came.
TEST(SoundTrouble, AMicrophoneThatStopsHandingSoundIsToldWithinTwoSecondsAndBackWhenItIs)
{
    PulseServerProcess sound(
        {"module-pipe-source source_name=test_mic rate=48000 channels=2 format=s16le file={folder}/mic"});
    if (!sound.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    ToneDevice device(sound.folder() + "/mic");
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    program.clickScreen(kRecordButton);
    const fs::path file = waitForRecording(program);
    ASSERT_FALSE(file.empty()) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return recordClockShown(program); }, 30s));
    letRun(2s);

    device.hold();
    const auto held = std::chrono::steady_clock::now();
    const JourneyDisplay::Window tip = program.waitForTip();
    ASSERT_NE(tip.id, 0u) << program.log();
    std::cout << "told " << std::chrono::duration<double>(std::chrono::steady_clock::now() - held).count()
              << " s after the device stopped handing sound\n";
    program.keepScreenshot("microphone-sends-no-sound-tip", tip.rect);
    std::string log = program.log();
    // Told within two seconds of its last sound (as the program counts: the
    // test's own clock on a busy machine would count the machine's delays).
    const long quiet = firstFigure(log, "the microphone has handed no sound for (\\d+) ms");
    EXPECT_GT(quiet, 0) << log;
    EXPECT_LE(quiet, 2000) << log;
    EXPECT_EQ(JourneyProgram::occurrences(
                  log, "tip shown: The microphone sends no sound / Recordings have silence meanwhile / Check that it"),
        1)
        << log;

    // Three seconds later it hands its sound again, what it held first.
    letRun(3s);
    device.letGo();
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return program.log().find("the microphone hands sound again") != std::string::npos; }, 30s))
        << program.log();
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !program.display().shown(tip.id); }, 20s))
        << "the tip goes once the microphone is back";
    letRun(2s);
    program.clickScreen(kRecordButton);
    const DecodedMedia media = decodeRecording(program, file, 7);

    log = program.log();
    EXPECT_EQ(JourneyProgram::occurrences(log, "the microphone has handed no sound"), 1) << log;
    EXPECT_EQ(JourneyProgram::occurrences(log, "the microphone hands sound again"), 1) << log;
    // What it held back came after its moment was mixed: the microphone's
    // delay, told as such, never as sound the program left out.
    EXPECT_EQ(log.find("of the microphone: it came after its moment was mixed"), std::string::npos) << log;
    EXPECT_EQ(log.find("went on without the microphone"), std::string::npos) << log;
    EXPECT_GT(firstFigure(log, "the microphone handed (\\d+) ms it had held back after its moment was mixed"), 0)
        << log;

    ASSERT_FALSE(media.sound.empty()) << file;
    const double start = media.pictures.front().time, end = media.pictures.back().time;
    EXPECT_GT(loudestBetween(media, start + 0.5, start + 1.5), 0.05f) << "the tone before";
    EXPECT_GE(media.longestSilence(), 2.5) << "silence while the microphone hung";
    EXPECT_GT(loudestBetween(media, end - 1.5, end), 0.05f) << "the tone after";
}

// Sixty seconds of a played clip recorded while every processor is busy
// with other work: pictures and sound reach the recorder late, by varying
// amounts and in bursts. Wherever the sound had a gap, it comes back in step:
// each second's beep lies within 60 ms of its flash, to the end.
TEST(SoundTrouble, UnderHeavyLoadEveryBeepStaysWithItsFlash)
{
    constexpr int kSeconds = 60, kPerSecond = 30;
    PulseServerProcess sound({"module-null-source source_name=test_mic rate=48000"});
    if (!sound.start())
        GTEST_SKIP() << "pulseaudio cannot start here";
    JourneyProgram program;
    const std::string clip = program.profile().root() + "/clip.mp4";
    ASSERT_TRUE(numbered_media::writeClip(clip, QSize(1280, 720), kSeconds + 5, kPerSecond));
    storeVideoList(program, clip);
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();

    // Two busy workers for each processor this test may use.
    std::optional<BusyMachine> load(std::in_place, 2);
    ASSERT_TRUE(load->started());
    // The recording starts on the camera; the user then plays the clip, so
    // that the recording holds the clip from its first picture.
    ASSERT_TRUE(openCamera(program)) << program.output();
    program.clickScreen(kRecordButton);
    const fs::path file = waitForRecording(program);
    ASSERT_FALSE(file.empty()) << program.output();
    ASSERT_NO_FATAL_FAILURE(playTheClip(program));
    letRun(std::chrono::seconds(kSeconds - 2));
    program.clickScreen(kRecordButton);
    const DecodedMedia media = decodeRecording(program, file, kSeconds - 10);
    load.reset();
    if (const char* keep = std::getenv("VANTIRO_JOURNEY_SHOTS"))
        fs::copy_file(
            file, fs::path(keep) / ("under-load" + file.extension().string()), fs::copy_options::overwrite_existing);

    // The clip's own clock in the recording: where its pictures lie against
    // their numbers, and how fast it runs (a busy player shows some
    // pictures late; most lie on the clock).
    const std::vector<std::pair<double, int>> pictures = clipPictures(media);
    ASSERT_GE(pictures.size(), std::size_t(10 * (kSeconds - 10))) << "ten pictures a second at least";
    std::vector<double> clockOffsets;
    for (const auto& [time, number] : pictures)
        clockOffsets.push_back(time - double(number) / kPerSecond);
    std::vector<double> sorted = clockOffsets;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double clock = sorted[sorted.size() / 2];
    const auto onClock = std::count_if(
        clockOffsets.begin(), clockOffsets.end(), [&](double o) { return std::abs(o - clock) <= 0.040; });
    EXPECT_GE(onClock, std::ptrdiff_t(clockOffsets.size() * 3 / 4)) << "of " << clockOffsets.size() << " pictures";
    // At its own pace: the clock lies where it lay at the start (3 % fast
    // would be nearly two seconds off by the end).
    const std::size_t quarter = clockOffsets.size() / 4;
    std::vector<double> early(clockOffsets.begin(), clockOffsets.begin() + std::ptrdiff_t(quarter));
    std::vector<double> late(clockOffsets.end() - std::ptrdiff_t(quarter), clockOffsets.end());
    std::nth_element(early.begin(), early.begin() + early.size() / 2, early.end());
    std::nth_element(late.begin(), late.begin() + late.size() / 2, late.end());
    EXPECT_NEAR(late[late.size() / 2], early[early.size() / 2], 0.040) << "the clip's clock moved";

    // Each second's beep lies at a whole second of the clip's clock: within
    // 60 ms of its flash, wherever the sound had a gap before it. (The
    // clip's first second is the player's start: a busy player shows its
    // first pictures late.) A beep that lost some of its 100 ms (the busy
    // player's sound broke up) tells its place by neither end, and is left
    // out.
    int whole = 0, off = 0;
    for (const auto& [start, end] : beepsOf(media)) {
        const double clipTime = start - clock;
        if (clipTime < 0.5 || std::abs(end - start - 0.1) > 0.01)
            continue;
        ++whole;
        const double offBy = clipTime - std::round(clipTime);
        if (std::abs(offBy) > 0.060 && ++off <= 5)
            ADD_FAILURE() << "the beep at " << start << " s lies " << offBy * 1000 << " ms off its flash";
    }
    EXPECT_GE(whole, (kSeconds - 10) / 2) << "beeps heard whole";
    EXPECT_EQ(off, 0) << "of " << whole << " beeps";
}

// No sound server runs at all: the recording still carries a sound track,
// silent and as long as its pictures, so that players keep their clock.
TEST(SoundTrouble, WithoutAnySoundServerTheRecordingCarriesSilenceAsLongAsItsPictures)
{
    // A server named where none listens: the program finds none, and starts
    // none of its own.
    struct NoServer {
        std::string saved;
        bool had = false;
        NoServer()
        {
            if (const char* server = std::getenv("PULSE_SERVER")) {
                had = true;
                saved = server;
            }
            setenv("PULSE_SERVER", "unix:/nonexistent/vantiro-no-sound-server", 1);
        }
        ~NoServer()
        {
            if (had)
                setenv("PULSE_SERVER", saved.c_str(), 1);
            else
                unsetenv("PULSE_SERVER");
        }
    } noServer;
    JourneyProgram program;
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    ASSERT_TRUE(openCamera(program)) << program.output();
    program.clickScreen(kRecordButton);
    const fs::path file = waitForRecording(program);
    ASSERT_FALSE(file.empty()) << program.output();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return recordClockShown(program); }, 30s));
    letRun(8s);
    program.clickScreen(kRecordButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !recordClockShown(program); }, 30s));
    const DecodedMedia media = decodeRecording(program, file, 6);

    // As ffprobe tells a player: a sound stream as long as the pictures.
    std::string out;
    ChildProcess::run("/usr/bin/ffprobe",
        {"-v", "error", "-select_streams", "a", "-show_entries", "packet=pts_time", "-of", "csv=p=0", file.string()},
        &out);
    EXPECT_GT(std::count(out.begin(), out.end(), '\n'), 200) << "sound packets in the file";
    ASSERT_FALSE(media.sound.empty()) << file;
    const double frame = 1024.0 / numbered_media::kRate;
    const double start = media.pictures.front().time;
    const double end = media.pictures.back().time + (media.pictures.back().time - media.pictures[media.pictures.size() - 2].time);
    EXPECT_LE(media.sound.front().first, start + frame);
    EXPECT_NEAR(media.sound.back().first, end, frame + 0.005);
    EXPECT_LT(loudestBetween(media, start, end), 0.01f) << "silence";
}
