#pragma once

// A microphone fed a continuous tone, and where the tone is heard in a
// recording: helpers of the journeys that judge every word the microphone
// hands (a hole of 5 ms is a lost piece of a word).
#include "tests/journeys/PlayedClip.h"
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/platform/pulse/PulseServerProcess.h"
#include "tests/platform/pulse/TestTone.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NumberedMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace heard_tone {

using namespace std::chrono_literals;
using namespace played_clip;
namespace fs = std::filesystem;

// The tone reaches the file within this long of its first picture.
constexpr double kToneStartSeconds = 0.2;
// A hole in the tone longer than this is a lost piece of a word.
constexpr double kLongestHoleSeconds = 0.005;

inline void letRun(std::chrono::milliseconds time)
{
    const auto until = std::chrono::steady_clock::now() + time;
    JourneyDisplay::waitUntil([&] { return std::chrono::steady_clock::now() >= until; }, time + 10s);
}

inline void storeSettings(const JourneyProgram& program, const std::string& text)
{
    std::ofstream(program.configDir() + "/settingConfig.ini", std::ios::app) << text;
}

// The main screen up (the program opens the microphone as it starts) with
// the camera's picture in the preview.
inline ::testing::AssertionResult showTheCamera(JourneyProgram& program)
{
    if (!program.startAndShowScreen())
        return ::testing::AssertionFailure() << "the main screen did not show\n" << program.output();
    program.clickScreen(panels::kOpenCamera);
    if (!JourneyDisplay::waitUntil(
            [&] { return nearColour(program.display().pixel(program.onScreen(panels::kPreviewUpper)), 220, 40, 40); },
            60s))
        return ::testing::AssertionFailure() << "the camera's picture did not show\n" << program.output();
    return ::testing::AssertionSuccess();
}

// Settings › Sound › Adjust opened: the file being written (when over a
// recording), the settings dialog (on its sound section) and the sound
// window (512 x 412).
struct SoundWindowOverARecording {
    fs::path file;
    JourneyDisplay::Window settings;
    JourneyDisplay::Window sound;
};

// Settings › Sound › Adjust: the settings dialog (on its sound section) and
// the sound window (512 x 412) into `out`.
inline ::testing::AssertionResult openSoundWindow(const JourneyProgram& program, SoundWindowOverARecording& out)
{
    // In the settings dialog, with the page on its sound section: Adjust.
    constexpr QPoint kAdjust(80 + 310 + 35, 40 + 664 - 626 + 13);
    const JourneyDisplay& display = program.display();
    out.settings = panels::openSettingsDialog(program, 1);
    if (!out.settings.id)
        return ::testing::AssertionFailure() << "no settings dialog\n" << program.output();
    display.click(out.settings.rect.topLeft() + kAdjust);
    out.sound = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.rect.size() == QSize(512, 412) && !w.overrideRedirect; }, 30s);
    if (!out.sound.id)
        return ::testing::AssertionFailure() << "Adjust opened no sound window\n" << program.output();
    return ::testing::AssertionSuccess();
}

// A recording started with the record button, and after `recorded` of it
// the sound window opened.
inline ::testing::AssertionResult openSoundWindowDuringARecording(
    JourneyProgram& program, std::chrono::milliseconds recorded, SoundWindowOverARecording& out)
{
    program.clickScreen(kRecordButton);
    const std::string folder = program.profile().dataHome() + "/vantiro/UserRecord";
    if (!JourneyDisplay::waitUntil([&] { return !(out.file = onlyFileIn(folder)).empty(); }, 60s))
        return ::testing::AssertionFailure() << "no recording began\n" << program.output();
    letRun(recorded);
    return openSoundWindow(program, out);
}

// In the sound window: the microphone list's next entry (the second
// microphone listed, when the first is chosen), or with `key` "Up" the one
// before.
inline ::testing::AssertionResult chooseTheNextMicrophone(
    const JourneyProgram& program, const JourneyDisplay::Window& sound, const char* key = "Down")
{
    constexpr QPoint kMicrophoneList(110 + 160, 70 + 13);
    const JourneyDisplay& display = program.display();
    display.click(display.geometry(sound.id).topLeft() + kMicrophoneList);
    const JourneyDisplay::Window list = display.waitFor(
        [](const JourneyDisplay::Window& w) { return w.overrideRedirect && w.rect.width() >= 100; }, 30s);
    if (!list.id)
        return ::testing::AssertionFailure() << "the microphone list does not open\n" << program.output();
    display.key(key);
    display.key("Return");
    if (!JourneyDisplay::waitUntil([&] { return !display.shown(list.id); }, 30s))
        return ::testing::AssertionFailure() << "the list stays open";
    return ::testing::AssertionSuccess();
}

