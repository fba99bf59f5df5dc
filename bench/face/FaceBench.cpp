// The face step on a tracked face, per frame, at 640 x 480 and 1280 x 720,
// beside one face detection alone. Target: a tracking frame within the
// pipeline's 10 ms age budget at 640 x 480 on one core; detection runs on
// its own thread and never in the frame's time.
#include "platform/landmarks/FaceDetectionWorker.h"
#include "src/face/FaceShapingStep.h"
#include "tests/support/PortraitPicture.h"

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

FaceShapingStep& sharedStep()
{
    static const std::unique_ptr<FaceShapingStep> step = [] {
        FaceModelSources sources;
        sources.installedModel = FaceModelSources::kInstalledModel;
        auto s = std::make_unique<FaceShapingStep>(sources);
        s->loader().request();
        s->loader().waitUntilDone(120000);
        return s;
    }();
    return *step;
}

void BM_FaceStepTracking(benchmark::State& state)
{
    FaceShapingStep& step = sharedStep();
    if (!step.modelsLoaded()) {
        state.SkipWithError("face models not loaded");
        return;
    }
    const QImage source = portraitPicture(QStringLiteral(VANTIRO_FACE_PHOTO), int(state.range(0)), int(state.range(1)));
    FaceShaper::Settings settings;
    settings.eyes = 0.5f;
    settings.cheekbone = settings.cheeks = settings.chin = 30;
    settings.eyesOn = settings.cheekboneOn = settings.cheeksOn = settings.chinOn = true;
    // Find the face first; the frames measured follow it.
    QImage frame = source;
    step.apply(frame, settings, nullptr);
    step.loader().tracker().waitForDetection(60000);
    frame = source;
    step.apply(frame, settings, nullptr);
    if (!step.faceFound()) {
        state.SkipWithError("no face found");
        return;
    }
    int tracked = 0, frames = 0;
    double slowest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        frame = source;
        frame.bits();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        step.apply(frame, settings, nullptr);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        tracked += step.faceFound();
        ++frames;
    }
    state.counters["tracked_share"] = frames ? double(tracked) / frames : 0.0;
    // A detection checking the face runs beside these frames, never in one.
    state.counters["slowest_ms"] = slowest;
    state.counters["detections"] = step.loader().tracker().detectionsStarted();
}
BENCHMARK(BM_FaceStepTracking)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

void BM_FaceDetectionAlone(benchmark::State& state)
{
    const QImage frame = portraitPicture(QStringLiteral(VANTIRO_FACE_PHOTO), int(state.range(0)), int(state.range(1))).mirrored(false, true);
    const cv::Mat bgra(frame.height(), frame.width(), CV_8UC4, const_cast<uchar*>(frame.constBits()),
        std::size_t(frame.bytesPerLine()));
    cv::Mat grey;
    cv::cvtColor(bgra, grey, cv::COLOR_BGRA2GRAY);
    FaceDetectionWorker detector;
    std::size_t faces = 0;
    for (auto _ : state)
        faces = detector.detect(grey, 640).size();
    state.counters["faces"] = double(faces);
}
BENCHMARK(BM_FaceDetectionAlone)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
