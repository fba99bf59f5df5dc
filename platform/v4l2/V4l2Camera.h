#pragma once

#include "platform/v4l2/V4l2Io.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ov::v4l2 {

// One way the device can deliver frames: pixel format, size and the rate it
// lists first for that size (0 when it lists none).
struct V4l2Capability {
    std::uint32_t fourcc = 0;
    int width = 0;
    int height = 0;
    int fps = 0;
};

struct V4l2ControlRange {
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    std::int32_t step = 1;
    std::int32_t defaultValue = 0;
};

// One opened capture device: what it offers, its controls, and memory-mapped
// streaming on a thread of its own ("v4l2-capture") that hands each frame to
// a handler with its time since streaming began (100-ns units).
class V4l2Camera {
public:
    using FrameHandler = std::function<void(const std::uint8_t* data, std::size_t length, std::int64_t time100ns)>;

    explicit V4l2Camera(std::shared_ptr<V4l2Io> io);
    ~V4l2Camera();
    V4l2Camera(const V4l2Camera&) = delete;
    V4l2Camera& operator=(const V4l2Camera&) = delete;

    // 0 or an errno value. A node that cannot capture video gives ENODEV.
    int open(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& card() const { return card_; }
    const std::string& busInfo() const { return busInfo_; }

    // Frame sizes of every pixel format, in the device's order; stepwise
    // ranges are given by their largest size.
    std::vector<V4l2Capability> capabilities();

    bool queryControl(std::uint32_t id, V4l2ControlRange& range);
    bool getControl(std::uint32_t id, std::int32_t& value);
    bool setControl(std::uint32_t id, std::int32_t value);

    // Sets the pixel format and size (and the rate when above 0); the device
    // may adjust the size, which `format()` then reports. 0 or an errno value.
    int setFormat(std::uint32_t fourcc, int width, int height, int fps);
    V4l2Capability format() const { return format_; }

    // 0 or an errno value (EBUSY when another program holds the device).
    int start(FrameHandler handler);
    void stop();
    // False once stopped, and once the device went away while streaming.
    bool isStreaming() const { return thread_.joinable() && !lost_; }

private:
    struct Mapping {
        void* address = nullptr;
        std::size_t length = 0;
    };
    void captureLoop();
    void releaseBuffers();

    std::shared_ptr<V4l2Io> io_;
    int fd_ = -1;
    std::string path_;
    std::string card_;
    std::string busInfo_;
    V4l2Capability format_;
    std::vector<Mapping> buffers_;
    FrameHandler handler_;
    std::atomic<bool> stopRequested_ {false};
    std::atomic<bool> lost_ {false};
    std::thread thread_;
};

} // namespace ov::v4l2
