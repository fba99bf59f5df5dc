#include "tests/platform/netpull/LoopbackHttpServer.h"

#include <cctype>
#include <chrono>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Returns a bound descriptor that the caller owns and that is not listening yet, or -1 with port
// left as it was.
int bindLoopback(int& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return -1;
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

void sendAll(int fd, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // send may take only part of the bytes, so the loop goes on from the offset. MSG_NOSIGNAL
        // turns a client's hang-up into an error return instead of a SIGPIPE that would end the
        // test process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer()
{
    listenFd_ = bindLoopback(port_);
    if (listenFd_ >= 0)
        listen(listenFd_, 64);
    // Started after listen, since the thread uses listenFd_ at once. If binding failed, accept4
    // fails on -1 and the thread ends, so the destructor can still join it.
    acceptor_ = std::thread(&LoopbackHttpServer::acceptLoop, this);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        // Changing the flag under the mutex keeps a held connection from testing it, finding it
        // false and then missing the notification.
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    // Wakes the blocked accept().
    shutdown(listenFd_, SHUT_RDWR);
    // The acceptor is the one that appends to connections_, so it must be gone before the vector
    // is walked. The joins run without mutex_, which the connection threads still need in order to
    // finish.
    acceptor_.join();
    for (auto& connection : connections_)
        connection.join();
    close(listenFd_);
}

void LoopbackHttpServer::route(const std::string& path, Reply reply)
{
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(reply);
}

std::vector<std::string> LoopbackHttpServer::received()
{
    std::lock_guard lock(mutex_);
    return received_;
}

void LoopbackHttpServer::routeEndless(const std::string& path, std::string chunk)
{
    std::lock_guard lock(mutex_);
    endless_[path] = std::move(chunk);
}

void LoopbackHttpServer::setContentType(const std::string& path, const std::string& type)
{
    std::lock_guard lock(mutex_);
    types_[path] = type;
}

std::uint64_t LoopbackHttpServer::endlessBytesSent()
{
    std::lock_guard lock(mutex_);
    return endlessSent_;
}

std::string LoopbackHttpServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

bool LoopbackHttpServer::waitHeld(int count)
{
    std::unique_lock lock(mutex_);
    // Gives false after 30 seconds. held_ never goes down, so the count covers connections held
    // since the start.
    return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return held_ >= count; });
}

int LoopbackHttpServer::closedPort()
{
    int port = 0;
    const int fd = bindLoopback(port);
    close(fd);
    return port;
}

void LoopbackHttpServer::acceptLoop()
{
    for (;;) {
        const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // One lock covers the check and the append, so a connection that slips in during shutdown
        // is closed here and not served.
        std::lock_guard lock(mutex_);
        if (fd < 0 || closing_) {
            if (fd >= 0)
                close(fd);
            return;
        }
        connections_.emplace_back(&LoopbackHttpServer::serve, this, fd);
    }
}

void LoopbackHttpServer::serve(int fd)
{
    // Bounds the final drain below should a client never close its side.
    timeval limit {5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
        // Not HTTP (a TLS hello): hang up at once.
        if (!std::isupper(static_cast<unsigned char>(request[0]))) {
            close(fd);
            return;
        }
    }
    // For "GET /a HTTP/1.1" the first space is at 3, so start is 4, the path is the 2 characters
    // up to the space at 6, and the method is the first 3.
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    const std::size_t headEnd = request.find("\r\n\r\n");
    std::size_t bodySize = 0;
    if (const std::size_t at = request.find("Content-Length: "); at != std::string::npos && at < headEnd)
        bodySize = std::stoul(request.substr(at + 16));
    // The first loop may have read part of the body already. With headEnd at 100 and a length of
    // 10, reading goes on until 114 bytes are there, 4 of them the blank line.
    while (headEnd != std::string::npos && request.size() < headEnd + 4 + bodySize) {
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    {
        // Logged before the reply goes out, so a client that has its answer will find its request
        // in received().
        std::lock_guard lock(mutex_);
        const std::string method = request.substr(0, start - 1);
        received_.push_back(
            method + " " + path + " " + (headEnd == std::string::npos ? "" : request.substr(headEnd + 4)));
    }

    Reply reply {404, "not here", {}, false};
    {
        std::lock_guard lock(mutex_);
        if (auto it = routes_.find(path); it != routes_.end())
            reply = it->second;
    }
    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " Test\r\nConnection: close\r\n";
    if (!reply.location.empty())
        head += "Location: " + reply.location + "\r\n";
    std::string type;
    std::string chunk;
    bool endless = false;
    {
        std::lock_guard lock(mutex_);
        if (auto it = types_.find(path); it != types_.end())
            type = it->second;
        if (auto it = endless_.find(path); it != endless_.end()) {
            endless = true;
            chunk = it->second;
            // An endless path overrides the status and Location of a route with the same name.
            // Without a Content-Length, only the end of the connection ends the body.
            head = "HTTP/1.1 200 Test\r\nConnection: close\r\n";
        }
    }
    if (!type.empty())
        head += "Content-Type: " + type + "\r\n";
    if (endless) {
        sendAll(fd, head + "\r\n");
        for (;;) {
            {
                // The lock is dropped before send, which can block on a slow client and would then
                // stall every other user of the mutex.
                std::lock_guard lock(mutex_);
                if (closing_)
                    break;
            }
            const ssize_t n = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            std::lock_guard lock(mutex_);
            endlessSent_ += static_cast<std::uint64_t>(n);
        }
    } else if (reply.hold) {
        // The length promises more than is sent: after a 10-byte body the client still waits for
        // 999990 bytes.
        sendAll(fd, head + "Content-Length: 1000000\r\n\r\n" + reply.body);
        std::unique_lock lock(mutex_);
        ++held_;
        changed_.notify_all();
        // The notification also fires for each newly held connection, hence the test of closing_.
        changed_.wait(lock, [&] { return closing_; });
    } else {
        sendAll(fd, head + "Content-Length: " + std::to_string(reply.body.size()) + "\r\n\r\n" + reply.body);
    }
    // Closing with unread input can reset the connection and cost the client the end of the reply.
    // So the sending side ends first, then input is drained until the client closes or the receive
    // limit passes.
    shutdown(fd, SHUT_WR);
    while (recv(fd, buffer, sizeof buffer, 0) > 0) { }
    close(fd);
}
