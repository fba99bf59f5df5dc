// The program as a user starts it (the launcher from the build's install
// tree, a fresh profile, the fake 1280 x 720 webcam), on a desktop of its
// own: prints the time from the start to the shown main screen, then opens
// the camera, turns skin smoothing on (no face effect) and prints the
// program's resident memory every ten seconds and after `seconds` (120 by
// default). Run it by hand: build/bench/program/program_bench [seconds].
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/OwnDisplay.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Places in the main screen's own coordinates.
constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);
// On the camera panel's graphics page, which shows once the camera is open:
// the face-slimming switch (on in a new profile; skin smoothing, whitening
// and clarity are on too).
constexpr QPoint kSlimmingSwitch(1053, 297);

// A line of /proc/<pid>/status in kB ("VmRSS", "VmHWM"), -1 when unknown.
long statusKb(int pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key + ":", 0) == 0)
            return std::atol(line.c_str() + key.size() + 1);
    }
    return -1;
}

// Whether the process maps a file whose path contains `part`.
bool maps(int pid, const std::string& part)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(file, line)) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_JOURNEY_DISPLAY_SCRIPT);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 120;

    JourneyProgram program;
    const auto started = Clock::now();
    if (!program.start() || program.waitForScreen(120s).id == 0) {
        std::fprintf(stderr, "the main screen did not show:\n%s\n", program.output().c_str());
        return 1;
    }
    const double startMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    std::printf("start to main screen: %.0f ms\n", startMs);
    std::fflush(stdout);
    program.keepScreenshot("program-bench-started");

    program.clickScreen(kOpenCameraButton);
    const JourneyDisplay& display = program.display();
    const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
    if (!JourneyDisplay::waitUntil([&] { return nearColour(display.pixel(upper), 220, 40, 40); }, 60s)) {
        std::fprintf(stderr, "the camera picture did not show\n");
        return 1;
    }
    // No face effect: the slimming switch off, the checked box's blue gone.
    const QPoint slimming = program.onScreen(kSlimmingSwitch);
    program.clickScreen(kSlimmingSwitch);
    if (!JourneyDisplay::waitUntil([&] { return !nearColour(display.pixel(slimming), 30, 120, 230, 60); }, 30s)) {
        std::fprintf(stderr, "the face-slimming switch did not turn off\n");
        return 1;
    }
    program.keepScreenshot("program-bench-camera");

    const int pid = program.pid();
    for (int at = 10; at <= seconds; at += 10) {
        std::this_thread::sleep_for(10s);
        std::printf("after %3d s: VmRSS %ld kB, VmHWM %ld kB\n", at, statusKb(pid, "VmRSS"), statusKb(pid, "VmHWM"));
        std::fflush(stdout);
    }
    // What the big libraries a camera with beauty needs not keep are doing.
    std::printf("graphics driver mapped: %s; LLVM mapped: %s\n", maps(pid, "_dri.so") ? "yes" : "no",
        maps(pid, "libLLVM") ? "yes" : "no");
    const long rss = statusKb(pid, "VmRSS");
    std::printf("resident after %d s with the camera and skin smoothing on: %.1f MB (target 200 MB)\n", seconds,
        double(rss) / 1024.0);
    return program.running() ? 0 : 1;
}
