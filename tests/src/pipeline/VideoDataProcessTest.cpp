/*
 * Checks the pipeline from its public calls to what comes out: the worker's converted settings,
 * the size asked of the filter, the callbacks and the frames given to a recorder. Posted setters
 * take effect on the worker, so their results are read only after a drain. Direct setters and
 * processed frames have done their work when the call returns and are checked straight away. The
 * last test builds its own pipeline with a connector that fails, and shows that such a pipeline
 * stays idle without piling up work.
 */
#include "tests/src/pipeline/PipelineFixture.h"

#include "tests/support/TempXdgEnv.h"

#include "platform/tracewell/Logger.h"

#include <QColor>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

namespace {

constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kBlue = 0xFF0000FFu;

// Rows are packed with no padding, so the offset follows from the preview width alone. The
// coordinates are not checked and must lie within the preview.
QRgb previewPixel(const CallbackImg& img, int x, int y)
{
    QRgb p;
    std::memcpy(&p, img.pixels.data() + (std::size_t(y) * img.previewWidth + x) * 4, 4);
    return p;
}

} // namespace

TEST_F(PipelineTest, PostedSettersConvertTheirValues)
{
    // This refers to the worker's live state, so it is read only after a drain, when no posted
    // setter is left to run.
    auto& s = impl->workerState();
    vdp->setSimilarityValue(-1);
    drainWorker();
    EXPECT_EQ(s.similarity, 0) << "-1 before any value restores the saved 0";
    vdp->setSimilarityValue(50);
    // The 1 must not replace the value that -1 brings back: after 50, 1 and -1 the result is 50.
    vdp->setSimilarityValue(1);
    vdp->setSimilarityValue(-1);
    vdp->setStretchRate(40);
    vdp->setHueValue(50);
    vdp->setCyanValue(100);
    vdp->SetSharpening(100);
    vdp->setBroderSmoothValue(1500);
    vdp->setDermaValue(75);
    drainWorker();
    EXPECT_EQ(s.similarity, 50);
    // The stretch rate is limited to 25 either way, so 40 gives 25 here and -30 gives -25 below.
    // Border smoothing is held between 0 and 1 in the same manner, with 1500 giving 1 and -5
    // giving 0.
    EXPECT_EQ(s.stretch, 25);
    EXPECT_EQ(s.hue, 50);
    // Half of the 0 to 100 scale is half of the colour circle.
    EXPECT_FLOAT_EQ(s.hueDegrees, 180.0f);
    EXPECT_FLOAT_EQ(s.cyan, 0.5f);
    EXPECT_FLOAT_EQ(s.sharpening, 2.0f);
    EXPECT_FLOAT_EQ(s.borderSmooth, 1.0f);
    EXPECT_FLOAT_EQ(s.dermaA, 7.5f);
    EXPECT_FLOAT_EQ(s.dermaB, 2.0f);
    vdp->setStretchRate(-30);
    vdp->setBroderSmoothValue(-5);
    drainWorker();
    EXPECT_EQ(s.stretch, -25);
    EXPECT_FLOAT_EQ(s.borderSmooth, 0.0f);
}

TEST_F(PipelineTest, WorkerThreadIsNamedForItsDuty)
{
    bool found = false;
    // Linux lists each thread of the process as a directory here, and its comm file holds the
    // thread's name followed by a newline, which is why the newline is part of the comparison.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        found = found || readWholeFile(task.path().string() + "/comm") == "vdp-worker\n";
    EXPECT_TRUE(found);
}

TEST_F(PipelineTest, DirectSettersAndVerticalModeActAtOnce)
{
    // Nothing is drained in this test: each value must be in place when its setter returns.
    vdp->setContrast(50);
    EXPECT_FLOAT_EQ(impl->contrast(), 0.5f);
    vdp->setIsPipMode(PipStacked);
    vdp->exchangePipPos(true);
    EXPECT_EQ(vdp->getPipModeState(), PipStacked);
    EXPECT_TRUE(vdp->getPipPosState());
    vdp->setVerticalMode(true, 720, 1280);
    EXPECT_TRUE(vdp->getVerticalModeState());
    // The new size is read from the fake filter's state, so it must have gone out through the link
    // and not just into the pipeline's own fields.
    EXPECT_EQ(filter->requested(), QSize(720, 1280));
    vdp->setDefaultResolution(1280, 720);
    EXPECT_EQ(filter->requested(), QSize(1280, 720));
}

