#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace ov::v4l2 {

// The few system calls a capture device needs, behind one interface so that
// the same capture code runs on real devices (libv4l2) and on a fake device
// that replays formats, controls and frames. Results follow the system calls:
// -1 with errno set on failure.
class V4l2Io {
public:
    virtual ~V4l2Io() = default;

    // Candidate device nodes ("/dev/video0", ...), in name order.
    virtual std::vector<std::string> deviceNodes() = 0;
    virtual int open(const std::string& path) = 0;
    virtual int close(int fd) = 0;
    virtual int ioctl(int fd, unsigned long request, void* arg) = 0;
    virtual void* mmap(std::size_t length, int fd, off_t offset) = 0;
    virtual int munmap(void* address, std::size_t length) = 0;
    // Waits until a frame can be dequeued: 1 ready, 0 timed out, -1 failure.
    virtual int waitFrame(int fd, int timeoutMs) = 0;
};

// The process's device access: the fake when VANTIRO_V4L2_FAKE describes one
// (see FakeV4l2Io::fromDescription), otherwise the real devices. Made again,
// with devices of its own, when that setting has changed since.
std::shared_ptr<V4l2Io> systemV4l2Io();
// Replaces the process's device access (tests); null restores the default.
void setSystemV4l2Io(std::shared_ptr<V4l2Io> io);

} // namespace ov::v4l2
