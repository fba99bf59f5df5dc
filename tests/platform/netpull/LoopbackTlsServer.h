#pragma once

#include <string>
#include <thread>

// A TLS server on 127.0.0.1 whose certificate is self-signed for 127.0.0.1,
// so a client that verifies its peer must refuse it. It completes handshakes
// and answers every request with "200 OK" and the text "trusted".
class LoopbackTlsServer {
public:
    // Writes its key and certificate into `folder` with the openssl tool.
    explicit LoopbackTlsServer(const std::string& folder);
    ~LoopbackTlsServer();
    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    bool ready() const { return context_ != nullptr && listenFd_ >= 0; }
    std::string url(const std::string& path) const;

private:
    void acceptLoop();

    void* context_ = nullptr;
    int listenFd_ = -1;
    int port_ = 0;
    std::thread acceptor_;
};
