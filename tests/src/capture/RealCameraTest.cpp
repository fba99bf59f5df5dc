/*
 * Runs the camera capture from device listing to delivered pictures against a set of fake cameras
 * named in an environment variable. The fixture hands the camera a weak reference to a collecting
 * sink; a test starts a device by its display name, waits until enough frames have arrived, then
 * takes them out and checks size, pixels and spacing. Failures to start are read from
 * isCaptureing() and the captured log, as startCapture() is not asked for a result. The last test
 * adds registered filters to the fake devices and checks which of them are listed.
 */
#include "platform/com/ClassRegistry.h"
#include "platform/com/HResult.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ModalAnswer.h"
#include "src/capture/RealCamera.h"
#include "src/base/SourceDataCallBack.h"
#include "tests/support/TempXdgEnv.h"
#include "src/base/VideoData.h"
#include "src/capture/VideoDevice.h"

#include <QApplication>
#include <QSlider>
#include <QTimer>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// The cameras every test of this process sees (the device layer reads this
// once). Two cameras share a name; one is held by another program; one is
// unplugged after 10 pictures and back a second later.
const bool kFakeCameras = [] {
    // This runs while the program's globals are initialised, so the variable is in place before
    // the first test body can make the device layer read it. Setting it later, in a SetUp for
    // example, could come too late.
    setenv("VANTIRO_V4L2_FAKE",
        "Front Cam=YUYV 640x480@30,YUYV 320x240@30,MJPG 1280x720@30;"
        "Back Cam=YUYV 320x240@60;"
        "Busy Cam=YUYV 320x240@30,busy;"
        "Front Cam=YUYV 160x120@30;"
        "Brief Cam=YUYV 320x240@30,vanish 10 1",
        1);
    return true;
}();

constexpr char kVirtualCamera[] = "{FD501041-8EBE-11CE-8183-00AA00577DA1}";
constexpr char kVideoInputCategory[] = "{860BB310-5D01-11D0-BD3B-00A0C911CE86}";

// Frames are added while the test thread sleeps in waitFor(), so the list is touched only under
// the mutex. The sink keeps shared pointers, so frames stay valid after the camera has stopped.
class Collector : public SourceDataCallBack {
public:
    void onVideoSource(boost::shared_ptr<VideoData>& data) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        frames.push_back(data);
        arrived.notify_all();
    }
    void onAudioSource(boost::shared_ptr<AudioData>&) override { }

    bool waitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The count covers frames since the last take(), not since the start of the test. After 10
        // s without enough frames the result is false, so a silent camera fails the test instead
        // of hanging it.
        return arrived.wait_for(lock, std::chrono::seconds(10), [&] { return frames.size() >= n; });
    }
    std::vector<boost::shared_ptr<VideoData>> take()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(frames, {});
    }

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<boost::shared_ptr<VideoData>> frames;
};

// nth counts down only on entries whose name matches, because the name is compared first: ("Front
// Cam", 1) skips the 640x480 camera and returns the 160x120 one. With no match the result is
// empty, and startCapture() takes an empty name as "the first usable camera", so a misspelt name
// would start the wrong device.
std::wstring displayNameOf(const std::wstring& friendly, int nth = 0)
{
    std::vector<VideoDevice::DeviceMsg> devices;
    VideoDevice::EnumVideoDevice(devices);
    for (const auto& d : devices)
        if (d.friendlyName == friendly && nth-- == 0)
            return d.displayName;
    return {};
}

void registerInCategory(
    const std::string& key, const std::string& name, const std::string& clsid, const std::string& server)
{
    // A filter takes two entries: this one puts its name and class id into the category, the next
    // one gives the class the path of its server file.
    ClassRegistry::writeKey(ClassRegistry::keyPath({"CLSID", kVideoInputCategory, "Instance", key}),
        {{"FriendlyName", name}, {"CLSID", clsid}}, true);
    ClassRegistry::writeKey(
        ClassRegistry::keyPath({"CLSID", clsid, "InprocServer32"}), {{ClassRegistry::kDefaultValue, server}}, true);
}

// Members are destroyed in reverse order, so the camera goes before the sink, the log and the
// temporary environment it works with. The camera holds the sink only weakly; the fixture's shared
// pointer keeps it alive.
struct CameraFixture : ::testing::Test {
    TempXdgEnv env;
    LogCapture log;
    boost::shared_ptr<Collector> sink = boost::make_shared<Collector>();
    RealCamera camera;

