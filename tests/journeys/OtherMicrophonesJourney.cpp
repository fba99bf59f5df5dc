// A user records with another microphone than the usual one: a USB or
// headset microphone at 44.1 or 48 kHz in mono, a source that hands its
// sound in two-second blocks, or a second microphone chosen in the sound
// settings while the recording runs. Every word is in the recording: no
// hole of 5 ms anywhere (50 ms at the change of microphone), and the last
// block at the Stop.
#include "tests/journeys/HeardTone.h"
#include "tests/support/BusyMachine.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using namespace heard_tone;

// Records once in the program as started, for `length`; the file once the
// program finished it. With `heldBack`, the machine holds the whole program
// back that long halfway through, as a busy machine now and then does, and
// `logAtHold` is how long the log was then.
fs::path recordOnce(const JourneyProgram& program, std::chrono::milliseconds length,
    std::chrono::milliseconds heldBack = 0ms, std::size_t* logAtHold = nullptr)
{
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    const fs::path before = onlyFileIn(folder);
    program.clickScreen(kRecordButton);
    fs::path file;
    const bool started = JourneyDisplay::waitUntil(
        [&] {
            std::error_code error;
            for (const auto& entry : fs::directory_iterator(folder, error))
                if (entry.is_regular_file() && entry.path() != before) {
                    file = entry.path();
                    return true;
                }
            return false;
        },
        60s);
    EXPECT_TRUE(started) << "the recording made no file\n" << program.output();
    if (!started)
        return {};
    if (heldBack > 0ms) {
        letRun(length / 2);
        if (logAtHold)
            *logAtHold = program.log().size();
        program.signal(SIGSTOP);
        letRun(heldBack);
        program.signal(SIGCONT);
        letRun(length / 2 - heldBack);
    } else {
        letRun(length);
    }
    program.clickScreen(kRecordButton);
    EXPECT_TRUE(JourneyDisplay::waitUntil(
        [&] { return program.log().find("recording finished: " + file.string()) != std::string::npos; }, 60s))
        << "the recording was not finished\n"
        << program.log();
    return file;
}

// Sound the program had to leave out, it tells: the lines, for the reader.
void printLeftOut(const JourneyProgram& program)
{
    std::istringstream log(program.log());
    for (std::string line; std::getline(log, line);)
        if (line.find("left out") != std::string::npos || line.find("went on without") != std::string::npos)
            std::cout << line << "\n";
}

// Nor is any source's sound left out once the program is let go (from
// `logAt` in the log): the mixer, held back with the sources, waits for them
// as before.
void expectNothingLeftOutAfter(const JourneyProgram& program, std::size_t logAt)
{
    const std::string log = program.log();
    EXPECT_EQ(log.find("after its moment was mixed", logAt), std::string::npos) << log.substr(logAt);
}

// A microphone that hands its sound on without a break is never told as
// broken: no line claims silence stood in for it, or that it handed no
// sound, from the program's start (outside any recording, where nothing
// would show it) to the recording's end, while the file holds no hole.
void expectNoHoleToldOfTheMicrophone(const JourneyProgram& program)
{
    std::istringstream log(program.log());
    for (std::string line; std::getline(log, line);) {
        EXPECT_FALSE(line.find("silence stands in for") != std::string::npos
            && line.find("of the microphone") != std::string::npos)
            << line;
        EXPECT_EQ(line.find("the microphone has handed no sound"), std::string::npos) << line;
    }
}

