/*
 * Exercises the camera layer on a fake device: listing formats, streaming, controls, a busy device
 * and one that is unplugged. Frames reach a callback that records them under a mutex in a
 * Received, while the test thread waits for a count and then reads them. Camera calls give 0 or an
 * errno value, whereas the control calls give -1 on failure. Several cameras may have one device
 * open, but only one can stream from it at a time.
 */
#include "platform/v4l2/CameraControlMap.h"
#include "platform/v4l2/FakeV4l2Io.h"
#include "platform/v4l2/FrameConverter.h"
#include "platform/v4l2/V4l2Camera.h"

#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace ov::v4l2;

namespace {

// The MJPEG entry stands between the two YUYV sizes on purpose, so that the order of the listing
// can be told from the order given here.
std::shared_ptr<FakeV4l2Io> twoFormatDevice(bool busy = false)
{
    FakeDeviceProfile profile;
    profile.card = "Desk Cam";
    profile.formats
        = {{V4L2_PIX_FMT_YUYV, 64, 48, 100}, {V4L2_PIX_FMT_MJPEG, 128, 96, 100}, {V4L2_PIX_FMT_YUYV, 32, 24, 100}};
    profile.controls = FakeV4l2Io::webcamControls();
    profile.busy = busy;
    return std::make_shared<FakeV4l2Io>(std::vector<FakeDeviceProfile> {profile});
}

// Shared by the streaming callback and the test thread; mutex guards both lists. It has to outlive
// the stream that writes to it.
struct Received {
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::int64_t> times;
    std::vector<std::uint8_t> lastPicture;

    // Counts all stamps in the list, not new ones, so a second stream needs the list cleared
    // first. Gives false after five seconds.
    bool waitFor(std::size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(5), [&] { return times.size() >= n; });
    }
};

} // namespace

TEST(V4l2Camera, ListsEveryFormatAndSizeInDeviceOrder)
{
    V4l2Camera camera(twoFormatDevice());
    ASSERT_EQ(camera.open("/dev/video0"), 0);
    EXPECT_EQ(camera.card(), "Desk Cam");
    const auto caps = camera.capabilities();
    ASSERT_EQ(caps.size(), 3u);
    // Sizes are grouped under their pixel format, as V4L2 enumerates them: YUYV 64 x 48, YUYV 32 x
    // 24, then MJPEG, although the profile names MJPEG second.
    EXPECT_EQ(caps[0].fourcc, V4L2_PIX_FMT_YUYV);
    EXPECT_EQ(caps[1].fourcc, V4L2_PIX_FMT_YUYV);
    EXPECT_EQ(caps[1].width, 32);
    EXPECT_EQ(caps[2].fourcc, V4L2_PIX_FMT_MJPEG);
    EXPECT_EQ(caps[2].fps, 100);
    // No device has this path; the error is the positive errno value.
    EXPECT_EQ(V4l2Camera(twoFormatDevice()).open("/dev/video7"), ENOENT);
}

// Both pixel formats stream and decode to a bottom-up picture with the
// device's timestamps, from zero, one frame interval apart.
TEST(V4l2Camera, StreamsDecodableFramesWithDeviceTimes)
{
    for (const std::uint32_t fourcc : {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG}) {
        SCOPED_TRACE(fourcc);
        V4l2Camera camera(twoFormatDevice());
        ASSERT_EQ(camera.open("/dev/video0"), 0);
        const int w = fourcc == V4L2_PIX_FMT_YUYV ? 64 : 128;
        const int h = fourcc == V4L2_PIX_FMT_YUYV ? 48 : 96;
        // Asks for a width of 66 or 130, which the device does not have, and must get 64 or 128.
        ASSERT_EQ(camera.setFormat(fourcc, w + 2, h, 0), 0); // the nearest size is taken
        EXPECT_EQ(camera.format().width, w);
        Received got;
        FrameConverter converter;
        ASSERT_EQ(camera.start([&](const std::uint8_t* data, std::size_t length, std::int64_t t) {
            std::vector<std::uint8_t> picture(static_cast<std::size_t>(w) * h * 4);
            const bool ok = converter.toRgb32BottomUp(fourcc, data, length, w, h, picture.data(), w * 4);
            std::lock_guard<std::mutex> lock(got.mutex);
            // A frame that fails to decode is recorded as -1, so it still counts for waitFor but
            // fails the time checks below.
            got.times.push_back(ok ? t : -1);
            got.lastPicture = picture;
            got.cv.notify_all();
        }),
            0);
        ASSERT_TRUE(got.waitFor(3));
        // The callback holds references to got and converter, which are destroyed before camera,
        // so the stream must have ended before this scope does.
        camera.stop();
        std::lock_guard<std::mutex> lock(got.mutex);
        EXPECT_EQ(got.times[0], 0);
        // At 100 frames a second the interval is 10 ms, or 100000 units of 100 ns. The exact
        // values also show that no early frame was skipped.
        EXPECT_EQ(got.times[1], 100000);
        EXPECT_EQ(got.times[2], 200000);
        const std::uint8_t* first = got.lastPicture.data(); // bottom row: the lower colour
        // The start of the last stored row, which is the top of the picture: for 128 x 96 that is
        // 95 * 128 * 4 = 48640 bytes in.
        const std::uint8_t* last = first + static_cast<std::size_t>(h - 1) * w * 4;
        EXPECT_NEAR(first[0], kFakeLowerColour[2], 12);
        EXPECT_NEAR(first[2], kFakeLowerColour[0], 12);
        EXPECT_NEAR(last[2], kFakeUpperColour[0], 12);
        EXPECT_EQ(first[3], 255);
        EXPECT_EQ(last[3], 255);
    }
}

