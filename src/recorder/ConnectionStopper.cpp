#include "src/recorder/ConnectionStopper.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

ConnectionStopper::ConnectionStopper()
    : wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

ConnectionStopper::~ConnectionStopper()
{
    release();
    if (wake_ >= 0)
        ::close(wake_);
}

bool ConnectionStopper::watch(int socket)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (stopped_)
        return false;
    if (own_ >= 0)
        ::close(own_);
    own_ = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    return own_ >= 0;
}

void ConnectionStopper::release()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (own_ >= 0)
        ::close(own_);
    own_ = -1;
}

void ConnectionStopper::closeGracefully(int boundMs)
{
    using Clock = std::chrono::steady_clock;
    // True while written bytes wait for the server's acknowledgement;
    // `shut` tells whether the server's window is closed meanwhile: it
    // takes nothing, and nothing more will go while it stays so.
    const auto waiting = [this](bool& shut) {
        std::lock_guard<std::mutex> guard(lock_);
        int queued = 0;
        if (own_ < 0 || stopped_ || ioctl(own_, SIOCOUTQ, &queued) != 0 || queued <= 0)
            return false;
        tcp_info info {};
        socklen_t length = sizeof info;
        shut = getsockopt(own_, IPPROTO_TCP, TCP_INFO, &info, &length) == 0
            && length >= offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd && info.tcpi_snd_wnd == 0;
        return true;
    };
    const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
    // A window closed this long is a server that reads nothing, not one
    // that is a moment behind.
    constexpr auto kShutFor = std::chrono::milliseconds(100);
    Clock::time_point shutSince {};
    for (bool shut = false; waiting(shut) && Clock::now() < end;) {
        const Clock::time_point now = Clock::now();
        if (!shut)
            shutSince = {};
        else if (shutSince == Clock::time_point {})
            shutSince = now;
        else if (now - shutSince >= kShutFor)
            break;
        // A stop from another thread wakes this wait at once.
        pollfd wake {wake_, POLLIN, 0};
        if (::poll(&wake, 1, 10) > 0)
            break;
        shut = false;
    }
    std::lock_guard<std::mutex> guard(lock_);
    int queued = 0;
    if (own_ >= 0 && !stopped_ && ioctl(own_, SIOCOUTQ, &queued) == 0 && queued > 0)
        stopLocked(true);
    if (own_ >= 0)
        ::close(own_);
    own_ = -1;
}

void ConnectionStopper::connected()
{
    std::lock_guard<std::mutex> guard(lock_);
    connecting_ = false;
}

void ConnectionStopper::stopConnecting()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (connecting_)
        stopLocked(false);
}

void ConnectionStopper::stop()
{
    std::lock_guard<std::mutex> guard(lock_);
    stopLocked(true);
}

bool ConnectionStopper::stopped() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return stopped_;
}

std::uint64_t ConnectionStopper::bytesAcknowledged() const
{
    std::lock_guard<std::mutex> guard(lock_);
    tcp_info info {};
    socklen_t length = sizeof info;
    if (own_ < 0 || getsockopt(own_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return 0;
    return info.tcpi_bytes_acked;
}

void ConnectionStopper::stopLocked(bool reset)
{
    stopped_ = true;
    if (reset && own_ >= 0) {
        // Closed with no lingering: a reset, once the last descriptor goes.
        const linger now {1, 0};
        setsockopt(own_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    // Reads and writes blocked on the socket return at once, and so does a
    // connect still waiting for the server's answer.
    if (own_ >= 0)
        ::shutdown(own_, SHUT_RDWR);
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }
}
