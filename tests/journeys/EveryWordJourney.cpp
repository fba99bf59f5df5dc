// A user clicks Record and starts talking. Every word is in the recording,
// from its first picture to its last, in FLV, in MP4 and in the push, on a
// quiet machine and on a busy one, and a sound server that is down at the
// click is taken into the recording the moment it is back. The microphone
// is an ordinary one: a sink's monitor remapped as a source, handing its
// sound in small blocks at ordinary latency, fed a continuous tone. The
// sound settings looked at during a recording leave the microphone in it,
// and a quit keeps the last words.
#include "tests/journeys/HeardTone.h"
#include "tests/journeys/PlayedClip.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/pulse/PulseServerProcess.h"
#include "tests/platform/pulse/TestTone.h"
#include "tests/support/BusyMachine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NumberedMedia.h"
#include "tests/support/RtmpTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace played_clip;
using namespace heard_tone;

// Records the user's voice five times in the program as started (the
// format chosen in its settings), with the pauses users leave between
// takes; each file once the program finished it.
std::vector<fs::path> recordFiveTakes(const JourneyProgram& program)
{
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    std::set<fs::path> seen;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        seen.insert(entry.path());
    std::vector<fs::path> made;
    // Pauses before each take: a new recording at once after the last one
    // finished, and after a while.
    const std::chrono::milliseconds pauses[] = {0ms, 300ms, 1500ms, 300ms, 3000ms};
    const std::chrono::milliseconds lengths[] = {3000ms, 1200ms, 4000ms, 2500ms, 3000ms};
    for (int take = 0; take < 5; ++take) {
        letRun(pauses[take]);
        program.clickScreen(kRecordButton);
        fs::path file;
        const bool started = JourneyDisplay::waitUntil(
            [&] {
                std::error_code error;
                for (const auto& entry : fs::directory_iterator(folder, error))
                    if (entry.is_regular_file() && !seen.count(entry.path())) {
                        file = entry.path();
                        return true;
                    }
                return false;
            },
            60s);
        EXPECT_TRUE(started) << "take " << take << " made no file";
        if (!started)
            return made;
        seen.insert(file);
        letRun(lengths[take]);
        program.clickScreen(kRecordButton);
        EXPECT_TRUE(JourneyDisplay::waitUntil(
            [&] { return program.log().find("recording finished: " + file.string()) != std::string::npos; }, 60s))
            << "take " << take << " was not finished";
        made.push_back(file);
    }
    return made;
}

// Pushes the user's voice for a few seconds and stops; the server's copy.
std::string pushOnce(const JourneyProgram& program, RtmpTestServer& server)
{
    EXPECT_TRUE(panels::showLivePage(program)) << "the Live page shows its start button";
    program.clickScreen(panels::kStartPushButton);
    const std::string copy = server.recording("voice");
    EXPECT_TRUE(panels::serverCopyGrows(copy)) << program.output();
    letRun(4s);
    program.clickScreen(panels::kStartPushButton);
    EXPECT_TRUE(JourneyDisplay::waitUntil([&] { return !server.writing("voice"); }, 60s))
        << "the server ends its copy";
    return copy;
}

// Five FLV takes and a push, then five MP4 takes: the tone in each from its
// first picture to its end.
void recordEveryWord()
{
    JourneyProgram program;
    Microphone mic;
    if (!mic.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    RtmpTestServer server(program.profile().root() + "/rtmp");
    ASSERT_TRUE(server.ready());
    for (const bool flv : {true, false}) {
        SCOPED_TRACE(flv ? "FLV" : "MP4");
        storeSettings(program,
            std::string("[record_format]\nformat=") + (flv ? "true" : "false")
                + "\n[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=" + server.url("voice") + "\n");
        ASSERT_TRUE(showTheCamera(program));
        // The user looks at the picture a moment before the first take.
        // (This microphone, a sink's monitor fed by a player that asked for
        // two seconds of latency, hands on nothing for up to two seconds
        // after a capture opens; the program opened it as it started.)
        letRun(4s);
        const std::vector<fs::path> takes = recordFiveTakes(program);
        std::string copy;
        if (flv)
            copy = pushOnce(program, server);
        program.signal(SIGTERM);
        ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
        // Sound the program had to leave out, it tells.
        std::istringstream log(program.log());
        for (std::string line; std::getline(log, line);)
            if (line.find("left out") != std::string::npos)
                std::cout << line << "\n";
        ASSERT_EQ(takes.size(), 5u);
        for (const fs::path& take : takes)
            expectEveryWord(take.string(), toneIn(decodeMedia(take.string())));
        if (!copy.empty())
            expectEveryWord(copy, toneIn(decodeMedia(copy)));
    }
}

} // namespace

