// Start and quit at once, as a user who opened the program by mistake does:
// the launcher from the build's install tree, a fresh profile, the fake
// 1280 x 720 webcam, on a desktop of its own. Each round starts the program,
// waits for the main screen and ends the session (SIGTERM), and prints the
// time from the start to the screen and from the signal to the program's
// end; a second set of rounds has a face effect on and the camera open, so
// the face model is being read when the signal comes. Target: gone within
// 2000 ms of the signal on an idle machine, in both sets.
// Run it by hand: build/bench/quit/quit_bench [rounds].
#include "tests/journeys/support/JourneyProgram.h"
#include "tests/support/OwnDisplay.h"

#include "ui/effects/store/EffectFilePaths.h"
#include "ui/effects/store/UsedEffectFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr QPoint kPreview(6, 96);
constexpr QPoint kOpenCameraButton = kPreview + QPoint(229 + 91, 220 + 20);

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void storeEyesEnlarged()
{
    UsedEffectSettings used;
    used.face.EyesValue = 60;
    used.face.UseEyes = true;
    const QString path = EffectFilePaths::localDataFile("usedEffect.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    UsedEffectFile::write(path, used);
}

// One round; false when the program did not get as far as it should.
bool round(bool faceEffect, std::vector<double>& toScreen, std::vector<double>& toGone)
{
    JourneyProgram program;
    if (faceEffect)
        storeEyesEnlarged();
    const auto started = Clock::now();
    if (!program.start() || program.waitForScreen(120s).id == 0)
        return false;
    toScreen.push_back(msSince(started));
    if (faceEffect) {
        program.clickScreen(kOpenCameraButton);
        const QPoint upper = program.onScreen(kPreview + QPoint(320, 150));
        if (!JourneyDisplay::waitUntil(
                [&] { return nearColour(program.display().pixel(upper), 220, 40, 40); }, 60s))
            return false;
    }
    const auto signalled = Clock::now();
    program.signal(SIGTERM);
    if (program.waitForExit(120s) != 0)
        return false;
    toGone.push_back(msSince(signalled));
    return true;
}

void report(const char* name, std::vector<double> values)
{
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    std::printf("%-40s median %6.0f ms   slowest %6.0f ms   (%zu rounds)\n", name, values[values.size() / 2],
        values.back(), values.size());
}

} // namespace

int main(int argc, char** argv)
{
    runOnOwnDisplay(argc, argv, VANTIRO_JOURNEY_DISPLAY_SCRIPT);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    for (const bool face : {false, true}) {
        std::vector<double> toScreen, toGone;
        for (int i = 0; i < rounds; ++i) {
            if (!round(face, toScreen, toGone)) {
                std::fprintf(stderr, "round %d did not run to its end\n", i + 1);
                return 1;
            }
        }
        std::printf("%s\n", face ? "eyes enlarged, camera open (the face model loading):" : "no face effect:");
        report("  start to main screen", toScreen);
        report("  signal to gone (target 2000 ms)", toGone);
        std::fflush(stdout);
    }
    return 0;
}
