// The whole road of a frame: a source in this process hands frames to the
// pipeline; a camera client in another process receives them.
#include "tests/support/EngineFrameFeeder.h"
#include "tests/support/QuadrantPicture.h"
#include "tests/support/ChildProcess.h"
#include "src/recorder/Record.h"
#include "platform/win32/NamedMutex.h"
#include "tests/support/TempXdgEnv.h"
#include "src/pipeline/VideoDataProcess.h"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Counts the frames handed over instead of recording them. Both members are atomic because the
// pipeline's worker uses them while the test thread reads and sets them.
class CountingRecord : public Record {
public:
    void add_video_data(QImage&, std::int64_t) override { ++frames; }
    void setPushing(bool on) { pushing = on; }
    bool is_rtmp_pusing() override { return pushing; }
    std::atomic<bool> pushing {false};
    std::atomic<int> frames {0};
};

// Returns the counter once it has passed than, or after 10 seconds whatever it holds; a timeout
// shows only when the caller compares the result.
int waitForMore(const std::atomic<int>& counter, int than)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (counter.load() <= than && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return counter.load();
}

} // namespace

TEST(CameraClient, ReceivesThePipelinesFramesInItsOwnSizeAndFormat)
{
    TempXdgEnv env;
    // The client's connection starts the program; with its instance lock held
    // here that start ends at once instead of opening the program.
    NamedMutex instance("OvVCamRun");
    // The process id keeps runs side by side apart. The variable is set before any child is
    // started, since children inherit the environment as it is at that moment.
    const std::string shm = "vantiro-e2e-" + std::to_string(getpid());
    setenv("VANTIRO_SHM_NAME", shm.c_str(), 1);
    const std::string versionDir = VANTIRO_VERSION_DIR;
    ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}), 0);

    // What the callbacks write to outlives the pipeline, whose worker calls
    // them until it is gone.
    std::mutex mutex;
    std::vector<CallbackImg> previews;
    QList<QString> clients;
    VideoDataProcess pipeline;
    pipeline.setVideoDataCallback([&](boost::shared_ptr<CallbackImg> img) {
        std::lock_guard<std::mutex> lock(mutex);
        // Only the sizes are kept; without clearing the pixels each stored preview would hold a
        // whole picture.
        CallbackImg shape = *img;
        shape.pixels.clear();
        previews.push_back(shape);
    });
    pipeline.setUsedApplistCallBack([&](boost::shared_ptr<QList<QString>> names) {
        std::lock_guard<std::mutex> lock(mutex);
        clients += *names;
    });
    pipeline.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});
    auto recorder = boost::make_shared<CountingRecord>();
    pipeline.setRecorder(recorder);

    const std::string out = env.root() + "/frames";
    {
        // The feeder lives to the end of this block, so frames keep coming both for the probe and
        // for the recorder checks after it.
        EngineFrameFeeder<VideoDataProcess> source(pipeline, quadrantPicture(1280, 720));
        ChildProcess probe;
        ASSERT_TRUE(probe.start(versionDir + "/vcam-probe",
            {"--size", "1280x720", "--format", "I420", "--frames", "30", "--out", out, "--raw"}));
        ASSERT_EQ(probe.wait(60s), 0) << probe.output();

        // Idle recorder: nothing was handed to it.
        EXPECT_EQ(recorder->frames.load(), 0);
        QSize size(1280, 720);
        recorder->start_record(size);
        const int recorded = waitForMore(recorder->frames, 0);
        EXPECT_GT(recorded, 0);
        recorder->pause_record();
        // Frames already on their way may still be counted just after the pause, so the count is
        // read after 150 ms and then watched for another 300 ms.
        std::this_thread::sleep_for(150ms);
        const int paused = recorder->frames.load();
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(recorder->frames.load(), paused) << "paused recording gets no frames";
        recorder->setPushing(true);
        EXPECT_GT(waitForMore(recorder->frames, paused), paused) << "a live push gets frames while paused";
    }
    shm_unlink(("/" + shm).c_str());
    unsetenv("VANTIRO_SHM_NAME");

    // The last frame the client received shows the quadrants the right way up.
    const std::string last = readWholeFile(out + "/frame-0029.raw");
    // I420 holds one brightness byte per pixel and two colour planes of a quarter the size each:
    // 1280 * 720 * 3 / 2 = 1382400 bytes.
    ASSERT_EQ(last.size(), std::size_t(1280 * 720 * 3 / 2));
    // The brightness plane comes first with 1280 bytes per row, so y * 1280 + x finds a pixel
    // without touching the colour planes.
    auto luma = [&](int x, int y) { return int(static_cast<unsigned char>(last[std::size_t(y) * 1280 + x])); };
    const int topLeft = luma(320, 180), topRight = luma(960, 180);
    const int bottomLeft = luma(320, 540), bottomRight = luma(960, 540);
    // The four centres must grow darker in reading order; a flipped or mirrored frame would break
    // at least one of these steps.
    EXPECT_GT(topLeft, topRight + 40);
    EXPECT_GT(topRight, bottomLeft + 30);
    EXPECT_GT(bottomLeft, bottomRight + 20);
    EXPECT_LE(bottomRight, 20);

    // The pipeline is still alive here and its worker may call back, so the lists are read under
    // the lock.
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_FALSE(previews.empty());
    for (const CallbackImg& p : previews) {
        // The preview stays 640 x 480 although the client asked for 1280 x 720.
        EXPECT_EQ(p.previewWidth, 640);
        EXPECT_EQ(p.previewHeight, 480);
    }
    EXPECT_EQ(previews.back().outputWidth, 1280);
    EXPECT_EQ(previews.back().outputHeight, 720);
    EXPECT_TRUE(clients.contains("vcam-probe")) << clients.join(",").toStdString();
}