    void SetUp() override
    {
        boost::weak_ptr<SourceDataCallBack> weak(sink);
        camera.setDataCallback(weak);
    }
    // Runs even when an ASSERT has left the test early, so capture is stopped before the members
    // go.
    void TearDown() override { camera.stopCamera(); }
};

} // namespace

TEST_F(CameraFixture, DeliversThrottledBottomUpOpaqueWebcamFrames)
{
    std::wstring first; // the first usable camera
    camera.startCapture(nullptr, RECT {0, 0, 320, 240}, first);
    ASSERT_TRUE(camera.isCaptureing()) << (log.lines().empty() ? "" : log.lines().back());
    ASSERT_TRUE(sink->waitFor(5));
    // Stopping first fixes the set of frames to check; the picture size can still be read
    // afterwards.
    camera.stopCamera();
    EXPECT_FALSE(camera.isCaptureing());
    const auto frames = sink->take();
    unsigned w = 0, h = 0, bpp = 0;
    camera.GetCamaraInfo(w, h, bpp);
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    EXPECT_EQ(bpp, 4u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const VideoData& v = *frames[i];
        EXPECT_EQ(v.sourceType, 0);
        ASSERT_EQ(v.image.format(), QImage::Format_ARGB32);
        ASSERT_EQ(v.image.size(), QSize(640, 480));
        // The first row in memory is the bottom of the picture (blue half).
        const QRgb firstRow = v.image.pixel(10, 0);
        const QRgb lastRow = v.image.pixel(10, 479);
        EXPECT_GT(qBlue(firstRow), 180);
        EXPECT_GT(qRed(lastRow), 180);
        EXPECT_EQ(qAlpha(firstRow), 255);
        EXPECT_EQ(qAlpha(v.image.pixel(639, 240)), 255);
        if (i > 0) {
            // 30 fps throttled to the default 15: frames at least 2/30 s
            // apart, never closer, and always a whole number of device frames
            // (device times are whole microseconds). Where the machine is too
            // busy, late device frames are dropped before the throttle, so a
            // gap may be more frames long; that every second frame passes
            // when none is late is the throttle's own test.
            const std::int64_t gap = v.sampleTime - frames[i - 1]->sampleTime;
            EXPECT_GE(gap, 666667 - 20);
            // One device frame is 1/30 s or 333333.3 units, so three times the gap is 1000000 per
            // frame, and adding 500000 rounds to the nearest count. A gap of 666670 gives 2000010,
            // which is 2 frames with 10 left over. The 60 allowed below equals 20 units of the gap
            // itself.
            const std::int64_t deviceFrames = (gap * 3 + 500000) / 1000000;
            EXPECT_LE(std::abs(gap * 3 - deviceFrames * 1000000), 60) << "gap " << gap;
            EXPECT_GE(v.captureTime, frames[i - 1]->captureTime);
        }
    }
}

TEST_F(CameraFixture, BusyAndMissingDevicesLogAndStayStopped)
{
    std::wstring busy = displayNameOf(L"Busy Cam");
    ASSERT_FALSE(busy.empty());
    camera.startCapture(busy);
    EXPECT_FALSE(camera.isCaptureing());
    EXPECT_TRUE(log.contains("视频设备被其它程序占用.")) << log.lines().size();
    // Stopping after a failed start is allowed, and the same object can then be asked for another
    // device.
    camera.stopCamera();

    std::wstring missing = L"@device:pnp:v4l2:usb-gone#/dev/video9";
    camera.startCapture(missing);
    EXPECT_FALSE(camera.isCaptureing());
    EXPECT_TRUE(log.contains("在您的系统上没有发现视频设备."));
}