// A minute in FLV and a minute in MP4 with a mono microphone at `rate`.
void recordTwoMinutesInMono(int rate)
{
    JourneyProgram program;
    Microphone mic(rate, 1);
    if (!mic.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    for (const bool flv : {true, false}) {
        SCOPED_TRACE(flv ? "FLV" : "MP4");
        storeSettings(program, std::string("[record_format]\nformat=") + (flv ? "true" : "false") + "\n");
        ASSERT_TRUE(showTheCamera(program));
        letRun(4s); // (this microphone's first seconds: see the every-word journey)
        // The MP4's minute with the whole program held back 1.5 s halfway.
        std::size_t logAtHold = 0;
        const fs::path file = recordOnce(program, 60s, flv ? 0ms : 1500ms, &logAtHold);
        program.signal(SIGTERM);
        ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
        printLeftOut(program);
        ASSERT_FALSE(file.empty());
        expectEveryWord(file.string(), toneIn(decodeMedia(file.string())));
        if (flv)
            expectNoHoleToldOfTheMicrophone(program);
        else
            expectNothingLeftOutAfter(program, logAtHold);
    }
}

// The pitch of the sound between two times, in Hz, from its swings from
// above a tenth of full scale to below its negative and back.
double pitchBetween(const DecodedMedia& media, double from, double to)
{
    int swings = 0;
    int side = 0;
    for (const auto& [time, value] : media.sound) {
        if (time < from || time >= to)
            continue;
        const int now = value > 0.1f ? 1 : value < -0.1f ? -1 : 0;
        if (now != 0 && now != side) {
            swings += side != 0;
            side = now;
        }
    }
    return to > from ? swings / 2.0 / (to - from) : 0;
}

// During a recording the user opens Settings › Sound › Adjust, picks the
// other microphone (both hear the tone) and confirms: the recording goes on
// from one to the other without a hole of more than 50 ms, and ends with
// the one chosen. `modules` make the microphone captured first and the
// other one, in that order; `sinks` are fed the tone. With `adjustedBefore`,
// the user has looked at the sound window before the recording and left it
// with OK, the microphone as it was (its test closes the capture, and a new
// one takes its place).
void chooseAnotherMicrophoneDuringARecording(
    const std::vector<std::string>& modules, const std::vector<std::string>& sinks, bool adjustedBefore = false)
{
    constexpr QPoint kOk(270 + 30, 360 + 13); // in the sound window
    JourneyProgram program;
    Microphone mics(modules, sinks);
    if (!mics.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    storeSettings(program, "[record_format]\nformat=false\n");
    ASSERT_TRUE(showTheCamera(program));
    letRun(4s);
    if (adjustedBefore) {
        SoundWindowOverARecording looked;
        ASSERT_TRUE(openSoundWindow(program, looked));
        letRun(1s);
        ASSERT_TRUE(leaveTheSoundWindow(program, looked, kOk));
        letRun(2s);
    }
    const JourneyDisplay& display = program.display();
    SoundWindowOverARecording opened;
    ASSERT_TRUE(openSoundWindowDuringARecording(program, 2s, opened));
    const fs::path& file = opened.file;
    const JourneyDisplay::Window& sound = opened.sound;
    letRun(1s);
    ASSERT_TRUE(chooseTheNextMicrophone(program, sound));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return program.log().find("the microphone chosen took over") != std::string::npos; }, 30s))
        << "the other microphone did not take over\n"
        << program.log();
    program.keepScreenshot("another-microphone-chosen", display.geometry(sound.id));
    ASSERT_TRUE(leaveTheSoundWindowAndStop(program, opened, kOk, 3s));
    printLeftOut(program);
    const ToneInFile tone = toneIn(decodeMedia(file.string()));
    std::cout << file.filename().string() << ": " << tone.describe() << "\n";
    ASSERT_GE(tone.toneStart, 0) << "the tone is heard";
#ifndef VANTIRO_ADDRESS_SANITIZER // (where the sound is in time: see expectEveryWord)
    EXPECT_GE(tone.toneEnd, tone.pictureEnd - 0.05) << tone.describe();
    for (const auto& [at, length] : tone.holes)
        EXPECT_LE(length, 0.050) << "a hole at " << at << " s: " << tone.describe();
#endif
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// A microphone on a crystal of its own: a pipe source fed 10-ms blocks of
// a low tone (48 kHz mono) when they are due on a clock `ppm` off ours.
class MicrophoneOnItsOwnClock {
public:
    static constexpr double kHz = 97; // longer than any piece a clock would cut
    static constexpr const char* kModule
        = "module-pipe-source source_name=test_mic rate=48000 channels=1 format=s16le file={folder}/mic";

