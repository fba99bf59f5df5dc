// The face step on a tracked face, per frame, at 640 x 480 and 1280 x 720,
// beside dlib's own per-frame work of following a face's 68 landmarks (its
// grey copy of an upright frame and its shape predictor in the face's box),
// the two taking turns in each iteration. Both are counted in processor
// time: dlib's on the thread that runs it; ours on every thread the step
// uses, the frame's own while the step runs and every other thread of the
// process over the run (the one that runs its face detections, the checks
// of the tracked face every 16 frames included). ratio: ours over dlib's
// over the whole run (target at most 1.2); frame_cpu_ms: ours on the
// frame's thread alone (median), detection_cpu_ms: the other threads' a
// frame. load: the 1-minute load average at the end. Beside
// it, one face detection alone. The tracking frame must also fit the
// pipeline's 10 ms age budget at 640 x 480 on one core (slowest_ms, wall
// time); detection runs on its own thread and never in the frame's time.
#include "platform/landmarks/FaceDetectionWorker.h"
#include "src/face/FaceShapingStep.h"
#include "tests/support/PortraitPicture.h"

#include <benchmark/benchmark.h>

#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/image_processing/shape_predictor.h>
#include <dlib/opencv/cv_image.h>
#include <dlib/serialize.h>
#include <opencv2/imgproc.hpp>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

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

// dlib's own per-frame landmarks: the grey copy of the frame and the shape
// predictor in the box its detector found once.
class DlibLandmarks {
public:
    explicit DlibLandmarks(const QImage& upright)
        : frame_(upright)
    {
        dlib::deserialize(FaceModelSources::kInstalledModel) >> predictor_;
        copyGrey();
        const std::vector<dlib::rectangle> faces = dlib::get_frontal_face_detector()(grey_);
        if (!faces.empty())
            box_ = faces.front();
    }
    bool ready() const { return !box_.is_empty(); }
    void once()
    {
        copyGrey();
        shape_ = predictor_(grey_, box_);
        benchmark::DoNotOptimize(shape_);
    }

private:
    void copyGrey()
    {
        const cv::Mat bgra(frame_.height(), frame_.width(), CV_8UC4, const_cast<uchar*>(frame_.constBits()),
            std::size_t(frame_.bytesPerLine()));
        dlib::assign_image(grey_, dlib::cv_image<dlib::bgr_alpha_pixel>(bgra));
    }

    QImage frame_;
    dlib::shape_predictor predictor_;
    dlib::array2d<unsigned char> grey_;
    dlib::rectangle box_;
    dlib::full_object_detection shape_;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double cpuMs(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

double loadAverage()
{
    double load[1] = {-1};
    getloadavg(load, 1);
    return load[0];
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
    // Find the face first; the frames measured follow it. A face followed
    // at another size before is lost at this one, and a detection of it may
    // still be running: frames go in until one starts a detection that
    // finds the face here (a minute at most).
    QImage frame = source;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    do {
        frame = source;
        step.apply(frame, settings, nullptr);
        step.loader().tracker().waitForDetection(60000);
        frame = source;
        step.apply(frame, settings, nullptr);
    } while (!step.faceFound() && std::chrono::steady_clock::now() < giveUp);
    if (!step.faceFound()) {
        state.SkipWithError("no face found");
        return;
    }
    DlibLandmarks dlibOwn(source.mirrored(false, true));
    if (!dlibOwn.ready()) {
        state.SkipWithError("dlib finds no face");
        return;
    }
    // A detection the face's finding started is not this run's.
    step.loader().tracker().waitForDetection(60000);
    const int detectionsBefore = step.loader().tracker().detectionsStarted();
    int tracked = 0, frames = 0;
    double slowest = 0, ourFrames = 0, dlibs = 0;
    std::vector<double> ourFrame;
    const double processBefore = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    const double threadBefore = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        frame = source;
        frame.bits();
        double wall = 0;
        const auto runOurs = [&] {
            const auto start = std::chrono::steady_clock::now();
            const double cpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
            step.apply(frame, settings, nullptr);
            ourFrame.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu);
            wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        };
        const auto runDlib = [&] {
            const double cpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
            dlibOwn.once();
            dlibs += cpuMs(CLOCK_THREAD_CPUTIME_ID) - cpu;
        };
        if (frames % 2 == 0) {
            runOurs();
            runDlib();
        } else {
            runDlib();
            runOurs();
        }
        state.SetIterationTime(wall / 1000);
        ourFrames += ourFrame.back();
        slowest = std::max(slowest, wall);
        tracked += step.faceFound();
        ++frames;
    }
    // The last check these frames started belongs to them.
    step.loader().tracker().waitForDetection(60000);
    const double otherThreads
        = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - processBefore) - (cpuMs(CLOCK_THREAD_CPUTIME_ID) - threadBefore);
    const double ours = ourFrames + otherThreads;
    state.counters["ours_cpu_ms"] = frames ? ours / frames : 0.0;
    state.counters["dlib_cpu_ms"] = frames ? dlibs / frames : 0.0;
    state.counters["ratio"] = dlibs > 0 ? ours / dlibs : 0.0;
    state.counters["frame_cpu_ms"] = median(ourFrame);
    state.counters["detection_cpu_ms"] = frames ? otherThreads / frames : 0.0;
    state.counters["tracked_share"] = frames ? double(tracked) / frames : 0.0;
    // A detection checking the face runs beside these frames, never in one.
    state.counters["slowest_ms"] = slowest;
    state.counters["detections"] = step.loader().tracker().detectionsStarted() - detectionsBefore;
    state.counters["load"] = loadAverage();
}
BENCHMARK(BM_FaceStepTracking)
    ->Args({640, 480})
    ->Args({1280, 720})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(300);

void BM_FaceDetectionAlone(benchmark::State& state)
{
    const QImage frame = portraitPicture(QStringLiteral(VANTIRO_FACE_PHOTO), int(state.range(0)), int(state.range(1)))
                             .mirrored(false, true);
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
