#pragma once

#include "platform/v4l2/V4l2Io.h"

namespace ov::v4l2 {

// Real capture devices through libv4l2, with its format emulation switched
// off: the device's own formats are listed and decoded by FrameConverter.
class LibV4l2Io final : public V4l2Io {
public:
    std::vector<std::string> deviceNodes() override;
    int open(const std::string& path) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void* arg) override;
    void* mmap(std::size_t length, int fd, off_t offset) override;
    int munmap(void* address, std::size_t length) override;
    int waitFrame(int fd, int timeoutMs) override;
};

} // namespace ov::v4l2
