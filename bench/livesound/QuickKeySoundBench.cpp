// From a quick key to the scene sound on the loudspeaker, beside a plain
// PulseAudio play of the same file. Both are timed to the first loud sample
// that a private PulseAudio server's sink carries. Run under a display of
// its own: xvfb-run -a build/bench/livesound/livesound_bench
#include "app/settings/SettingConfig.h"
#include "src/media/PlayFileControl.h"
#include "tests/platform/pulse/PulseTestServer.h"
#include "tests/support/TempXdgEnv.h"
#include "ui/livesound/HalvaneLiveSoundEngine.h"
#include "ui/livesound/core/LiveLibrary.h"
#include "ui/livesound/specialeffects.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSettings>

#include <boost/make_shared.hpp>
#include <pulse/simple.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Listens to what the sink plays and notes when it first gets loud after
// being armed.
class LoudnessWatch {
public:
    LoudnessWatch()
    {
        pa_sample_spec format {PA_SAMPLE_S16LE, 48000, 2};
        pa_buffer_attr attr {};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = 48000 * 4 / 500; // 2 ms
        m_stream
            = pa_simple_new(nullptr, "latency", PA_STREAM_RECORD, "test_mic", "watch", &format, nullptr, &attr, nullptr);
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
    void arm()
    {
        m_heard = false;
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
            bool loud = false;
            for (int16_t s : buffer)
                loud = loud || std::abs(s) > 1000;
            m_quietRuns = loud ? 0 : m_quietRuns + 1;
            if (loud && m_armed) {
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
    std::atomic<int> m_quietRuns {0};
    Clock::time_point m_when;
};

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
        tone = library + "/common/tone.wav";
        const std::string make = "ffmpeg -v error -y -f lavfi -i sine=frequency=440:d=1 -ar 48000 -ac 2 '" + tone + "'";
        if (std::system(make.c_str()) != 0)
            return;
        std::ofstream(library + "/liveSystem.xml")
            << "<LiveEffects><musics musicType=\"common\"><music><name>tone</name><englishname>tone</englishname>"
               "<path>tone.wav</path><time>1</time><keyValue>1</keyValue></music></musics></LiveEffects>";
        std::ofstream(library + "/musicQuickArea.xml")
            << "<QuickMusic><musics musicType=\"common\"><music><name>tone</name><path>tone.wav</path><time>1</time>"
               "<keyValue>1</keyValue><row>0</row><column>0</column></music></musics></QuickMusic>";
        QSettings(SettingConfig::settingFilePath(), QSettings::IniFormat)
            .setValue(QStringLiteral("UserSetValue/VoiceQuick"), true);
        player = boost::make_shared<PlayFileControl>();
        player->start();
        auto engine = std::make_shared<HalvaneLiveSoundEngine>([this] { return player; }, nullptr);
        window = std::make_unique<specialeffects>(nullptr, nullptr, engine);
        window->setKeyboardHookEnabled(true);
        typist = XOpenDisplay(nullptr);
        ready = typist && window->quickKeysListening();
    }
    ~Stage()
    {
        window.reset();
        if (player)
            player->stopPlaySceneAudio();
        if (typist)
            XCloseDisplay(typist);
    }

    // Lets everything fall quiet before the next start is timed.
    void settle(LoudnessWatch& watch)
    {
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (!watch.quiet() && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    TempXdgEnv env;
    PulseTestServer pulse;
    std::unique_ptr<QApplication> app;
    std::string tone;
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

void BM_QuickKeyToSceneSound(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("no PulseAudio server, display or listener here");
        return;
    }
    LoudnessWatch watch;
    const KeyCode one = XKeysymToKeycode(s.typist, XK_1);
    for (auto _ : state) {
        s.player->stopPlaySceneAudio();
        s.settle(watch);
        watch.arm();
        const auto start = Clock::now();
        XTestFakeKeyEvent(s.typist, one, True, CurrentTime);
        XTestFakeKeyEvent(s.typist, one, False, CurrentTime);
        XSync(s.typist, False);
        const auto deadline = start + std::chrono::seconds(5);
        while (!watch.heard() && Clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (!watch.heard()) {
            state.SkipWithError("the scene sound never started");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(watch.when() - start).count());
    }
    s.player->stopPlaySceneAudio();
}
BENCHMARK(BM_QuickKeyToSceneSound)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PaplayOfTheSameFile(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.ready) {
        state.SkipWithError("no PulseAudio server, display or listener here");
        return;
    }
    LoudnessWatch watch;
    for (auto _ : state) {
        s.settle(watch);
        watch.arm();
        const auto start = Clock::now();
        pid_t pid = 0;
        std::string file = s.tone;
        char program[] = "/usr/bin/paplay";
        char* args[] = {program, file.data(), nullptr};
        if (posix_spawn(&pid, program, nullptr, nullptr, args, environ) != 0) {
            state.SkipWithError("paplay cannot start");
            return;
        }
        const auto deadline = start + std::chrono::seconds(5);
        while (!watch.heard() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        if (!watch.heard()) {
            state.SkipWithError("paplay never sounded");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(watch.when() - start).count());
    }
}
BENCHMARK(BM_PaplayOfTheSameFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
