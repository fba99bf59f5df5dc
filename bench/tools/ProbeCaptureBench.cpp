// vcam-probe capturing 150 frames at 1920 × 1080 from the real camera, in a
// private profile: how much memory the probe needs (it writes each frame as it
// comes, so this stays near one process's libraries plus a few frames) and
// how fast the frames arrive while they are being written.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a program to its end; its peak resident size in kB in *peakKb.
int run(const std::string& program, const std::vector<std::string>& args, long* peakKb = nullptr)
{
    std::vector<char*> argv {const_cast<char*>(program.c_str())};
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return -1;
    if (peakKb)
        *peakKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ProbeCapture1080p(benchmark::State& state)
{
    std::string root = (fs::temp_directory_path() / "vantiro-bench-XXXXXX").string();
    if (!mkdtemp(root.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    fs::create_directories(root + "/run");
    fs::permissions(root + "/run", fs::perms::owner_all);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    setenv("VANTIRO_SHM_NAME", ("vantiro-bench-" + std::to_string(getpid())).c_str(), 1);
    // A copy without the launcher beside it: no program starts on connection.
    const std::string version = root + "/install/1.0.0.1";
    fs::create_directories(version);
    for (const char* file : {"regsvr", "libSorvex.so", "vcam-probe"})
        fs::copy_file(std::string(VANTIRO_BENCH_VERSION_DIR) + "/" + file, version + "/" + file);
    if (run(version + "/regsvr", {"/s", version + "/libSorvex.so"}) != 0) {
        state.SkipWithError("cannot register the camera");
        return;
    }
    long peakKb = 0;
    for (auto _ : state) {
        const int status = run(version + "/vcam-probe",
            {"--size", "1920x1080", "--format", "RGB32", "--frames", "150", "--out", root + "/frames"}, &peakKb);
        if (status != 0)
            state.SkipWithError("vcam-probe failed");
        fs::remove_all(root + "/frames");
    }
    state.counters["peak_rss_MB"] = double(peakKb) / 1024.0;
    state.counters["frames"] = benchmark::Counter(150.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(root);
}

BENCHMARK(BM_ProbeCapture1080p)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
