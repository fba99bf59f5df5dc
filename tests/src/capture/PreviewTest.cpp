// The virtual camera's own picture shown through a preview graph in this
// process, and its recording path, which cannot connect.
#include "tests/support/ChildProcess.h"
#include "tests/support/LogCapture.h"
#include "src/capture/OvelaCameraPreview.h"
#include "platform/win32/NamedMutex.h"
#include "tests/support/ProgramFrameArea.h"
#include "tests/support/TempXdgEnv.h"
#include "src/capture/VideoDevice.h"
#include "platform/dshow/IBaseFilter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

class Preview : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(programArea_); }
    void TearDown() override { unsetenv("VANTIRO_SHM_NAME"); }
    void registerCamera()
    {
        const std::string dir = VANTIRO_VERSION_DIR;
        ASSERT_EQ(ChildProcess::run(dir + "/regsvr", {"/s", dir + "/libSorvex.so"}), 0);
    }

    TempXdgEnv env;
    // The camera filter, loaded into this process, keeps the area it found first.
    bool programArea_ = ProgramFrameArea::use();
    // Connecting to the camera starts the program; holding its instance
    // lock makes that start find "a running instance" and end at once
    // instead of opening the program inside the test.
    NamedMutex instance_ {"OvVCamRun"};
    LogCapture log;
};

QApplication& app()
{
    static int argc = 1;
    static char name[] = "preview";
    static char* argv[] = {name, nullptr};
    static QApplication instance(argc, argv);
    return instance;
}

} // namespace

TEST_F(Preview, WithoutTheVirtualCameraNothingIsShown)
{
    app();
    QWidget owner;
    OvelaCameraPreview preview;
    EXPECT_NE(preview.startPreview(&owner, RECT {0, 0, 320, 240}), 0);
    EXPECT_TRUE(log.contains("在您的系统上没有发现OV虚拟摄像头."));
    EXPECT_EQ(owner.findChild<QWidget*>("VideoRender"), nullptr);
    preview.stopPreview();
    preview.stopRecord(); // neither graph exists: nothing happens
}

TEST_F(Preview, ShowsTheCameraInAChildOfTheOwnerWindow)
{
    registerCamera();
    app();
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    OvelaCameraPreview preview;
    ASSERT_EQ(preview.startPreview(&owner, RECT {10, 20, 330, 260}), 0) << (log.lines().empty() ? "" : log.lines()[0]);
    ASSERT_EQ(preview.startPreview(&owner, RECT {10, 20, 330, 260}), 0); // the first graph goes first
    auto* video = owner.findChild<QWidget*>("VideoRender");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->geometry(), QRect(10, 20, 320, 240));
    EXPECT_TRUE(video->isVisible());
    // Without an engine the camera shows its splash picture: not black.
    QElapsedTimer timer;
    timer.start();
    QImage shot;
    bool painted = false;
    while (!painted && timer.elapsed() < 30000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        shot = video->grab().toImage();
        painted = qGray(shot.pixel(shot.width() / 2, shot.height() / 2)) > 20;
    }
    EXPECT_TRUE(painted);
    preview.stopPreview();
    EXPECT_FALSE(video->isVisible());
}

TEST_F(Preview, RecordingStopsAtTheMissingAudioPin)
{
    registerCamera();
    app();
    OvelaCameraPreview preview;
    const std::wstring file = L"/tmp/never-written.asf";
    EXPECT_NE(preview.startRecordPreview(file.c_str()), 0);
    EXPECT_TRUE(log.contains("录制获取pin失败."));
    preview.stopRecord();
}

TEST_F(Preview, WithOnlyOurCameraNoCameraIsOffered)
{
    if (std::getenv("VANTIRO_V4L2_FAKE"))
        GTEST_SKIP() << "fake cameras are present in this process";
    registerCamera();
    std::vector<VideoDevice::DeviceMsg> devices;
    VideoDevice::EnumVideoDevice(devices);
    EXPECT_TRUE(devices.empty());
    IBaseFilter* filter = nullptr;
    std::wstring first;
    EXPECT_EQ(VideoDevice::GetSelectCapDevice(&filter, first), 1);
    EXPECT_EQ(filter, nullptr);
    ASSERT_EQ(VideoDevice::GetOvCapDevice(&filter), 1);
    ASSERT_NE(filter, nullptr);
    filter->Release();
}
