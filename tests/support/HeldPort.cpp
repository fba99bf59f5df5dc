/*
 * Reserves a loopback port by binding a socket that never listens, and tests for a server there by
 * connecting to it. The constructor's socket keeps the port until the destructor closes it.
 */
#include "tests/support/HeldPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    return address;
}

} // namespace

HeldPort::HeldPort()
    : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    const int on = 1;
    // Port 0 lets the system choose; getsockname then writes the chosen one into `address`. If a
    // step fails, port_ stays 0.
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (socket_ >= 0 && ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0
        && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
}

HeldPort::~HeldPort()
{
    if (socket_ >= 0)
        ::close(socket_);
}

bool HeldPort::accepts() const
{
    if (port_ == 0)
        return false;
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port_);
    // The probe is a real connection, closed at once, so a listening server may see a client that
    // sends nothing.
    const bool taken = probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0)
        ::close(probe);
    return taken;
}
