// An effect applied through the adapter reaches a camera client in another
// process, and removing it restores the picture.
#include "ui/effects/VideoDataProcessPipeline.h"
#include "ui/effects/store/EffectAdapter.h"
#include "ui/effects/store/EffectType.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/PortraitPicture.h"
#include "platform/win32/NamedMutex.h"
#include "tests/support/TempXdgEnv.h"
#include "src/pipeline/VideoDataProcess.h"

#include <gtest/gtest.h>

#include <QTableWidgetItem>

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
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

QImage greyPicture()
{
    QImage picture(1280, 720, QImage::Format_ARGB32);
    picture.fill(qRgba(128, 128, 128, 255));
    return picture;
}

// Feeds a 1280 x 720 picture (flat grey unless given) at 30 frames a second,
// as a camera does.
class GreySource {
public:
    explicit GreySource(VideoDataProcess& pipeline, QImage picture = greyPicture())
        : thread_([this, &pipeline, picture] {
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

// The mean chroma of the last of ten I420 frames the client receives, over
// the whole picture or a region of it (in picture pixels, top-down).
Chroma probeChroma(const std::string& versionDir, const std::string& out, QRect region = QRect(0, 0, 1280, 720))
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
    const QRect chroma(region.x() / 2, region.y() / 2, region.width() / 2, region.height() / 2);
    for (int y = chroma.top(); y <= chroma.bottom(); ++y) {
        for (int x = chroma.left(); x <= chroma.right(); ++x) {
            const std::size_t i = std::size_t(y) * 640 + std::size_t(x);
            c.u += static_cast<unsigned char>(frame[luma + i]);
            c.v += static_cast<unsigned char>(frame[luma + plane + i]);
        }
    }
    const double count = double(chroma.width()) * chroma.height();
    c.u /= count;
    c.v /= count;
    return c;
}

// Looks again and again, each look a fresh client reading ten frames, until
// what the client sees passes `seen` or a generous bound has passed, and
// returns the last look. On a busy machine the pipeline drops the frames that
// waited too long for it, and a client finds the camera's splash picture
// until fresh frames come again.
template <typename Seen>
Chroma probeUntil(const std::string& versionDir, const std::string& out, Seen seen)
{
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    for (int look = 0;; ++look) {
        const Chroma c = probeChroma(versionDir, out + "-" + std::to_string(look));
        if (seen(c) || std::chrono::steady_clock::now() > deadline)
            return c;
    }
}

bool sameChroma(const Chroma& a, const Chroma& b, double tolerance)
{
    return std::abs(a.u - b.u) <= tolerance && std::abs(a.v - b.v) <= tolerance;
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
    // The camera filter, once loaded into this process, stays attached to
    // the frame area it found first, named and locked through the profile of
    // that moment: every test of the process shares one profile and one
    // frame area, which go only when they have all run.
    static std::string frameArea() { return "vantiro-fx-" + std::to_string(getpid()); }
    static void SetUpTestSuite()
    {
        profile = std::make_unique<TempXdgEnv>();
        setenv("VANTIRO_SHM_NAME", frameArea().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        shm_unlink(("/" + frameArea()).c_str());
        unsetenv("VANTIRO_SHM_NAME");
        profile.reset();
    }

    void SetUp() override
    {
        root = profile->root() + "/" + testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(root);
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
            // A plain picture, not a package; a blend picture half again as
            // wide and high as the face, over its middle.
            if (role == EffectAdapter::kWeirdParametersRole)
                return QVariant(QStringList {"1.5", "1.5", "0.25", "0.25"});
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
    }

    static inline std::unique_ptr<TempXdgEnv> profile;
    std::string root; // this test's own files
    // The client's connection starts the program; with its instance lock held
    // here that start ends at once instead of opening the program.
    NamedMutex instance {"OvVCamRun"};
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
        before = probeUntil(versionDir, root + "/before", [](const Chroma& c) {
            return sameChroma(c, Chroma {128, 128}, 3);
        });
        EffectMan filter;
        filter.type = 1;
        filter.path = QStringLiteral("/f/cyan.png");
        filter.CyanValue = 200;
        filter.YellowValue = -200;
        adapter->onAddEffectSlot(filter);
        ASSERT_TRUE(processed.waitForMore(3));
        during = probeUntil(versionDir, root + "/during", [&](const Chroma& c) {
            return std::abs(c.u - before.u) + std::abs(c.v - before.v) > 6;
        });
        adapter->onDelEffectSlot(1);
        ASSERT_TRUE(processed.waitForMore(3));
        after = probeUntil(versionDir, root + "/after", [&](const Chroma& c) { return sameChroma(c, before, 1.5); });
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
    const QString path = QString::fromStdString(root + "/red.png");
    QImage red(640, 360, QImage::Format_ARGB32);
    red.fill(qRgba(230, 20, 20, 255));
    ASSERT_TRUE(red.save(path));
    QTableWidgetItem cell;

    Chroma before, during, after;
    {
        GreySource source(*pipeline);
        before = probeUntil(versionDir, root + "/before", [](const Chroma& c) {
            return sameChroma(c, Chroma {128, 128}, 3);
        });
        EffectMan sticker;
        sticker.type = EffectPendant;
        sticker.path = path;
        sticker.cell = &cell;
        adapter->onAddEffectSlot(sticker);
        ASSERT_TRUE(processed.waitForMore(5));
        during = probeUntil(versionDir, root + "/during", [&](const Chroma& c) { return c.v - before.v > 10; });
        adapter->onDelWeirdVisual(sticker);
        ASSERT_TRUE(processed.waitForMore(5));
        after = probeUntil(versionDir, root + "/after", [&](const Chroma& c) { return sameChroma(c, before, 1.5); });
    }

    EXPECT_GT(during.v - before.v, 10) << during.u << " " << during.v;
    EXPECT_NEAR(after.u, before.u, 1.5);
    EXPECT_NEAR(after.v, before.v, 1.5);
}

TEST_F(EffectAdapterEndToEnd, BlendPictureFollowsTheFaceUntilRemoved)
{
    // A red blend picture of an odd size (the combining takes any size).
    const QString path = QString::fromStdString(root + "/weird.png");
    QImage red(640, 360, QImage::Format_ARGB32);
    red.fill(qRgba(230, 20, 20, 255));
    ASSERT_TRUE(red.save(path));
    QTableWidgetItem cell;
    // The middle of the portrait's face in the picture the client receives.
    const QRect face(540, 120, 120, 120);

    Chroma before, during, after;
    {
        GreySource source(*pipeline, portraitPicture(QStringLiteral(VANTIRO_FACE_PHOTO)));
        ASSERT_TRUE(processed.waitForMore(5));
        before = probeChroma(versionDir, root + "/before", face);

        EffectMan weird;
        weird.type = EffectWeird;
        weird.path = path;
        weird.cell = &cell;
        adapter->onAddEffectSlot(weird);
        // The blend picture is drawn on a found face: its first frame asks
        // for the face models, which load while frames go on.
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!pipeline->isLoadStatus() && std::chrono::steady_clock::now() < deadline)
            ASSERT_TRUE(processed.waitForMore(1));
        while (pipeline->isLoadStatus() && std::chrono::steady_clock::now() < deadline)
            ASSERT_TRUE(processed.waitForMore(1));
        ASSERT_FALSE(pipeline->isLoadStatus());
        // The tracker finds the face within a few frames; each look is a
        // fresh client reading ten frames made after the change.
        for (int look = 0; look < 6; ++look) {
            ASSERT_TRUE(processed.waitForMore(5));
            during = probeChroma(versionDir, root + "/during" + std::to_string(look), face);
            if (during.v - before.v > 40)
                break;
        }
        adapter->onDelWeirdVisual(weird);
        ASSERT_TRUE(processed.waitForMore(5));
        after = probeChroma(versionDir, root + "/after", face);
    }

    EXPECT_GT(during.v - before.v, 40) << before.v << " -> " << during.v;
    EXPECT_NEAR(after.u, before.u, 1.5);
    EXPECT_NEAR(after.v, before.v, 1.5);
}