TEST(V4l2Camera, BusyDeviceRefusesFormatAndStreaming)
{
    {
        // Busy does not prevent opening; it is the format and the stream that are refused.
        auto io = twoFormatDevice(true);
        V4l2Camera camera(io);
        ASSERT_EQ(camera.open("/dev/video0"), 0);
        EXPECT_EQ(camera.setFormat(V4L2_PIX_FMT_YUYV, 64, 48, 0), EBUSY);
        EXPECT_EQ(camera.start([](auto, auto, auto) {}), EBUSY);
        EXPECT_FALSE(camera.isStreaming());
    }
    // A second opener cannot take a device that already streams.
    auto io = twoFormatDevice();
    // Both cameras share one io, so each meets the state the other leaves on the device.
    V4l2Camera first(io), second(io);
    ASSERT_EQ(first.open("/dev/video0"), 0);
    ASSERT_EQ(second.open("/dev/video0"), 0);
    ASSERT_EQ(first.start([](auto, auto, auto) {}), 0);
    EXPECT_EQ(second.start([](auto, auto, auto) {}), EBUSY);
    first.stop();
    // The camera that was refused can start once the first has stopped, without being opened
    // again.
    EXPECT_EQ(second.start([](auto, auto, auto) {}), 0);
}

TEST(CameraControls, MapPropertiesToDeviceControlsWithAutomaticSwitches)
{
    auto io = twoFormatDevice();
    V4l2Camera camera(io);
    ASSERT_EQ(camera.open("/dev/video0"), 0);
    CameraControls controls(camera);
    long mn, mx, step, def, caps, value, flags;
    ASSERT_EQ(controls.getRange(ControlSet::VideoProcAmp, 0, mn, mx, step, def, caps), 0);
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(mx, 255);
    EXPECT_EQ(def, 128);
    EXPECT_EQ(caps, kControlFlagManual);
    ASSERT_EQ(controls.set(ControlSet::VideoProcAmp, 0, 200, kControlFlagManual), 0);
    // Read from the fake device itself, to show that the value got past the mapping.
    EXPECT_EQ(io->controlValue("/dev/video0", V4L2_CID_BRIGHTNESS), 200);

    // Exposure: the device regulates it until told manual.
    ASSERT_EQ(controls.get(ControlSet::CameraControl, 4, value, flags), 0);
    EXPECT_EQ(flags, kControlFlagAuto);
    ASSERT_EQ(controls.set(ControlSet::CameraControl, 4, 500, kControlFlagManual), 0);
    ASSERT_EQ(controls.get(ControlSet::CameraControl, 4, value, flags), 0);
    EXPECT_EQ(value, 500);
    EXPECT_EQ(flags, kControlFlagManual);
    // Setting a manual value has to switch the device's separate automatic exposure control as
    // well, or the device would go on regulating.
    EXPECT_EQ(io->controlValue("/dev/video0", V4L2_CID_EXPOSURE_AUTO), V4L2_EXPOSURE_MANUAL);

    // The result is -1 both for a property that has no counterpart and for a control that this
    // device lacks.
    EXPECT_EQ(controls.getRange(ControlSet::CameraControl, 2, mn, mx, step, def, caps), -1); // roll
    EXPECT_EQ(controls.getRange(ControlSet::VideoProcAmp, 6, mn, mx, step, def, caps), -1); // colour enable
    EXPECT_EQ(controls.getRange(ControlSet::CameraControl, 5, mn, mx, step, def, caps), -1); // no iris here
    // The range read above ends at 255, so 300 is refused, not cut down to the maximum.
    EXPECT_EQ(controls.set(ControlSet::VideoProcAmp, 0, 300, kControlFlagManual), -1); // the device refuses
}

