/*
 * Joins two network namespaces by a thread that moves IP packets between their TUN devices after a
 * fixed delay. The constructor makes the far side, then the near one, returns its thread to the
 * namespace it came from and starts carry(). The destructor wakes that thread through an eventfd,
 * joins it and only then closes the descriptors it polls. Any failed step leaves ready_ false.
 */
#include "tests/support/FarPath.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int ownNamespace()
{
    // Namespaces belong to threads: /proc/self would give the main thread's, not the caller's.
    return open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
}

bool setInet(int s, unsigned long request, const char* device, const char* address)
{
    // ifr_addr and ifr_netmask share one union, so this serves both SIOCSIFADDR and
    // SIOCSIFNETMASK. The zeroed struct and the IFNAMSIZ - 1 limit keep the name terminated.
    ifreq r {};
    std::strncpy(r.ifr_name, device, IFNAMSIZ - 1);
    auto* in = reinterpret_cast<sockaddr_in*>(&r.ifr_addr);
    in->sin_family = AF_INET;
    return inet_pton(AF_INET, address, &in->sin_addr) == 1 && ioctl(s, request, &r) == 0;
}

bool bringUp(int s, const char* device)
{
    ifreq r {};
    std::strncpy(r.ifr_name, device, IFNAMSIZ - 1);
    // The present flags are read first, so that setting the two bits leaves the others as they
    // were.
    if (ioctl(s, SIOCGIFFLAGS, &r) != 0)
        return false;
    r.ifr_flags |= IFF_UP | IFF_RUNNING;
    return ioctl(s, SIOCSIFFLAGS, &r) == 0;
}

// A packet on its way, and when it comes out at the other end.
struct Held {
    Clock::time_point due;
    std::vector<char> bytes;
};

} // namespace

FarPath::Inside::Inside(int side)
    : home_(ownNamespace())
{
    // A negative side, from a path that was not made, leaves the thread where it is.
    if (side >= 0)
        setns(side, CLONE_NEWNET);
}

FarPath::Inside::~Inside()
{
    if (home_ >= 0) {
        setns(home_, CLONE_NEWNET);
        close(home_);
    }
}

FarPath::FarPath(std::chrono::milliseconds oneWay)
    : oneWay_(oneWay)
{
    if (geteuid() != 0) {
        why_ = "needs root for network namespaces and TUN devices of its own";
        return;
    }
    home_ = ownNamespace();
    if (home_ < 0) {
        why_ = std::string("cannot open this thread's network namespace: ") + std::strerror(errno);
        return;
    }
    const bool made = makeSide("farline", kFarAddress, &far_, &farTun_)
        && makeSide("nearline", kNearAddress, &near_, &nearTun_);
    // Needed after a failure too, as makeSide() leaves the calling thread in the namespace it has
    // just made. It also comes before the line's thread starts, because a new thread inherits its
    // creator's namespace.
    setns(home_, CLONE_NEWNET);
    stop_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!made || stop_ < 0)
        return;
    line_ = std::thread([this] { carry(); });
    ready_ = true;
}

FarPath::~FarPath()
{
    if (stop_ >= 0) {
        // An eventfd takes writes of a whole 8-byte counter; any value above 0 makes it readable
        // and ends carry().
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(stop_, &one, sizeof one);
    }
    if (line_.joinable())
        line_.join();
    for (int fd : {home_, near_, far_, nearTun_, farTun_, stop_})
        if (fd >= 0)
            close(fd);
}

bool FarPath::makeSide(const char* device, const char* address, int* side, int* tun)
{
    // Reads errno, so it has to run before another call can change it.
    const auto fail = [&](const char* what) {
        why_ = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    if (unshare(CLONE_NEWNET) != 0)
        return fail("unshare(CLONE_NEWNET)");
    *side = ownNamespace();
    if (*side < 0)
        return fail("opening the new network namespace");
    // The device belongs to the namespace it is opened in.
    *tun = open("/dev/net/tun", O_RDWR | O_CLOEXEC | O_NONBLOCK);
    if (*tun < 0)
        return fail("opening /dev/net/tun");
    ifreq r {};
    // IFF_NO_PI leaves out the 4-byte prefix, so what is read from one device is a bare IP packet
    // that can be written to the other unchanged.
    r.ifr_flags = IFF_TUN | IFF_NO_PI;
    std::strncpy(r.ifr_name, device, IFNAMSIZ - 1);
    if (ioctl(*tun, TUNSETIFF, &r) != 0)
        return fail("making a TUN device");
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const bool set = s >= 0 && bringUp(s, "lo") && setInet(s, SIOCSIFADDR, device, address)
        && setInet(s, SIOCSIFNETMASK, device, "255.255.255.0") && bringUp(s, device);
    // close() may overwrite errno, which fail() still has to report.
    const int error = errno;
    if (s >= 0)
        close(s);
    errno = error;
    return set || fail("setting the TUN device's address up");
}

// Each packet read from one device is written to the other once it has been
// on the line for the one-way time, in the order it came.
void FarPath::carry()
{
    std::deque<Held> towardFar;
    std::deque<Held> towardNear;
    // Room for the largest IPv4 packet, 65535 bytes, so a read never cuts one short.
    std::vector<char> buffer(65536);
    for (;;) {
        const Clock::time_point now = Clock::now();
        for (auto [queue, out] : {std::pair {&towardFar, farTun_}, std::pair {&towardNear, nearTun_}}) {
            // The delay is the same for each packet, so the front of a queue is always the next
            // one due.
            while (!queue->empty() && queue->front().due <= now) {
                [[maybe_unused]] const ssize_t written
                    = write(out, queue->front().bytes.data(), queue->front().bytes.size());
                queue->pop_front();
            }
        }
        int timeout = -1;
        for (const auto* queue : {&towardFar, &towardNear}) {
            if (queue->empty())
                continue;
            // Rounded up: with 2.3 ms left poll waits 3 ms, where 2 would wake it early and then
            // spin on a timeout of 0. What is still queued is due after `now`, so the wait is at
            // least 1 ms; with both queues empty the timeout stays -1 and poll waits for a
            // descriptor.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(queue->front().due - now).count();
            timeout = timeout < 0 ? int(wait) : std::min(timeout, int(wait));
        }
        pollfd watched[3] = {{nearTun_, POLLIN, 0}, {farTun_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (poll(watched, 3, timeout) < 0 && errno != EINTR)
            return;
        if (watched[2].revents != 0)
            return;
        for (auto [in, queue] : {std::pair {0, &towardFar}, std::pair {1, &towardNear}}) {
            if (!(watched[in].revents & POLLIN))
                continue;
            // The devices are non-blocking, so this drains what has arrived until read() fails
            // with nothing left.
            for (;;) {
                const ssize_t n = read(watched[in].fd, buffer.data(), buffer.size());
                if (n <= 0)
                    break;
                // Takes the time afresh, since `now` dates from before the poll and would shorten
                // the delay by the time spent waiting.
                queue->push_back({Clock::now() + oneWay_, std::vector<char>(buffer.begin(), buffer.begin() + n)});
            }
        }
    }
}
