// The webcam's whole road: a camera (the fake V4L2 device) feeds RealCamera,
// whose frames go through the pipeline into the virtual camera, and a client
// in another process receives the camera's picture.
#include "tests/support/ChildProcess.h"
#include "src/capture/RealCamera.h"
#include "src/base/SourceDataCallBack.h"
#include "platform/win32/NamedMutex.h"
#include "tests/support/ProgramFrameArea.h"
#include "tests/support/TempXdgEnv.h"
#include "src/pipeline/VideoDataProcess.h"

#include <QImage>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Forwards the camera's frames to the pipeline, as the application's sink does.
class PipelineSink : public SourceDataCallBack {
public:
    explicit PipelineSink(VideoDataProcess& pipeline)
        : pipeline_(pipeline)
    {
    }
    void onVideoSource(boost::shared_ptr<VideoData>& data) override
    {
        ++frames;
        pipeline_.onVideoSource(data);
    }
    void onAudioSource(boost::shared_ptr<AudioData>&) override { }
    std::atomic<int> frames {0};

private:
    VideoDataProcess& pipeline_;
};

bool near(QRgb pixel, int r, int g, int b, int tolerance)
{
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance
        && std::abs(qBlue(pixel) - b) <= tolerance;
}

} // namespace

TEST(CameraEndToEnd, ClientInAnotherProcessSeesTheWebcamPicture)
{
    setenv("VANTIRO_V4L2_FAKE", "Desk Cam=YUYV 640x480@30", 1);
    TempXdgEnv env;
    // The camera filter, loaded into this process, keeps the area it found first.
    ASSERT_TRUE(ProgramFrameArea::use());
    // The client's connection starts the program; with its instance lock held
    // here that start ends at once instead of opening the program.
    NamedMutex instance("OvVCamRun");
    const std::string versionDir = VANTIRO_VERSION_DIR;
    ASSERT_EQ(ChildProcess::run(versionDir + "/regsvr", {"/s", versionDir + "/libSorvex.so"}), 0);

    const std::string out = env.root() + "/frames";
    {
        VideoDataProcess pipeline;
        pipeline.setVideoDataCallback([](boost::shared_ptr<CallbackImg>) {});
        pipeline.setUsedApplistCallBack([](boost::shared_ptr<QList<QString>>) {});
        pipeline.setd3dFaildCallBack([](boost::shared_ptr<bool>) {});
        auto sink = boost::make_shared<PipelineSink>(pipeline);
        boost::weak_ptr<SourceDataCallBack> weak(sink);
        RealCamera camera;
        camera.setDataCallback(weak);
        camera.setFrameRate(29);
        std::wstring first; // our own camera is registered too, and never chosen
        camera.startCapture(first);
        ASSERT_TRUE(camera.isCaptureing());

        ChildProcess probe;
        ASSERT_TRUE(probe.start(
            versionDir + "/vcam-probe", {"--size", "640x480", "--format", "RGB32", "--frames", "20", "--out", out}));
        ASSERT_EQ(probe.wait(60s), 0) << probe.output();
        camera.stopCamera();
        EXPECT_GT(sink->frames.load(), 0);
    }
    unsetenv("VANTIRO_SHM_NAME");
    unsetenv("VANTIRO_V4L2_FAKE");

    // The camera's picture: red above, blue below, as the client shows it.
    const QImage last(QString::fromStdString(out + "/frame-0019.png"));
    ASSERT_EQ(last.size(), QSize(640, 480));
    EXPECT_TRUE(near(last.pixel(320, 100), 220, 40, 40, 40)) << std::hex << last.pixel(320, 100);
    EXPECT_TRUE(near(last.pixel(320, 380), 40, 40, 220, 40)) << std::hex << last.pixel(320, 380);
}