TEST(RecordEveryWord, TheMicrophoneIsHeardFromTheFirstPictureToTheLastInFlvMp4AndThePush)
{
    recordEveryWord();
}

// Twice as many busy workers as processors load the machine for the case.
class RecordEveryWordUnderLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef VANTIRO_ADDRESS_SANITIZER
        GTEST_SKIP() << "keeping up under load needs an uninstrumented build";
#endif
        ASSERT_TRUE(load_.emplace(2).started());
    }

private:
    std::optional<BusyMachine> load_;
};

// The same on a busy machine.
TEST_F(RecordEveryWordUnderLoad, TheMicrophoneIsStillHeardFromTheFirstPictureToTheLast)
{
    recordEveryWord();
}

// The sound server is down when the user clicks Record (it crashed a moment
// before) and comes back a few seconds in: the microphone is in the file
// from within a second of its return (when a recording client gets its
// first sound from it), silence before it.
TEST(RecordEveryWord, ASoundServerDownAtTheClickIsRecordedFromItsReturn)
{
    JourneyProgram program;
    Microphone mic;
    if (!mic.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    ASSERT_TRUE(showTheCamera(program));
    mic.server.kill();
    letRun(1s);
    const auto clicked = std::chrono::steady_clock::now();
    program.clickScreen(kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    fs::path file;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = onlyFileIn(folder)).empty(); }, 60s))
        << program.output();
    letRun(3s);
    ASSERT_TRUE(mic.start(program));
    // The microphone is back once a client records sound from it.
    const std::string heard = program.profile().root() + "/witness.raw";
    ChildProcess witness;
    ASSERT_TRUE(witness.start("/usr/bin/parec", {"--raw", "--latency-msec=10", "--device=test_mic", heard}));
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] {
            std::error_code error;
            return fs::file_size(heard, error) > 0 && !error;
        },
        30s))
        << "the microphone delivers again";
    const double back = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
    letRun(5s);
    program.clickScreen(kRecordButton);
    ASSERT_TRUE(JourneyDisplay::waitUntil(
        [&] { return program.log().find("recording finished: " + file.string()) != std::string::npos; }, 60s))
        << program.log();
    const ToneInFile tone = toneIn(decodeMedia(file.string()));
    std::cout << "the microphone back " << back << " s after the click; " << tone.describe() << "\n";
    ASSERT_GE(tone.toneStart, 0) << "the microphone is heard once the server is back: " << tone.describe();
    // The click lies no later than the file's first picture.
#ifndef VANTIRO_ADDRESS_SANITIZER // (where the sound is in time: see expectEveryWord)
    EXPECT_LE(tone.toneStart - tone.pictureStart, back + 1.0) << tone.describe();
    EXPECT_GE(tone.toneEnd, tone.pictureEnd - 0.05) << tone.describe();
    // From its first sound on, nothing of the microphone is missing: the
    // first sound after a time without any goes at its own moment, not
    // with the silence before it, seconds early.
    EXPECT_TRUE(tone.holes.empty()) << "a hole once the microphone is back: " << tone.describe();