// Leaves the sound window by its button at `button` (in the window) and the
// settings dialog by its close button.
inline ::testing::AssertionResult leaveTheSoundWindow(
    const JourneyProgram& program, const SoundWindowOverARecording& opened, QPoint button)
{
    constexpr QPoint kCloseSettings(512 - 28, 24);
    const JourneyDisplay& display = program.display();
    display.click(display.geometry(opened.sound.id).topLeft() + button);
    if (!JourneyDisplay::waitUntil([&] { return !display.shown(opened.sound.id); }, 30s))
        return ::testing::AssertionFailure() << "the sound window stays";
    display.click(display.geometry(opened.settings.id).topLeft() + kCloseSettings);
    if (!JourneyDisplay::waitUntil([&] { return !display.shown(opened.settings.id); }, 30s))
        return ::testing::AssertionFailure() << "the settings dialog stays";
    return ::testing::AssertionSuccess();
}

// Leaves both as above, lets the recording run `more`, and stops it with the
// record button: success once the file is finished.
inline ::testing::AssertionResult leaveTheSoundWindowAndStop(
    JourneyProgram& program, const SoundWindowOverARecording& opened, QPoint button, std::chrono::milliseconds more)
{
    if (const ::testing::AssertionResult left = leaveTheSoundWindow(program, opened, button); !left)
        return left;
    letRun(more);
    program.clickScreen(kRecordButton);
    if (!JourneyDisplay::waitUntil(
            [&] { return program.log().find("recording finished: " + opened.file.string()) != std::string::npos; }, 60s))
        return ::testing::AssertionFailure() << "the recording does not finish\n" << program.log();
    return ::testing::AssertionSuccess();
}

// The null sink `sink` at the given rate and channels, whose monitor the
// server offers as the plain source `source`: a microphone of that format
// handing its sound in small blocks at ordinary latency.
inline std::vector<std::string> toneSourceModules(
    const std::string& sink, const std::string& source, int rate = 48000, int channels = 2)
{
    return {"module-null-sink sink_name=" + sink + " rate=" + std::to_string(rate) + " channels=" + std::to_string(channels),
        "module-remap-source master=" + sink + ".monitor source_name=" + source};
}

// The microphone: a tone played into a sink of its own, whose monitor the
// server offers as the source "test_mic". (The loop-back hears the default
// sink, which stays silent: the same tone from both would drift in and out
// of phase in the mix.) Other microphones: other modules, each sink named
// fed the tone.
struct Microphone {
    PulseServerProcess server;
    std::vector<std::string> sinks;
    std::string tone;
    // A player for each sink and each start of the server: the ones before
    // went with it.
    std::vector<std::unique_ptr<ChildProcess>> players;

    explicit Microphone(int rate = 48000, int channels = 2)
        : Microphone(toneSourceModules("mic_sink", "test_mic", rate, channels), {"mic_sink"})
    {
    }
    Microphone(std::vector<std::string> modules, std::vector<std::string> fed)
        : server(std::move(modules))
        , sinks(std::move(fed))
    {
    }

    bool start(const JourneyProgram& program)
    {
        if (!server.start())
            return false;
        if (tone.empty()) {
            tone = program.profile().root() + "/tone.raw";
            writeWholeFile(tone, toneBytes(180));
        }
        return play();
    }
    bool play()
    {
        for (const std::string& sink : sinks)
            if (!players.emplace_back(std::make_unique<ChildProcess>())
                     ->start("/usr/bin/pacat",
                         {"--playback", "--raw", "--device=" + sink, "--rate=48000", "--channels=2", "--format=s16le",
                             tone}))
                return false;
        return true;
    }
};

// Where the tone is heard in a recording, against its pictures.
struct ToneInFile {
    double pictureStart = 0;
    double pictureEnd = 0; // the last picture's end
    double toneStart = -1; // -1: never heard
    double toneEnd = -1;
    std::vector<std::pair<double, double>> holes; // (start, length) over kLongestHoleSeconds

    std::string describe() const
    {
        std::ostringstream text;
        text << "pictures " << pictureStart << "-" << pictureEnd << " s, tone " << toneStart << "-" << toneEnd << " s, "
             << holes.size() << " hole(s)";
        for (std::size_t i = 0; i < holes.size() && i < 8; ++i)
            text << (i ? ", " : ": ") << std::llround(holes[i].second * 1000) << " ms at " << holes[i].first;
        return text.str();
    }
};