TEST_F(PipelineTest, CallbacksReportPreviewFirstFrameAndClients)
{
    // No callback set: frames still go out.
    process(solidPicture(640, 480, kRed), 1);
    EXPECT_EQ(filter->writeCount(), 1);

    std::vector<boost::shared_ptr<CallbackImg>> previews;
    std::vector<QList<QString>> clientLists;
    // The callbacks fill plain vectors without a lock, and the sizes are checked without a drain,
    // so they must have run by the time process returns.
    vdp->setVideoDataCallback([&](boost::shared_ptr<CallbackImg> img) { previews.push_back(img); });
    vdp->setUsedApplistCallBack([&](boost::shared_ptr<QList<QString>> names) { clientLists.push_back(*names); });
    filter->request(1280, 720);
    {
        // The link takes the same mutex when it hands out the clients. The inner scope releases it
        // before the next frame, which would otherwise block on it.
        std::lock_guard<std::mutex> lock(filter->mutex);
        filter->clients = {u"vcam-probe", u"chat"};
    }
    process(solidPicture(640, 480, kRed), 1);
    process(solidPicture(640, 480, kRed), 1);
    ASSERT_EQ(previews.size(), 2u);
    // The preview stays at 640 x 480 while the output is 1280 x 720, so the two sizes are reported
    // separately.
    EXPECT_EQ(previews[0]->previewWidth, 640);
    EXPECT_EQ(previews[0]->previewHeight, 480);
    EXPECT_EQ(previews[0]->outputWidth, 1280);
    EXPECT_EQ(previews[0]->outputHeight, 720);
    EXPECT_EQ(previews[0]->pixels.size(), 640u * 480 * 4);
    ASSERT_EQ(clientLists.size(), 1u) << "the list is drained by the first report";
    EXPECT_EQ(clientLists[0], (QList<QString> {"vcam-probe", "chat"}));
}

TEST_F(PipelineTest, EveryPreviewShowsItsOwnFrameWhetherOrNotEarlierOnesAreKept)
{
    std::vector<boost::shared_ptr<CallbackImg>> kept;
    std::vector<QRgb> centres, bars;
    // The first preview is held on to and the later two are let go, so the test covers both a
    // buffer still in use and buffers free to be used again.
    bool keep = true;
    vdp->setVideoDataCallback([&](boost::shared_ptr<CallbackImg> img) {
        centres.push_back(previewPixel(*img, 320, 240));
        // A 1280 x 720 output shown in 640 x 480 fills rows 60 to 419, so row 10 lies on the upper
        // bar and must be black in each preview, whatever colour the picture has.
        bars.push_back(previewPixel(*img, 320, 10));
        if (keep)
            kept.push_back(img);
    });
    filter->request(1280, 720);
    process(solidPicture(640, 480, kRed), 1);
    keep = false;
    process(solidPicture(640, 480, kGreen), 1);
    process(solidPicture(640, 480, kBlue), 1);
    EXPECT_EQ(centres, (std::vector<QRgb> {kRed, kGreen, kBlue}));
    EXPECT_EQ(bars, (std::vector<QRgb> {0xFF000000u, 0xFF000000u, 0xFF000000u}));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(previewPixel(*kept[0], 320, 240), kRed) << "a preview still held is never written again";
}