TEST(FakeV4l2Io, DescriptionNamesDevicesFormatsAndBusyState)
{
    // Devices are separated by semicolons and numbered from /dev/video0 in the order given. After
    // the name and the equals sign come formats as code, size and rate, or words such as busy,
    // which apply to that device alone.
    auto io = FakeV4l2Io::fromDescription("Front=YUYV 640x480@30,MJPG 1280x720@15;Back=YUYV 320x240@30,busy");
    ASSERT_TRUE(io);
    EXPECT_EQ(io->deviceNodes().size(), 2u);
    V4l2Camera back(io);
    ASSERT_EQ(back.open("/dev/video1"), 0);
    EXPECT_EQ(back.card(), "Back");
    EXPECT_EQ(back.start([](auto, auto, auto) {}), EBUSY);
    V4l2Camera front(io);
    ASSERT_EQ(front.open("/dev/video0"), 0);
    EXPECT_EQ(front.capabilities().size(), 2u);
    // Text that describes no device gives a null pointer, not an empty list.
    EXPECT_FALSE(FakeV4l2Io::fromDescription("nothing useful"));
}

TEST(V4l2Camera, UnpluggedDeviceEndsStreamingAndLeavesTheList)
{
    auto io = twoFormatDevice();
    V4l2Camera camera(io);
    ASSERT_EQ(camera.open("/dev/video0"), 0);
    Received got;
    ASSERT_EQ(camera.start([&](auto, auto, std::int64_t t) {
        std::lock_guard<std::mutex> lock(got.mutex);
        got.times.push_back(t);
        got.cv.notify_all();
    }),
        0);
    ASSERT_TRUE(got.waitFor(1));
    io->unplug("/dev/video0");
    // The stream notices the loss on its own time, so the test polls for about a second: 100
    // tries, 10 ms apart.
    for (int i = 0; i < 100 && camera.isStreaming(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(camera.isStreaming());
    EXPECT_TRUE(io->deviceNodes().empty());
    // Stopping must still work after the stream has ended by itself.
    camera.stop();
}

// "vanish N M": the camera is unplugged after N pictures (the stream ends,
// the device leaves the list and cannot be opened) and is back M seconds
// later, once, under the same path, where a new opener streams again.
TEST(FakeV4l2Io, ADeviceThatVanishesComesBackAfterItsTimeAway)
{
    auto io = FakeV4l2Io::fromDescription("Brief=YUYV 64x48@100,vanish 5 1;Stays=YUYV 64x48@100");
    ASSERT_TRUE(io);
    V4l2Camera camera(io);
    ASSERT_EQ(camera.open("/dev/video0"), 0);
    Received got;
    // Used for both streams, before and after the time away.
    auto collect = [&](auto, auto, std::int64_t t) {
        std::lock_guard<std::mutex> lock(got.mutex);
        got.times.push_back(t);
        got.cv.notify_all();
    };
    ASSERT_EQ(camera.start(collect), 0);
    ASSERT_TRUE(got.waitFor(5));
    for (int i = 0; i < 500 && camera.isStreaming(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(camera.isStreaming());
    // Exactly the five pictures named in the description, none after the unplugging.
    EXPECT_EQ(io->framesDelivered("/dev/video0"), 5u);
    // The device that stays keeps its path and is not renumbered.
    EXPECT_EQ(io->deviceNodes(), std::vector<std::string> {"/dev/video1"});
    EXPECT_EQ(V4l2Camera(io).open("/dev/video0"), ENOENT);
    // The camera still has the vanished device open; it is closed so that the same object can open
    // the path anew.
    camera.close();

    bool back = false;
    // Waits up to about five seconds for an absence of one second, which leaves room for a slow
    // machine.
    for (int i = 0; i < 500 && !back; ++i) {
        back = io->deviceNodes().size() == 2;
        if (!back)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(back);
    ASSERT_EQ(camera.open("/dev/video0"), 0);
    // Without this the five old stamps would count towards the ten awaited below. The first stream
    // has ended, so no callback is using the list.
    got.times.clear();
    ASSERT_EQ(camera.start(collect), 0);
    // Ten pictures go past the five after which the device vanished the first time.
    ASSERT_TRUE(got.waitFor(10)) << "it vanishes only once";
    EXPECT_TRUE(camera.isStreaming());
    camera.stop();
}