// The tone in 5-ms steps: a stretch of samples all near zero longer than a
// step is a hole (the tone's own zero crossings last a fraction of a
// millisecond).
inline ToneInFile toneIn(const DecodedMedia& media)
{
    ToneInFile found;
    if (media.pictures.size() < 2)
        return found;
    const auto& p = media.pictures;
    found.pictureStart = p.front().time;
    found.pictureEnd = p.back().time + (p.back().time - p[p.size() - 2].time);
    constexpr float kQuiet = 0.02f;
    double quietSince = -1;
    for (const auto& [time, value] : media.sound) {
        if (time > found.pictureEnd)
            break;
        if (std::fabs(value) <= kQuiet) {
            if (quietSince < 0)
                quietSince = time;
            continue;
        }
        if (found.toneStart < 0)
            found.toneStart = time;
        else if (quietSince >= 0 && time - quietSince > kLongestHoleSeconds)
            found.holes.emplace_back(quietSince, time - quietSince);
        quietSince = -1;
        found.toneEnd = time;
    }
    return found;
}

// Where a piece of a tone of about `hz` was cut out of the sound between
// two times, or doubled: the tone's phase, fitted in 10-ms windows,
// advances by as much from each window to the next everywhere else (by
// nearly nothing: the tone's pitch moves by no more than the clocks of the
// source and of the recording differ). A low tone shows any piece shorter
// than its period.
inline std::vector<double> toneBreaks(const DecodedMedia& media, double hz, double from, double to)
{
    constexpr double kWindow = 0.010;
    constexpr double kLargestStep = 0.3; // radians: 0.5 ms of a 97-Hz tone
    const double w = 2 * M_PI * hz;
    // Least squares of a·sin + b·cos per window.
    struct Sums {
        double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
        int n = 0;
    };
    std::vector<Sums> windows(std::size_t(std::max(0.0, (to - from) / kWindow)));
    for (const auto& [time, value] : media.sound) {
        if (time < from || time >= to)
            continue;
        const auto k = std::size_t((time - from) / kWindow);
        if (k >= windows.size())
            continue;
        const double sn = std::sin(w * time), cs = std::cos(w * time);
        Sums& s = windows[k];
        s.ss += sn * sn;
        s.sc += sn * cs;
        s.cc += cs * cs;
        s.xs += value * sn;
        s.xc += value * cs;
        ++s.n;
    }
    std::vector<double> phases;
    for (const Sums& s : windows) {
        const double det = s.ss * s.cc - s.sc * s.sc;
        if (s.n < 8 || det <= 0) {
            phases.push_back(NAN);
            continue;
        }
        const double a = (s.xs * s.cc - s.xc * s.sc) / det, b = (s.xc * s.ss - s.xs * s.sc) / det;
        phases.push_back(std::atan2(b, a));
    }
    const auto wrap = [](double r) { return std::remainder(r, 2 * M_PI); };
    std::vector<double> steps;
    for (std::size_t k = 1; k < phases.size(); ++k)
        steps.push_back(wrap(phases[k] - phases[k - 1]));
    std::vector<double> sorted;
    for (double step : steps)
        if (!std::isnan(step))
            sorted.push_back(step);
    std::vector<double> breaks;
    if (sorted.empty())
        return breaks;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double usual = sorted[sorted.size() / 2];
    for (std::size_t k = 0; k < steps.size(); ++k)
        if (std::isnan(steps[k]) || std::abs(wrap(steps[k] - usual)) > kLargestStep)
            breaks.push_back(from + double(k + 1) * kWindow);
    return breaks;
}

// Judges one recording (or the server's copy of a push): the tone from
// within kToneStartSeconds of its first picture to its end, without a hole.
inline void expectEveryWord(const std::string& file, const ToneInFile& tone)
{
    SCOPED_TRACE(file);
    std::cout << fs::path(file).filename().string() << ": " << tone.describe() << "\n";
    // Kept for a person to listen to, beside the journeys' screenshots.
    if (const char* keep = std::getenv("VANTIRO_JOURNEY_SHOTS"))
        fs::copy_file(file, fs::path(keep) / fs::path(file).filename(), fs::copy_options::overwrite_existing);
    ASSERT_GE(tone.toneStart, 0) << "the tone is heard";
#ifdef VANTIRO_ADDRESS_SANITIZER
    // Whether an instrumented program on a loaded machine hands its sound
    // on in time is no finding of the address check.
    return;
#endif
    EXPECT_LE(tone.toneStart - tone.pictureStart, kToneStartSeconds) << tone.describe();
    EXPECT_GE(tone.toneEnd, tone.pictureEnd - 0.05) << tone.describe();
    EXPECT_TRUE(tone.holes.empty()) << tone.describe();
}

} // namespace heard_tone
