// An effect applied through the adapter reaches a camera client in another
// process, and removing it restores the picture.
#include "ui/effects/VideoDataProcessPipeline.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/EffectType.h"

#include "tests/support/ChildProcess.h"
#include "platform/win32/NamedMutex.h"
#include "tests/support/TempXdgEnv.h"
#include "src/pipeline/VideoDataProcess.h"

#include <gtest/gtest.h>

#include <QTableWidgetItem>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::int64_t clockTicks()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count()
        / 100;
}

// Feeds a flat grey 1280 x 720 picture at 30 frames a second, as a camera does.
class GreySource {
public:
    explicit GreySource(VideoDataProcess& pipeline)
        : thread_([this, &pipeline] {
            QImage picture(1280, 720, QImage::Format_ARGB32);
            picture.fill(qRgba(128, 128, 128, 255));
            std::int64_t sample = 0;
            while (!stop_) {
                auto frame = boost::make_shared<VideoData>();
                frame->image = picture;
                frame->sourceType = 0;
                frame->sampleTime = sample;
                sample += 333333;
                frame->captureTime = clockTicks();
                pipeline.onVideoSource(frame);
                std::this_thread::sleep_for(33ms); // the camera's frame pace
            }
        })
    {
    }
    ~GreySource()
    {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_ {false};
    std::thread thread_;
};

struct Chroma {
    double u = 0;
    double v = 0;
};

// The mean chroma of the last of ten I420 frames the client receives.
Chroma probeChroma(const std::string& versionDir, const std::string& out)
{
    ChildProcess probe;
    EXPECT_TRUE(probe.start(versionDir + "/vcam-probe",
                            {"--size", "1280x720", "--format", "I420", "--frames", "10", "--out", out, "--raw"}));
    EXPECT_EQ(probe.wait(60s), 0) << probe.output();
    const std::string frame = readWholeFile(out + "/frame-0009.raw");
    Chroma c;
    if (frame.size() != std::size_t(1280 * 720 * 3 / 2))
        return c;
    const std::size_t luma = 1280 * 720, plane = luma / 4;
    for (std::size_t i = 0; i < plane; ++i) {
        c.u += static_cast<unsigned char>(frame[luma + i]);
        c.v += static_cast<unsigned char>(frame[luma + plane + i]);
    }
    c.u /= double(plane);
    c.v /= double(plane);
    return c;
}

// Counts the frames the pipeline has finished, so a test can wait until
// frames made after a change have reached the camera.
class ProcessedFrames {
public:
    void add()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++count_;
        }
        changed_.notify_all();
    }
    // True when `more` frames were finished after the call began.
    bool waitForMore(int more)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const long target = count_ + more;
        return changed_.wait_for(lock, 20s, [&] { return count_ >= target; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    long count_ = 0;
};

} // namespace

// The real pipeline and camera filter in this process, the adapter driving
// the pipeline through its binding, and a camera client in another process.
class EffectAdapterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("VANTIRO_SHM_NAME", shm.c_str(), 1);
        ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}), 0);
        pipeline = boost::make_shared<VideoDataProcess>();
        pipeline->setVideoDataCallback([this](boost::shared_ptr<CallbackImg>) { processed.add(); });
        pipeline->setUsedApplistCallBack([](boost::shared_ptr<QList<QString>>) {});
        pipeline->setd3dFaildCallBack([](boost::shared_ptr<bool>) {});
        binding = std::make_unique<VideoDataProcessPipeline>(pipeline);
        EffectAdapter::Hooks hooks;
        hooks.pipeline = [this]() -> EffectPipeline* { return binding.get(); };
        hooks.post = [](std::function<void()> handler) { handler(); };
        hooks.cellData = [](const QTableWidgetItem*, int role) {
            // A plain picture, not a package.
            return role == EffectAdapter::kStickerFlagRole ? QVariant(false) : QVariant();
        };
        hooks.currentColourValues = [] { return video_setting_effect(); };
        adapter = std::make_unique<EffectAdapter>(hooks);
    }
    void TearDown() override
    {
        adapter.reset();
        binding.reset();
        pipeline.reset();
        shm_unlink(("/" + shm).c_str());
        unsetenv("VANTIRO_SHM_NAME");
    }

    TempXdgEnv env;
    // The client's connection starts the program; with its instance lock held
    // here that start ends at once instead of opening the program.
    NamedMutex instance {"OvVCamRun"};
    const std::string shm = "vantiro-fx-" + std::to_string(getpid());
    const std::string versionDir = VANTIRO_VERSION_DIR;
    ProcessedFrames processed;
    boost::shared_ptr<VideoDataProcess> pipeline;
    std::unique_ptr<VideoDataProcessPipeline> binding;
    std::unique_ptr<EffectAdapter> adapter;
};

TEST_F(EffectAdapterEndToEnd, ColourFilterChangesWhatTheClientSeesUntilRemoved)
{
    Chroma before, during, after;
    {
        GreySource source(*pipeline);
        before = probeChroma(versionDir, env.root() + "/before");
        EffectMan filter;
        filter.type = 1;
        filter.path = QStringLiteral("/f/cyan.png");
        filter.CyanValue = 200;
        filter.YellowValue = -200;
        adapter->onAddEffectSlot(filter);
        ASSERT_TRUE(processed.waitForMore(3));
        during = probeChroma(versionDir, env.root() + "/during");
        adapter->onDelEffectSlot(1);
        ASSERT_TRUE(processed.waitForMore(3));
        after = probeChroma(versionDir, env.root() + "/after");
    }

    EXPECT_NEAR(before.u, 128, 3);
    EXPECT_NEAR(before.v, 128, 3);
    EXPECT_GT(std::abs(during.u - before.u) + std::abs(during.v - before.v), 6) << during.u << " " << during.v;
    EXPECT_NEAR(after.u, before.u, 1.5);
    EXPECT_NEAR(after.v, before.v, 1.5);
}

TEST_F(EffectAdapterEndToEnd, StickerShowsInWhatTheClientSeesUntilRemoved)
{
    // A red sticker over a quarter of the frame moves the mean chroma far.
    const QString path = QString::fromStdString(env.root() + "/red.png");
    QImage red(640, 360, QImage::Format_ARGB32);
    red.fill(qRgba(230, 20, 20, 255));
    ASSERT_TRUE(red.save(path));
    QTableWidgetItem cell;

    Chroma before, during, after;
    {
        GreySource source(*pipeline);
        before = probeChroma(versionDir, env.root() + "/before");
        EffectMan sticker;
        sticker.type = EffectPendant;
        sticker.path = path;
        sticker.cell = &cell;
        adapter->onAddEffectSlot(sticker);
        ASSERT_TRUE(processed.waitForMore(5));
        during = probeChroma(versionDir, env.root() + "/during");
        adapter->onDelWeirdVisual(sticker);
        ASSERT_TRUE(processed.waitForMore(5));
        after = probeChroma(versionDir, env.root() + "/after");
    }

    EXPECT_GT(during.v - before.v, 10) << during.u << " " << during.v;
    EXPECT_NEAR(after.u, before.u, 1.5);
    EXPECT_NEAR(after.v, before.v, 1.5);
}