TEST_F(CameraFixture, DeviceChangeRebuildsForTheNewCamera)
{
    std::wstring front = displayNameOf(L"Front Cam");
    camera.startCapture(front);
    ASSERT_TRUE(camera.isCaptureing());
    // The three modes of this camera are grouped by pixel format: two YUYV sizes under one entry
    // and one MJPG size under the other.
    ASSERT_EQ(camera.getAllFormat().size(), 2u);
    EXPECT_EQ(camera.getAllFormat()[0].name, "YUY2");
    EXPECT_EQ(camera.getAllFormat()[0].sizes, (std::vector<QSize> {{640, 480}, {320, 240}}));
    EXPECT_EQ(camera.getAllFormat()[1].name, "MJPG");
    ASSERT_TRUE(sink->waitFor(1));

    log.clear();
    camera.startCapture(front); // the same device while running: nothing happens
    EXPECT_TRUE(log.lines().empty());

    // Reading another camera's formats replaces the list.
    std::vector<RealCamera::DeviceFormat> formats;
    camera.getCameraSupportFormat(displayNameOf(L"Front Cam", 1), formats);
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].sizes, (std::vector<QSize> {{160, 120}}));
    EXPECT_EQ(camera.getAllFormat().size(), 1u);

    camera.setCurrentDevice(displayNameOf(L"Back Cam"));
    ASSERT_TRUE(camera.isCaptureing());
    ASSERT_EQ(camera.getAllFormat().size(), 1u);
    EXPECT_EQ(camera.getAllFormat()[0].sizes, (std::vector<QSize> {{320, 240}}));
    // Frames of the front camera are still in the sink. Left there, they would count towards the
    // three awaited below and their times would enter the spacing check.
    sink->take();
    ASSERT_TRUE(sink->waitFor(3));
    const auto frames = sink->take();
    EXPECT_EQ(frames.back()->image.size(), QSize(320, 240));
    // 60 fps at the default rate: every third frame passes, so no two
    // delivered frames are closer than 3/60 s.
    for (std::size_t k = 1; k < frames.size(); ++k)
        EXPECT_GE(frames[k]->sampleTime - frames[k - 1]->sampleTime, 500000 - 20);
}

TEST_F(CameraFixture, ChosenFormatAppliesAndSameChoiceDoesNotRebuild)
{
    std::wstring front = displayNameOf(L"Front Cam");
    camera.startCapture(front);
    ASSERT_TRUE(camera.isCaptureing());
    GUID subtype {};
    int index = -2;
    camera.getFormat(subtype, index);
    EXPECT_EQ(camera.getCurrentSolution(), 0); // 640 × 480 matches the default size
    const GUID mjpg = camera.getAllFormat()[1].subtype;
    // The index counts within the sizes of the given format, not over all modes: 0 is the only
    // MJPG size, 1280x720.
    camera.setFormat(mjpg, 0);
    ASSERT_TRUE(camera.isCaptureing());
    unsigned w = 0, h = 0, bpp = 0;
    camera.GetCamaraInfo(w, h, bpp);
    EXPECT_EQ(QSize(w, h), QSize(1280, 720));
    ASSERT_TRUE(sink->waitFor(2));
    EXPECT_EQ(sink->take().back()->image.size(), QSize(1280, 720));
    // Emptied so that an empty log after the second, identical choice shows that this call did no
    // logged work.
    log.clear();
    camera.setFormat(mjpg, 0);
    EXPECT_TRUE(log.lines().empty());
    camera.getFormat(subtype, index);
    EXPECT_EQ(subtype, mjpg);
    EXPECT_EQ(index, 0);
}

// A camera unplugged while it streams: the graph's end of stream is read as
// such, the device is missing from the list until it is plugged in again,
// and then it starts as before.
TEST_F(CameraFixture, AnUnpluggedCameraEndsItsCaptureAndIsListedAgainWhenBack)
{
    std::wstring brief = displayNameOf(L"Brief Cam");
    ASSERT_FALSE(brief.empty());
    camera.startCapture(brief);
    ASSERT_TRUE(camera.isCaptureing());
    EXPECT_FALSE(camera.captureEnded());
    EXPECT_TRUE(camera.deviceListed());
    // Polls every 10 ms for at least 10 s before giving up. The condition is read once more for
    // the result, so it has to be one that stays true once reached.
    auto waitUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return done();
    };
    ASSERT_TRUE(waitUntil([&] { return camera.captureEnded(); }));
    EXPECT_TRUE(camera.captureEnded()) << "it stays ended";
    EXPECT_TRUE(log.contains("the camera's stream ended"));
    EXPECT_FALSE(camera.deviceListed());
    camera.stopCamera();
    EXPECT_FALSE(camera.captureEnded());

    ASSERT_TRUE(waitUntil([&] { return camera.deviceListed(); }));
    // Drops the frames from before the unplugging, so the three awaited below come from the new
    // start.
    sink->take();
    camera.startCapture(brief);
    ASSERT_TRUE(camera.isCaptureing());
    EXPECT_TRUE(sink->waitFor(3));
    EXPECT_FALSE(camera.captureEnded());
}

