#pragma once

#include "platform/v4l2/V4l2Io.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace ov::v4l2 {

// One capture format of a fake device: pixel format (FourCC), size, rate.
struct FakeFormat {
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    int fps = 30;
};

// One integer (or boolean / menu) control of a fake device.
struct FakeControl {
    std::uint32_t id = 0;
    std::string name;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 1;
    std::int32_t defaultValue = 0;
    std::int32_t value = 0;
    std::uint32_t type = 1; // V4L2_CTRL_TYPE_INTEGER
};

struct FakeDeviceProfile {
    std::string card;
    std::string busInfo;
    std::vector<FakeFormat> formats;
    std::vector<FakeControl> controls;
    // Held by another program: setting the format and streaming fail with EBUSY.
    bool busy = false;
    // Once it has delivered this many pictures (0: never) the device goes
    // away as an unplugged camera does, and comes back awaySeconds later
    // under the same path; this happens once.
    int vanishAfter = 0;
    int awaySeconds = 0;
    // When set, the device is unplugged while a file of this path exists and
    // plugged in again once it is gone: a test pulls the cable and puts it
    // back when it is ready to see each, however slow the machine is.
    std::string unpluggedWhile;
    // Fills one frame's payload in the device's pixel format; empty means the
    // built-in picture (upper half red, lower half blue).
    std::function<void(const FakeFormat& format, std::uint64_t index, std::vector<std::uint8_t>& payload)> frames;
};

// The colours of the built-in picture, as red, green, blue.
inline constexpr std::uint8_t kFakeUpperColour[3] = {220, 40, 40};
inline constexpr std::uint8_t kFakeLowerColour[3] = {40, 40, 220};

// Capture devices that exist only in this process: they list their formats
// and controls, keep control values, and stream frames in real time with
// timestamps exactly one frame interval apart. One opener at a time may
// stream a device, as with real devices.
class FakeV4l2Io final : public V4l2Io {
public:
    explicit FakeV4l2Io(std::vector<FakeDeviceProfile> devices);
    ~FakeV4l2Io() override;

    // "Name=YUYV 640x480@30,MJPG 1280x720@30[,busy][,vanish N M]
    // [,unplugged while PATH];Other=..." (the form of VANTIRO_V4L2_FAKE;
    // "vanish N M": gone after N pictures, back M seconds later; "unplugged
    // while PATH": gone while that file exists); devices get the usual webcam controls. Null
    // when the text describes no device.
    static std::shared_ptr<FakeV4l2Io> fromDescription(const std::string& text);
    // Brightness, contrast, hue, saturation, sharpness, gamma, white balance,
    // backlight compensation, gain, pan, tilt, zoom, exposure, focus.
    static std::vector<FakeControl> webcamControls();
    // The built-in picture in a pixel format (YUYV or MJPG).
    static std::vector<std::uint8_t> patternFrame(std::uint32_t fourcc, int width, int height);

    // Observations for tests.
    std::uint64_t framesDelivered(const std::string& path) const;
    std::int32_t controlValue(const std::string& path, std::uint32_t id) const;
    void setBusy(const std::string& path, bool busy);
    // The device goes away for good: it leaves the list, cannot be opened,
    // and its openers fail as on an unplugged camera.
    void unplug(const std::string& path);

    std::vector<std::string> deviceNodes() override;
    int open(const std::string& path) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void* arg) override;
    void* mmap(std::size_t length, int fd, off_t offset) override;
    int munmap(void* address, std::size_t length) override;
    int waitFrame(int fd, int timeoutMs) override;

private:
    struct Device;
    struct Handle;
    int ioctlLocked(Handle& handle, Device& device, unsigned long request, void* arg);
    Device* deviceOf(const std::string& path) const;
    // Unplugs a device until `back`; its openers stay dead after it returns.
    void goAway(Device& device, std::chrono::steady_clock::time_point back);
    // Unplugs a device whose cable file has appeared.
    void pullIfAsked(Device& device);
    // A device whose time away is over is plugged in again.
    void comeBackIfDue(Device& device);

    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Device>> devices_;
    std::map<int, std::unique_ptr<Handle>> handles_;
    int nextFd_ = 1000;
};

} // namespace ov::v4l2
