// Records 1280 x 720 pictures handed at 30 a second, as the pipeline does,
// and feeds the same pictures at the same pace to `ffmpeg -c:v libx264` with
// the encoder's settings, the two taking turns (kTurnSeconds each, kTurns
// times) in one run, and reports whether the recorder keeps up:
//   queue_ms   how long the stop waited for pictures still queued (the
//              longest of the turns; target under 100 ms),
//   rss_mb     growth of the process's resident memory from the fifth second
//              of a turn to its end (the largest; flat: a few MB),
//   cpu_per_s  processor seconds the process spent per second of video,
//   ffmpeg_per_s  the same for ffmpeg,
//   ratio      cpu_per_s / ffmpeg_per_s (target at most 0.7), and
//   ratio_min, ratio_max  the same per turn.

#include "src/recorder/Record.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720, kRate = 30;
constexpr int kTurnSeconds = 10, kTurns = 3;

double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double residentMb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A second of moving pictures: a gradient with a block crossing it, so the
// encoder has real work each picture.
std::vector<QImage> pictures()
{
    std::vector<QImage> out;
    for (int n = 0; n < kRate; ++n) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = qRgb((x + n * 8) & 255, (y * 2 + n * 3) & 255, ((x ^ y) + n) & 255);
        }
        QPainter painter(&image);
        painter.fillRect(n * 40, 200 + n * 5, 200, 150, QColor(240, 240, 30));
        out.push_back(image);
    }
    return out;
}

// ffmpeg's processor seconds for the same pictures through libx264 at the
// recorder's settings (veryfast, zerolatency, 8 threads, 3200 kbit/s average
// and cap, key frames every 32 to 100 pictures, no B pictures, main profile),
// handed at 30 a second as the recorder's are.
double ffmpegCpuSeconds(const std::vector<QImage>& frames, const std::string& out)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return 0;
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[0], 0);
        close(pipeEnds[1]);
        const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
        execl("/usr/bin/ffmpeg", "ffmpeg", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "bgra", "-s",
            size.c_str(), "-r", "30", "-i", "-", "-c:v", "libx264", "-preset", "veryfast", "-tune", "zerolatency",
            "-threads", "8", "-b:v", "3200k", "-maxrate", "3200k", "-bufsize", "3200k", "-g", "100", "-keyint_min",
            "32", "-bf", "0", "-profile:v", "main", "-pix_fmt", "yuv420p", out.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[0]);
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < kRate * kTurnSeconds; ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 / kRate) * n);
        const QImage& frame = frames[std::size_t(n % kRate)];
        const char* bytes = reinterpret_cast<const char*>(frame.constBits());
        std::size_t left = std::size_t(frame.sizeInBytes());
        while (left > 0) {
            const ssize_t written = write(pipeEnds[1], bytes, left);
            if (written <= 0)
                break;
            bytes += written;
            left -= std::size_t(written);
        }
    }
    close(pipeEnds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

struct Turn {
    double cpu = 0;
    double queueMs = 0;
    double rssGrowth = 0;
};

Turn recordTurn(const std::vector<QImage>& frames, const std::string& file)
{
    Turn turn;
    Record record;
    record.set_record_file_path(file);
    QSize size(kWidth, kHeight);
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    record.start_record(size);
    const auto start = std::chrono::steady_clock::now();
    double rssAtFive = 0;
    for (int n = 0; n < kRate * kTurnSeconds; ++n) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 / kRate) * n);
        QImage frame = frames[std::size_t(n % kRate)];
        record.add_video_data(frame);
        if (n == kRate * 5)
            rssAtFive = residentMb();
    }
    const auto stopAsked = std::chrono::steady_clock::now();
    record.stop_record();
    turn.queueMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopAsked).count();
    turn.cpu = cpuSeconds(RUSAGE_SELF) - cpuBefore;
    turn.rssGrowth = residentMb() - rssAtFive;
    return turn;
}

void recordInRealTime(benchmark::State& state)
{
    const std::vector<QImage> frames = pictures();
    const std::string folder = std::filesystem::temp_directory_path() / ("vantiro-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (auto _ : state) {
        double ours = 0, theirs = 0, queueMs = 0, rssGrowth = 0;
        double low = 1e9, high = 0;
        for (int t = 0; t < kTurns; ++t) {
            const Turn turn = recordTurn(frames, folder + "/bench.mp4");
            const double ffmpeg = ffmpegCpuSeconds(frames, folder + "/ffmpeg.mp4");
            ours += turn.cpu;
            theirs += ffmpeg;
            queueMs = std::max(queueMs, turn.queueMs);
            rssGrowth = std::max(rssGrowth, turn.rssGrowth);
            if (ffmpeg > 0) {
                low = std::min(low, turn.cpu / ffmpeg);
                high = std::max(high, turn.cpu / ffmpeg);
            }
        }
        const double seconds = double(kTurnSeconds) * kTurns;
        state.counters["queue_ms"] = queueMs;
        state.counters["rss_mb"] = rssGrowth;
        state.counters["cpu_per_s"] = ours / seconds;
        state.counters["ffmpeg_per_s"] = theirs / seconds;
        state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
        state.counters["ratio_min"] = low;
        state.counters["ratio_max"] = high;
    }
    std::filesystem::remove_all(folder);
}

} // namespace

BENCHMARK(recordInRealTime)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
