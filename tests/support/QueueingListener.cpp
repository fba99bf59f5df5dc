#include "tests/support/QueueingListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QueueingListener::QueueingListener(const char* address)
{
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    socklen_t length = sizeof at;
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
