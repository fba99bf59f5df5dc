#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 with a port of the kernel's choosing.
// Each path answers from a table; a held path sends its headers and part of
// the body, then keeps the connection open until the server goes away.
class LoopbackHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        std::string location;
        bool hold = false;
    };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void route(const std::string& path, Reply reply);
    // A 200 whose body has no length and no end: `chunk` sent again and
    // again until the client hangs up or the server goes away.
    void routeEndless(const std::string& path, std::string chunk = std::string(65536, 'z'));
    // The Content-Type header of a path's replies.
    void setContentType(const std::string& path, const std::string& type);
    std::string url(const std::string& path) const;
    int port() const { return port_; }
    // Bytes sent of endless bodies so far.
    std::uint64_t endlessBytesSent();
    // Every request so far as "METHOD path body".
    std::vector<std::string> received();
    // Waits (generously) until this many connections are being held.
    bool waitHeld(int count);

    // A loopback port that nobody listens on.
    static int closedPort();

private:
    void acceptLoop();
    void serve(int fd);

    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Reply> routes_;
    std::map<std::string, std::string> endless_;
    std::map<std::string, std::string> types_;
    std::vector<std::string> received_;
    int held_ = 0;
    std::uint64_t endlessSent_ = 0;
    bool closing_ = false;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