TEST_F(PipelineTest, FirstFrameReportsTheEffectPassStateOnce)
{
    int calls = 0;
    // Starts as the opposite of the expected value, so the final check holds only if the callback
    // has really written to it.
    bool fragment = true;
    vdp->setd3dFaildCallBack([&](boost::shared_ptr<bool> state) {
        ++calls;
        fragment = *state;
    });
    // The frame is 200,000 ticks older than the test's clock. It must not use up the one report,
    // which the next fresh frame then triggers.
    process(solidPicture(640, 480, kRed), 1, 20 * 10'000); // too old: not the first frame
    EXPECT_EQ(calls, 0);
    process(solidPicture(640, 480, kRed), 1);
    process(solidPicture(640, 480, kRed), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(fragment);
}

TEST_F(PipelineTest, RecorderGetsFramesOnlyWhileRecordingOrPushing)
{
    auto recorder = boost::make_shared<FakeRecord>();
    vdp->setRecorder(recorder);
    QSize size(640, 480);
    // The steps build on each other and must stay in this order. While pushing, the recorder is
    // still paused from the step before, which shows that pushing alone is enough to get frames.
    struct Step {
        const char* what;
        std::function<void()> act;
        bool fed;
    };
    const Step steps[] = {
        {"idle", [] {}, false},
        {"recording", [&] { recorder->start_record(size); }, true},
        {"paused", [&] { recorder->pause_record(); }, false},
        {"paused and pushing", [&] { recorder->setPushing(true); }, true},
        {"stopped, push ended",
            [&] {
                recorder->stop_record();
                recorder->setPushing(false);
            },
            false},
    };
    for (const Step& step : steps) {
        step.act();
        // Frames add up over the steps, so only the difference made by this step's single frame
        // counts.
        const int before = recorder->frameCount();
        process(solidPicture(640, 480, kRed), 1);
        EXPECT_EQ(recorder->frameCount() - before, step.fed ? 1 : 0) << step.what;
    }
    // The recorder's copy is its own, not a view of the pipeline's buffers.
    const QImage kept = recorder->frames.front();
    // The kept frame is red and from the recording step. Another frame in green goes through the
    // pipeline, and would show in the kept one if both used the same memory.
    process(solidPicture(640, 480, 0xFF00FF00u), 1);
    EXPECT_EQ(kept.pixel(10, 10), kRed);
}

TEST(PipelineWithoutFilter, LogsOnceDropsFramesAndCallsNothing)
{
    TempXdgEnv env;
    const std::string logs = env.root() + "/logs";
    // The log is set up in the temporary folder before the pipeline exists, so the failure to
    // connect is already written there.
    ov::logger::init_log4plus_logger(env.root(), "engine", true, "logs", "", false);

    PipelineParts parts;
    parts.connector = [](HRESULT& hr) -> std::unique_ptr<FilterLink> {
        hr = REGDB_E_CLASSNOTREG;
        return nullptr;
    };
    auto impl = boost::make_shared<VideoDataProcess::Impl>(std::move(parts));
    VideoDataProcess vdp(impl);
    std::atomic<int> calls {0};
    vdp.setVideoDataCallback([&](boost::shared_ptr<CallbackImg>) { ++calls; });
    vdp.setUsedApplistCallBack([&](boost::shared_ptr<QList<QString>>) { ++calls; });
    vdp.setd3dFaildCallBack([&](boost::shared_ptr<bool>) { ++calls; });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The connection is tried on the worker, so the test waits for the failure to be noted before
    // it sends anything.
    while (!impl->filterFailed() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(impl->filterFailed());

    const QImage picture = solidPicture(1280, 720, kRed);
    // Each round sends a frame and a posted setter, so both ways into the worker are tried 300
    // times. If any setter had run after the first round, the hue would no longer be 0.
    for (int i = 0; i < 300; ++i) {
        auto frame = boost::make_shared<VideoData>();
        frame->image = picture;
        frame->sourceType = 0;
        frame->captureTime = PipelineParts::systemClock();
        vdp.onVideoSource(frame);
        vdp.setHueValue(i);
    }
    EXPECT_EQ(impl->pendingTasks(), 0) << "nothing may pile up behind a worker that has ended";
    EXPECT_EQ(calls.load(), 0);
    EXPECT_EQ(impl->workerState().hue, 0);

    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(logs))
        text += readWholeFile(entry.path().string());
    // The number is REGDB_E_CLASSNOTREG, 0x80040154, printed as a signed 32-bit value.
    const std::string line = " create OvSorvex failed! hr:-2147221164";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The first and last match coincide only if the line occurs once. They also agree when it is
    // absent, so the check above is needed as well.
    EXPECT_EQ(text.find(line), text.rfind(line)) << "logged once";
    EXPECT_NE(text.find("src\\videodataprocess:807"), std::string::npos) << text;
}
