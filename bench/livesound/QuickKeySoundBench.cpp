// From a quick key to the scene sound on the loudspeaker, beside a plain
// PulseAudio play of the same file. Both are timed to the first loud sample
// that a private PulseAudio server's sink carries. Each timed press comes
// while another sound still plays, so the stop of that sound is part of the
// time; the first timed press is the first press of the process, made as
// soon as the window is shown, as the main screen's button shows it. Each
// iteration times one press and then one paplay, so that load from
// elsewhere falls on both alike. Run under a display of its own:
//   xvfb-run -a build/bench/livesound/livesound_bench
// and read the summary at the end: median and 99th percentile of both.
#include "app/settings/SettingConfig.h"
#include "src/media/PlayFileControl.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/platform/pulse/TestTone.h"
#include "tests/support/TempXdgEnv.h"
#include "ui/livesound/HalvaneLiveSoundEngine.h"
#include "ui/livesound/core/LiveLibrary.h"
#include "ui/livesound/specialeffects.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>
#include <QWindow>

#include <boost/make_shared.hpp>
#include <pulse/simple.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Peak sample levels: the timed sound is loud, the sound it replaces quiet.
constexpr int kLoudFrom = 10000;
constexpr int kQuietFrom = 1500;
constexpr int kQuietTo = 6000;
// Presses and plays, one of each per iteration.
constexpr int kPresses = 60;

// Listens to what the sink plays and notes when a 2 ms block first peaks
// within the armed range.
class LoudnessWatch {
public:
    LoudnessWatch()
    {
        pa_sample_spec format {PA_SAMPLE_S16LE, 48000, 2};
        pa_buffer_attr attr {};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = 48000 * 4 / 500; // 2 ms
        m_stream = pa_simple_new(
            nullptr, "latency", PA_STREAM_RECORD, "test_mic", "watch", &format, nullptr, &attr, nullptr);
        if (m_stream)
            m_thread = std::thread([this] {
                pthread_setname_np(pthread_self(), "loudness-watch");
                run();
            });
    }
    ~LoudnessWatch()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stream)
            pa_simple_free(m_stream);
    }
    bool ok() const { return m_stream != nullptr; }
    void arm(int from, int to)
    {
        m_heard = false;
        m_from = from;
        m_to = to;
        m_armed = true;
    }
    bool heard() const { return m_heard; }
    Clock::time_point when() const { return m_when; }
    bool quiet() const { return m_quietRuns > 50; } // about 100 ms of silence

private:
    void run()
    {
        int16_t buffer[48000 * 2 / 500];
        while (!m_stop) {
            if (pa_simple_read(m_stream, buffer, sizeof buffer, nullptr) < 0)
                return;
            int peak = 0;
            for (int16_t s : buffer)
                peak = std::max(peak, std::abs(static_cast<int>(s)));
            m_quietRuns = peak > 1000 ? 0 : m_quietRuns + 1;
            if (m_armed && peak >= m_from && peak <= m_to) {
                m_when = Clock::now();
                m_armed = false;
                m_heard = true;
            }
        }
    }

    pa_simple* m_stream = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_armed {false};
    std::atomic<bool> m_heard {false};
    std::atomic<int> m_from {0};
    std::atomic<int> m_to {0};
    std::atomic<int> m_quietRuns {0};
    Clock::time_point m_when;
};

std::string musicXml(const char* element, bool quick)
{
    std::string xml = std::string("<") + element + "><musics musicType=\"common\">";
    const char* names[] = {"loud", "quiet"};
    for (int i = 0; i < 2; ++i) {
        xml += std::string("<music><name>") + names[i] + "</name>" + (quick ? "" : "<englishname>x</englishname>")
            + "<path>" + names[i] + ".mp3</path><time>" + (i == 0 ? "1" : "5") + "</time><keyValue>"
            + std::to_string(i + 1) + "</keyValue>"
            + (quick ? "<row>0</row><column>" + std::to_string(i) + "</column>" : "") + "</music>";
    }
    return xml + "</musics></" + element + ">";
}

struct Stage {
    Stage()
    {
        if (!pulse.running())
            return;
        static int argc = 1;
        static char name[] = "livesound_bench";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QApplication>(argc, argv);
        const std::string library = LiveLibrary::libraryFolder().toStdString();
        std::filesystem::create_directories(library + "/common");
        loud = library + "/common/loud.mp3";
        if (!writeToneMp3(loud, 0.6, 1) || !writeToneMp3(library + "/common/quiet.mp3", 0.1, 5))
            return;
        std::ofstream(library + "/liveSystem.xml") << musicXml("LiveEffects", false);
        std::ofstream(library + "/musicQuickArea.xml") << musicXml("QuickMusic", true);
        QSettings(SettingConfig::settingFilePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("UserSetValue/VoiceQuick"), true);
        watch = std::make_unique<LoudnessWatch>();
        typist = XOpenDisplay(nullptr);
        player = boost::make_shared<PlayFileControl>();
        player->start();
        if (!typist || !watch->ok() || !settleServer())
            return;
        // As the main screen's live-effects button opens the window.
        auto engine = std::make_shared<HalvaneLiveSoundEngine>([this] { return player; }, nullptr);
        window = std::make_unique<specialeffects>(nullptr, nullptr, engine);
        window->setKeyboardHookEnabled(true);
        window->showLoading();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!(window->windowHandle() && window->windowHandle()->isExposed()) && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ready = window->isVisible() && window->quickKeysListening();
    }

