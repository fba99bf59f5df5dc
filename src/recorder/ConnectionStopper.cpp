#include "src/recorder/ConnectionStopper.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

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

void ConnectionStopper::connected()
{
    std::lock_guard<std::mutex> guard(lock_);
    connecting_ = false;
}

void ConnectionStopper::stopConnecting()
{
    std::lock_guard<std::mutex> guard(lock_);
    if (connecting_)
        stopLocked();
}

void ConnectionStopper::stop()
{
    std::lock_guard<std::mutex> guard(lock_);
    stopLocked();
}

bool ConnectionStopper::stopped() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return stopped_;
}

void ConnectionStopper::stopLocked()
{
    stopped_ = true;
    // Reads and writes blocked on the socket return at once, and so does a
    // connect still waiting for the server's answer.
    if (own_ >= 0)
        ::shutdown(own_, SHUT_RDWR);
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
    }
}