    MicrophoneOnItsOwnClock(const std::string& pipe, double ppm)
        : writer_([this, pipe, ppm] { write(pipe, ppm); })
    {
    }
    ~MicrophoneOnItsOwnClock()
    {
        stop_ = true;
        writer_.join();
    }
    MicrophoneOnItsOwnClock(const MicrophoneOnItsOwnClock&) = delete;
    MicrophoneOnItsOwnClock& operator=(const MicrophoneOnItsOwnClock&) = delete;

private:
    void write(const std::string& pipe, double ppm)
    {
        constexpr int kRate = 48000, kFrames = 480;
        const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        const double perSecond = kRate * (1 + ppm / 1e6);
        const auto t0 = std::chrono::steady_clock::now();
        std::vector<std::int16_t> block(kFrames);
        for (std::int64_t k = 0; !stop_; ++k) {
            for (int i = 0; i < kFrames; ++i)
                block[std::size_t(i)]
                    = std::int16_t(std::lround(10000 * std::sin(2 * M_PI * kHz * double(k * kFrames + i) / kRate)));
            const char* data = reinterpret_cast<const char*>(block.data());
            std::size_t left = block.size() * sizeof(std::int16_t);
            while (left > 0 && !stop_) {
                const ssize_t put = ::write(fd, data, left);
                if (put > 0) {
                    data += put;
                    left -= std::size_t(put);
                    continue;
                }
                pollfd out {fd, POLLOUT, 0};
                ::poll(&out, 1, 100);
            }
            std::this_thread::sleep_until(
                t0 + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(double((k + 1) * kFrames) / perSecond)));
        }
        ::close(fd);
    }

    std::atomic<bool> stop_ {false};
    std::thread writer_;
};

// A minute recorded from a microphone whose clock runs `ppm` off the
// computer's: the program follows its clock, so that nothing is cut out of
// the tone or padded anywhere in the file (no hole of 5 ms, no break of its
// phase), and tells the log once how far the clock runs, and during the
// recording never of the microphone's sound left out or silence standing
// in for it.
void recordAMicrophoneOnItsOwnClock(double ppm, bool flv)
{
    JourneyProgram program;
    Microphone mic({MicrophoneOnItsOwnClock::kModule}, {});
    if (!mic.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    const MicrophoneOnItsOwnClock clock(mic.server.folder() + "/mic", ppm);
    storeSettings(program, std::string("[record_format]\nformat=") + (flv ? "true" : "false") + "\n");
    ASSERT_TRUE(showTheCamera(program));
    letRun(4s); // (this microphone's first seconds: see the every-word journey)
    const std::size_t logAtRecord = program.log().size();
    const fs::path file = recordOnce(program, 60s);
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
    printLeftOut(program);
    ASSERT_FALSE(file.empty());
    const DecodedMedia media = decodeMedia(file.string());
    const ToneInFile tone = toneIn(media);
    expectEveryWord(file.string(), tone);
    const std::vector<double> breaks
        = toneBreaks(media, MicrophoneOnItsOwnClock::kHz, tone.toneStart + 0.1, tone.toneEnd - 0.1);
    std::cout << breaks.size() << " break(s) of the tone's phase" << (breaks.empty() ? "" : ", the first at ")
              << (breaks.empty() ? std::string() : std::to_string(breaks.front())) << "\n";
    EXPECT_TRUE(breaks.empty()) << breaks.size() << " piece(s) cut out or padded, the first at " << breaks.front()
                                << " s";
    const std::string log = program.log();
    std::istringstream recording(log.substr(logAtRecord, log.find("recording finished", logAtRecord) - logAtRecord));
    for (std::string line; std::getline(recording, line);)
        for (const char* told : {"silence stands in for", "left out", "went on without"})
            EXPECT_FALSE(line.find(told) != std::string::npos && line.find("the microphone") != std::string::npos)
                << line;
    const std::string measured = std::string("the microphone runs ");
    const std::size_t at = log.find(measured);
    ASSERT_NE(at, std::string::npos) << "the clock is told\n" << log;
    EXPECT_NEAR(std::atof(log.c_str() + at + measured.size()), std::abs(ppm), 50) << log.substr(at, 120);
    EXPECT_NE(log.find(ppm < 0 ? "ppm slow" : "ppm fast", at), std::string::npos) << log.substr(at, 120);
}

} // namespace

TEST(OtherMicrophones, A44kHzMonoMicrophoneIsHeardWithoutAHoleForTwoMinutes)
{
    recordTwoMinutesInMono(44100);
}

TEST(OtherMicrophones, A48kHzMonoMicrophoneIsHeardWithoutAHoleForTwoMinutes)
{
    recordTwoMinutesInMono(48000);
}

// A USB microphone 0.1 % slow, recorded into FLV.
TEST(OtherMicrophones, AMicrophoneWhoseClockRunsSlowIsRecordedWithNothingCutOutOrPadded)
{
    recordAMicrophoneOnItsOwnClock(-1000, true);
}

// One 0.1 % fast, recorded into MP4.
TEST(OtherMicrophones, AMicrophoneWhoseClockRunsFastIsRecordedWithNothingCutOutOrPadded)
{
    recordAMicrophoneOnItsOwnClock(1000, false);
}