TEST_F(CameraFixture, ControlsOutOfRangeFallBackToTheDefault)
{
    RealCamera::CameraSettingData data;
    // A marker value: a read that finds no such control has to leave the field as it was.
    data.roll = {77, 2};
    camera.getCameraSettingData(data); // no graph: nothing read
    EXPECT_EQ(data.brightness.value, 0);
    std::wstring front = displayNameOf(L"Front Cam");
    camera.startCapture(front);
    camera.getCameraSettingData(data);
    EXPECT_EQ(data.brightness.value, 128);
    EXPECT_EQ(data.exposure.flags, 1);
    data.brightness = {300, 2};
    data.contrast = {40, 2};
    data.exposure = {500, 2};
    camera.setCameraSettingData(data);
    // A fresh record, so the values checked below were read back from the device and are not those
    // just sent.
    RealCamera::CameraSettingData read;
    read.roll = {77, 2};
    camera.getCameraSettingData(read);
    EXPECT_EQ(read.brightness.value, 128);
    EXPECT_EQ(read.contrast.value, 40);
    EXPECT_EQ(read.exposure.value, 500);
    EXPECT_EQ(read.exposure.flags, 2);
    EXPECT_EQ(read.roll.value, 77); // the device has no roll control
}

TEST_F(CameraFixture, PropertyWindowNeedsAGraphAndShowsTheControls)
{
    int argc = 1;
    char name[] = "capture";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    EXPECT_EQ(camera.showCamaraPropertyWindow(nullptr), static_cast<long>(E_FAIL));
    std::wstring front = displayNameOf(L"Front Cam");
    camera.startCapture(front);
    int sliders = 0;
    // Set up before the call because the window is modal: the call returns only once this handler
    // has counted the sliders and closed it.
    ModalAnswer answer([&](QWidget* dialog) {
        sliders = static_cast<int>(dialog->findChildren<QSlider*>().size());
        dialog->close();
    });
    EXPECT_EQ(camera.showCamaraPropertyWindow(nullptr), 0);
    EXPECT_EQ(sliders, 14); // all controls of the device but iris, colour enable and roll
}

TEST(VideoDevice, ListsCamerasButNeverOurOwnOrServerlessFilters)
{
    TempXdgEnv env;
    const std::string server = env.root() + "/libSomeCam.so";
    // One byte is no loadable library, yet Soft Cam is listed below: listing looks for the file
    // and does not load it.
    writeWholeFile(server, "x");
    registerInCategory("Vantiro", "Vantiro Camera", kVirtualCamera, server);
    registerInCategory("Soft", "Soft Cam", "{11111111-2222-3333-4444-555555555555}", server);
    registerInCategory("Gone", "Gone Cam", "{11111111-2222-3333-4444-666666666666}", env.root() + "/missing.so");
    registerInCategory("Env", "Env Cam", "{11111111-2222-3333-4444-777777777777}", "$HOME/libSomeCam.so");

    std::vector<VideoDevice::DeviceMsg> devices;
    VideoDevice::EnumVideoDevice(devices);
    std::vector<std::wstring> names;
    for (const auto& d : devices)
        names.push_back(d.friendlyName);
    // Of the four registered filters only Soft Cam remains, ahead of the fake devices. The virtual
    // camera's class id, the missing server file and the path starting with $HOME each keep an
    // entry out.
    EXPECT_EQ(names,
        (std::vector<std::wstring> {L"Soft Cam", L"Front Cam", L"Back Cam", L"Busy Cam", L"Front Cam", L"Brief Cam"}));
    EXPECT_NE(devices[1].displayName, devices[4].displayName);

    IBaseFilter* filter = nullptr;
    std::wstring upper = devices[1].displayName;
    for (auto& c : upper)
        c = towupper(c);
    // Display names are matched by exact case, so the upper-case name finds nothing. The result is
    // 1 all the same; whether a device was found shows only in the filter pointer. 0 stands for a
    // null out pointer.
    EXPECT_EQ(VideoDevice::GetSelectCapDevice(&filter, upper), 1);
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(VideoDevice::GetSelectCapDevice(nullptr, upper), 0);
}