    // A sound server that has just started has its null sink rendered two
    // seconds ahead, so for those first seconds anything played reaches the
    // listener late, whoever plays it (paplay too). A user's server has long
    // been running: a tone played until it is heard brings the private one
    // to that state before the window opens.
    bool settleServer()
    {
        watch->arm(kLoudFrom, 32767);
        pulse.startPlaying();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!watch->heard() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        pulse.stopPlaying();
        const bool heard = watch->heard();
        settle();
        return heard;
    }
    ~Stage()
    {
        window.reset();
        if (player)
            player->stopPlaySceneAudio();
        if (typist)
            XCloseDisplay(typist);
    }

    void press(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(typist, key);
        XTestFakeKeyEvent(typist, code, True, CurrentTime);
        XTestFakeKeyEvent(typist, code, False, CurrentTime);
        XSync(typist, False);
    }

    // Runs the program's events until the watch hears what it was armed
    // for; false after a generous bound.
    bool waitHeard(Clock::time_point from)
    {
        const auto deadline = from + std::chrono::seconds(5);
        while (!watch->heard() && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        return watch->heard();
    }

    void settle()
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!watch->quiet() && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    TempXdgEnv env;
    PulseTestServer pulse;
    std::unique_ptr<QApplication> app;
    std::string loud;
    std::unique_ptr<LoudnessWatch> watch;
    boost::shared_ptr<PlayFileControl> player;
    std::unique_ptr<specialeffects> window;
    Display* typist = nullptr;
    bool ready = false;
};

Stage& stage()
{
    static Stage s;
    return s;
}

struct Figures {
    double median = 0;
    double p99 = 0;
    double first = 0;
};
Figures g_keys;
Figures g_paplay;

Figures figuresOf(std::vector<double> ms)
{
    Figures f;
    if (ms.empty())
        return f;
    f.first = ms.front();
    std::sort(ms.begin(), ms.end());
    f.median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(ms.size())));
    f.p99 = ms[std::max<std::size_t>(rank, 1) - 1];
    return f;
}

void report(benchmark::State& state, const Figures& f)
{
    state.counters["median_ms"] = f.median;
    state.counters["p99_ms"] = f.p99;
    state.counters["first_ms"] = f.first;
}

double msSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// paplay of the loud file once the sink is quiet: the time to its first loud
// sample, or -1.
double playOnce(Stage& s)
{
    s.settle();
    s.watch->arm(kLoudFrom, 32767);
    const auto start = Clock::now();
    pid_t pid = 0;
    std::string file = s.loud;
    char program[] = "/usr/bin/paplay";
    char* args[] = {program, file.data(), nullptr};
    if (posix_spawn(&pid, program, nullptr, nullptr, args, environ) != 0)
        return -1;
    const auto deadline = start + std::chrono::seconds(5);
    while (!s.watch->heard() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return s.watch->heard() ? msSince(start, s.watch->when()) : -1;
}

// A quick key press, then paplay of the same file, in every iteration: load
// from elsewhere falls on both alike.
void BM_QuickKeyBesidePaplay(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("no PulseAudio server, display or listener here");
        return;
    }
    std::vector<double> keys;
    std::vector<double> plays;
    for (auto _ : state) {
        if (!keys.empty()) {
            // The sound the timed press replaces: it plays on when the key
            // comes, so its stop is inside the time.
            s.watch->arm(kQuietFrom, kQuietTo);
            s.press(XK_2);
            if (!s.waitHeard(Clock::now())) {
                state.SkipWithError("the quiet sound never started");
                return;
            }
        }
        s.watch->arm(kLoudFrom, 32767);
        const auto start = Clock::now();
        s.press(XK_1);
        if (!s.waitHeard(start)) {
            state.SkipWithError("the scene sound never started");
            return;
        }
        keys.push_back(msSince(start, s.watch->when()));
        state.SetIterationTime(keys.back() / 1000);
        const double play = playOnce(s);
        if (play < 0) {
            state.SkipWithError("paplay never sounded");
            return;
        }
        plays.push_back(play);
    }
    s.player->stopPlaySceneAudio();
    g_keys = figuresOf(keys);
    g_paplay = figuresOf(plays);
    report(state, g_keys);
    state.counters["paplay_median_ms"] = g_paplay.median;
    state.counters["paplay_p99_ms"] = g_paplay.p99;
}
// The first of these presses is the process's first.
BENCHMARK(BM_QuickKeyBesidePaplay)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kPresses);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nkey to first sample: median %.1f ms, p99 %.1f ms (first press %.1f ms); paplay of the same file:\n"
                "median %.1f ms, p99 %.1f ms; %d of each, taking turns\n",
        g_keys.median, g_keys.p99, g_keys.first, g_paplay.median, g_paplay.p99, kPresses);
    return 0;
}
