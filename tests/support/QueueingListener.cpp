#include "tests/support/QueueingListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

QueueingListener::QueueingListener(const char* address, int port)
{
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_port = htons(std::uint16_t(port));
    socklen_t length = sizeof at;
    // A port of the test's choosing may still hold a connection of an
    // earlier run in its last state: that does not keep it from listening.
    const int on = 1;
    if (socket_ >= 0 && port != 0)
        setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (socket_ < 0 || inet_pton(AF_INET, address, &at.sin_addr) != 1
        || bind(socket_, reinterpret_cast<sockaddr*>(&at), length) != 0 || listen(socket_, 8) != 0
        || getsockname(socket_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
        return;
    port_ = ntohs(at.sin_port);
}

QueueingListener::~QueueingListener()
{
    if (socket_ >= 0)
        ::close(socket_);
}

bool QueueingListener::reached() const
{
    // A connection waiting to be accepted makes the listener readable.
    pollfd watched {socket_, POLLIN, 0};
    return socket_ >= 0 && poll(&watched, 1, 0) > 0;
}
