/*
 * Thin layer over libv4l2 and poll that reports failure as -1 or a null pointer, with the reason
 * left in errno. A descriptor from open is non-blocking, so callers wait in waitFrame before they
 * dequeue through ioctl, and hand the descriptor back to close.
 */
#include "platform/v4l2/LibV4l2Io.h"

#include <libv4l2.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sys/mman.h>

namespace ov::v4l2 {

std::vector<std::string> LibV4l2Io::deviceNodes()
{
    std::vector<std::string> nodes;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("video", 0) == 0)
            nodes.push_back(entry.path().string());
    }
    // video2 before video10
    std::sort(nodes.begin(), nodes.end(),
        [](const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    return nodes;
}

int LibV4l2Io::open(const std::string& path)
{
    // Non-blocking, so that dequeuing with no frame ready fails with EAGAIN instead of hanging the
    // caller.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (v4l2_fd_open(fd, V4L2_DISABLE_CONVERSION) < 0) {
        // ::close may overwrite errno, so the reason for the failure is kept across it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

int LibV4l2Io::close(int fd)
{
    return v4l2_close(fd);
}

int LibV4l2Io::ioctl(int fd, unsigned long request, void* arg)
{
    int result;
    do {
        result = v4l2_ioctl(fd, request, arg);
    } while (result < 0 && errno == EINTR);
    return result;
}

void* LibV4l2Io::mmap(std::size_t length, int fd, off_t offset)
{
    void* address = v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    return address == MAP_FAILED ? nullptr : address;
}

int LibV4l2Io::munmap(void* address, std::size_t length)
{
    return v4l2_munmap(address, length);
}

int LibV4l2Io::waitFrame(int fd, int timeoutMs)
{
    pollfd p {fd, POLLIN, 0};
    int result;
    do {
        // A signal restarts the wait with the full timeout. The result is 0 on timeout and
        // positive when a frame can be read.
        result = ::poll(&p, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    // Error bits win even when POLLIN is set too, and are reported as a device that is gone.
    if (result > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) {
        errno = ENODEV;
        return -1;
    }
    return result;
}

} // namespace ov::v4l2