// PulseAudio's sine source hands its sound in two-second blocks: thirty
// seconds are recorded without a hole, up to the block under way at the
// Stop, though the machine holds the whole program back for 1.5 s on the
// way (the block that came meanwhile is read that much late).
TEST(OtherMicrophones, ASourceOfTwoSecondBlocksIsRecordedWholeToItsLastBlock)
{
    JourneyProgram program;
    Microphone mic({"module-sine-source source_name=test_mic rate=48000 frequency=440"}, {});
    if (!mic.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    ASSERT_TRUE(showTheCamera(program));
    letRun(3s);
    std::size_t logAtHold = 0;
    const fs::path file = recordOnce(program, 30s, 1500ms, &logAtHold);
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
    printLeftOut(program);
    ASSERT_FALSE(file.empty());
    expectEveryWord(file.string(), toneIn(decodeMedia(file.string())));
    expectNothingLeftOutAfter(program, logAtHold);
}

TEST(OtherMicrophones, AnotherMicrophoneChosenDuringARecordingLeavesNoHole)
{
    std::vector<std::string> modules = toneSourceModules("mic_sink", "test_mic");
    for (const std::string& m : toneSourceModules("other_sink", "other_mic", 44100, 1))
        modules.push_back(m);
    chooseAnotherMicrophoneDuringARecording(modules, {"mic_sink", "other_sink"});
}

// The other way round, from a 44.1-kHz mono microphone to an ordinary one,
// after the user looked at the sound window before the recording: its test
// closed the microphone's capture for about a block's time, and the capture
// opened again lies where its sound was taken, not counted on from the
// sound before (counted on, it lay early by that time up to the change, and
// that much was missing there).
TEST(OtherMicrophones, AMonoMicrophoneLookedAtBeforeTheRecordingHandsOverWithoutAHole)
{
    std::vector<std::string> modules = toneSourceModules("mic_sink", "test_mic", 44100, 1);
    for (const std::string& m : toneSourceModules("other_sink", "other_mic"))
        modules.push_back(m);
    chooseAnotherMicrophoneDuringARecording(modules, {"mic_sink", "other_sink"}, true);
}

// The microphone recorded first hands its sound in two-second blocks: when
// the other one is chosen, up to a block of its sound has not come yet, and
// it is kept to the moment the other one's sound begins.
TEST(OtherMicrophones, ASourceOfTwoSecondBlocksHandsOverToAnotherMicrophoneWithoutAHole)
{
    std::vector<std::string> modules {"module-sine-source source_name=test_mic rate=48000 frequency=440"};
    for (const std::string& m : toneSourceModules("other_sink", "other_mic"))
        modules.push_back(m);
    chooseAnotherMicrophoneDuringARecording(modules, {"other_sink"});
}

// The user chooses the second microphone listed in Setting › Sound ›
// Adjust, confirms and quits. Started again, the program records that one,
// not the first one listed: each hears a tone of its own, and the file has
// the chosen one's.
TEST(OtherMicrophones, TheMicrophoneChosenIsTheOneRecordedAfterARestart)
{
    constexpr QPoint kOk(270 + 30, 360 + 13); // in the sound window
    constexpr double kChosenHz = 440, kFirstHz = 880;
    std::vector<std::string> modules = toneSourceModules("mic_sink", "test_mic");
    for (const std::string& m : toneSourceModules("other_sink", "other_mic"))
        modules.push_back(m);
    JourneyProgram program;
    Microphone mics(modules, {"other_sink"});
    if (!mics.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    const std::string high = program.profile().root() + "/high.raw";
    writeWholeFile(high, toneBytes(180, kFirstHz));
    ChildProcess firstPlayer;
    ASSERT_TRUE(firstPlayer.start("/usr/bin/pacat",
        {"--playback", "--raw", "--device=mic_sink", "--rate=48000", "--channels=2", "--format=s16le", high}));
    ASSERT_TRUE(program.startAndShowScreen()) << program.output();
    SoundWindowOverARecording opened;
    ASSERT_TRUE(openSoundWindow(program, opened));
    ASSERT_TRUE(chooseTheNextMicrophone(program, opened.sound));
    ASSERT_TRUE(leaveTheSoundWindow(program, opened, kOk));
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
    {
        const QSettings ini(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
        const QString stored = ini.value("mic_device/mic_device_value").toString();
        ASSERT_TRUE(stored.endsWith(":other_mic")) << "the choice is stored: " << stored.toStdString();
    }

    ASSERT_TRUE(showTheCamera(program));
    letRun(4s); // (this microphone's first seconds: see the every-word journey)
    const fs::path file = recordOnce(program, 3s);
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
    ASSERT_FALSE(file.empty());
    const DecodedMedia media = decodeMedia(file.string());
    const ToneInFile tone = toneIn(media);
    const double pitch = pitchBetween(media, tone.pictureStart + 0.5, tone.pictureEnd - 0.5);
    std::cout << file.filename().string() << ": " << tone.describe() << ", " << pitch << " Hz\n";
    ASSERT_GE(tone.toneStart, 0) << "a microphone is heard: " << tone.describe();
    EXPECT_NEAR(pitch, kChosenHz, 20) << "the chosen microphone's tone (" << kChosenHz << " Hz), not the first one's ("
                                      << kFirstHz << " Hz)\n"
                                      << program.log();
}

// The microphone turned down to 0 in Setting › Sound › Adjust (the level is
// stored) stays silent when the program starts again: a recording made then
// holds no sound of it.
TEST(OtherMicrophones, AMicrophoneTurnedDownTo0StaysSilentAtTheNextStart)
{
    JourneyProgram program;
    Microphone mic;
    if (!mic.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    {
        QSettings ini(QString::fromStdString(program.configDir() + "/settingConfig.ini"), QSettings::IniFormat);
        ini.setValue("KalaOkVolume/KalaOkVolumeValue", 0);
    }
    ASSERT_TRUE(showTheCamera(program));
    letRun(3s);
    const fs::path file = recordOnce(program, 5s);
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
    ASSERT_FALSE(file.empty());
    const ToneInFile tone = toneIn(decodeMedia(file.string()));
    EXPECT_LT(tone.toneStart, 0) << tone.describe() << "\n" << program.log();
}

// One busy worker on each processor the test may use, for the case.
class OtherMicrophonesUnderLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef VANTIRO_ADDRESS_SANITIZER
        GTEST_SKIP() << "keeping up under load needs an uninstrumented build";
#endif
        ASSERT_TRUE(load_.emplace(1).started());
    }

private:
    std::optional<BusyMachine> load_;
};

// On a busy machine the user changes four times between a 16-kHz mono
// microphone and a 44.1-kHz stereo one during a recording, letting each run
// a while: the recording goes from one to the other and on without a hole
// of more than 50 ms, also in the seconds after each change.
TEST_F(OtherMicrophonesUnderLoad, FourChangesOfMicrophoneLeaveNoHole)
{
    constexpr QPoint kOk(270 + 30, 360 + 13); // in the sound window
    std::vector<std::string> modules = toneSourceModules("mic_sink", "test_mic", 16000, 1);
    for (const std::string& m : toneSourceModules("other_sink", "other_mic", 44100, 2))
        modules.push_back(m);
    JourneyProgram program;
    Microphone mics(modules, {"mic_sink", "other_sink"});
    if (!mics.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    storeSettings(program, "[record_format]\nformat=false\n");
    ASSERT_TRUE(showTheCamera(program));
    letRun(4s);
    SoundWindowOverARecording opened;
    ASSERT_TRUE(openSoundWindowDuringARecording(program, 2s, opened));
    for (int change = 1; change <= 4; ++change) {
        ASSERT_TRUE(chooseTheNextMicrophone(program, opened.sound, change % 2 ? "Down" : "Up"));
        ASSERT_TRUE(JourneyDisplay::waitUntil(
            [&] { return JourneyProgram::occurrences(program.log(), "the microphone chosen took over") >= change; },
            30s))
            << "change " << change << ": the other microphone did not take over\n"
            << program.log();
        letRun(change < 4 ? 14s : 15s);
    }
    ASSERT_TRUE(leaveTheSoundWindowAndStop(program, opened, kOk, 1s));
    printLeftOut(program);
    const ToneInFile tone = toneIn(decodeMedia(opened.file.string()));
    std::cout << opened.file.filename().string() << ": " << tone.describe() << "\n";
    ASSERT_GE(tone.toneStart, 0) << "the tone is heard";
    for (const auto& [at, length] : tone.holes)
        EXPECT_LE(length, 0.050) << "a hole at " << at << " s: " << tone.describe();
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
    if (HasFailure())
        if (const char* keep = std::getenv("VANTIRO_JOURNEY_SHOTS"))
            writeWholeFile(std::string(keep) + "/four-changes.log", program.log());
}