#endif
    // The log tells it once each way.
    const std::string log = program.log();
    const auto count = [&](const std::string& what) { return JourneyProgram::occurrences(log, what); };
    EXPECT_EQ(count("sound source test_mic went away"), 1) << log;
    EXPECT_EQ(count("sound source test_mic is back"), 1) << log;
    // Nothing the microphone handed once back was left out, and the mixer
    // made no hole in it: a stream that opens hands its first sound late,
    // and it goes at its moment.
    const std::size_t backAt = log.find("sound source test_mic is back");
    if (backAt != std::string::npos) {
        for (const char* told : {"of the microphone: it came after its moment was mixed",
                 "went on without the microphone", "ms of the microphone: its sound went on later"})
            EXPECT_EQ(log.find(told, backAt), std::string::npos) << told << "\n" << log;
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// During a recording the user opens Settings › Sound and its Adjust window
// to look at the microphone's level, then closes both and goes on talking:
// the file has the microphone from its first picture to its last, without a
// hole.
TEST(RecordEveryWord, TheSoundSettingsOpenedDuringARecordingLeaveTheMicrophoneInIt)
{
    // In the sound window (512 x 412): Cancel.
    constexpr QPoint kCancel(370 + 30, 360 + 13);
    JourneyProgram program;
    Microphone mic;
    if (!mic.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    ASSERT_TRUE(showTheCamera(program));
    letRun(4s); // (this microphone's first seconds: see recordEveryWord)
    const JourneyDisplay& display = program.display();
    SoundWindowOverARecording opened;
    ASSERT_TRUE(openSoundWindowDuringARecording(program, 1s, opened));
    const fs::path& file = opened.file;
    const JourneyDisplay::Window& sound = opened.sound;
    letRun(2s);
    program.keepScreenshot("sound-window-during-a-recording", display.geometry(sound.id));
    ASSERT_TRUE(leaveTheSoundWindowAndStop(program, opened, kCancel, 2s));
    expectEveryWord(file.string(), toneIn(decodeMedia(file.string())));
    program.signal(SIGTERM);
    EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
}

// The user quits (SIGTERM, as the session's end sends it) while a push and a
// recording run: both are finished with every word up to their last
// picture, and the log says the recording was finished.
namespace {

void quitKeepsTheLastWords(Microphone& mic)
{
    JourneyProgram program;
    if (!mic.start(program))
        GTEST_SKIP() << "pulseaudio cannot start here";
    RtmpTestServer server(program.profile().root() + "/rtmp");
    ASSERT_TRUE(server.ready());
    storeSettings(program, "[PushStream]\ncodeRate=800\nresolution=12\nstreamUrl=" + server.url("quit") + "\n");
    ASSERT_TRUE(showTheCamera(program));
    letRun(4s); // (this microphone's first seconds: see recordEveryWord)
    ASSERT_TRUE(panels::showLivePage(program));
    program.clickScreen(panels::kStartPushButton);
    const std::string copy = server.recording("quit");
    ASSERT_TRUE(panels::serverCopyGrows(copy)) << program.output();
    program.clickScreen(kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    fs::path file;
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !(file = onlyFileIn(folder)).empty(); }, 60s))
        << program.output();
    letRun(3s);
    program.signal(SIGTERM);
    ASSERT_EQ(program.waitForExit(60s), 0) << program.output();
    EXPECT_NE(program.log().find("recording finished: " + file.string()), std::string::npos) << program.log();
    ASSERT_TRUE(JourneyDisplay::waitUntil([&] { return !server.writing("quit"); }, 60s)) << "the server ends its copy";
    expectEveryWord(file.string(), toneIn(decodeMedia(file.string())));
    const DecodedMedia pushed = decodeMedia(copy);
    const ToneInFile tone = toneIn(pushed);
    // The copy starts before the recording, with the microphone's first
    // moments in it; judged here is its end.
    ASSERT_GE(tone.toneStart, 0) << copy;
#ifndef VANTIRO_ADDRESS_SANITIZER
    EXPECT_GE(tone.toneEnd, tone.pictureEnd - 0.05) << copy << ": " << tone.describe();
#endif
}

} // namespace

TEST(RecordEveryWord, AQuitDuringARecordingAndAPushKeepsTheirLastWords)
{
    Microphone mic;
    quitKeepsTheLastWords(mic);
}

// The same on a busy machine with a microphone that hands its sound in
// large pieces (the server's own tone source, which a busy server runs a
// second and more behind): the quit still waits for the last words.
TEST_F(RecordEveryWordUnderLoad, AQuitDuringARecordingAndAPushKeepsTheirLastWords)
{
    Microphone mic({"module-sine-source source_name=test_mic rate=48000 frequency=440"}, {});
    quitKeepsTheLastWords(mic);
}
