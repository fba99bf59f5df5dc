#pragma once

#include "tests/support/HeldPort.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A front on a loopback port of its own that carries every connection on
// to a backend (an RTMP test server), as the path to a push server does:
// optionally terminating TLS with a given certificate and protocol version
// (an rtmps:// server), and able to stop reading what the client sends (a
// server, or a network, that stalls) or to read it only slowly. Each
// connection runs on a thread of its own; all of them end when the front
// goes.
class RtmpFront {
public:
    struct Options {
        int backendPort = 0;
        // TLS: PEM files of the certificate (with its chain) and key; empty
        // for plain RTMP.
        std::string certificate;
        std::string key;
        // "TLSv1.2" or "TLSv1.3": the one version spoken; empty for both.
        std::string version;
        // A small receive buffer, so that a client whose bytes are no longer
        // read finds the path full at once; the front then asks after a
        // client that goes quiet (keep-alive probes, a second apart).
        bool smallReceiveBuffer = false;
        // Reads at most this many of the client's bytes a second (a slow
        // server or path); 0 for as fast as they come.
        int readBytesPerSecond = 0;
        // Keeps every byte read from each client (receivedBytes).
        bool keepReceived = false;
    };
    explicit RtmpFront(const Options& options);
    ~RtmpFront();
    RtmpFront(const RtmpFront&) = delete;
    RtmpFront& operator=(const RtmpFront&) = delete;

    bool listening() const { return listener_ >= 0; }
    int port() const { return port_.port(); }
    // "rtmp://host:port/live/stream", or rtmps:// for a TLS front.
    std::string url(const std::string& stream, const std::string& host = "127.0.0.1") const;

    // From now on nothing more the clients send is read (their connections
    // stay open): the server stalls. setReading(true) reads on.
    void stopReading() { setReading(false); }
    void setReading(bool reading);
    int connections() const;
    // Bytes the client sent on that connection (0 is the first) that were
    // read so far.
    std::size_t received(int connection) const;
    // Those bytes themselves, when the front keeps them.
    std::string receivedBytes(int connection) const;
    // Waits until the client ended that connection (a close or a reset),
    // also while nothing is read; false after the bound.
    bool waitForClose(int connection, std::chrono::milliseconds bound) const;
    // Waits until that connection's client has sent `bytes` that were read.
    bool waitForBytes(int connection, std::size_t bytes, std::chrono::milliseconds bound) const;

    // Keep-alive probes a second apart on a server's socket that reads
    // nothing. A small receive buffer can make the kernel drop a segment
    // it let in, and a client's reset that follows such a drop may lie past
    // the window and be ignored; a client whose socket is gone answers a
    // probe with a reset that lies exactly where it must, and a client that
    // is still there answers it as usual.
    static void askAfterQuietClient(int socket);

private:
    struct Connection;
    void acceptLoop();
    void serve(Connection& connection);

    Options options_;
    HeldPort port_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    void* context_ = nullptr; // SSL_CTX
    std::thread acceptor_;
    mutable std::mutex lock_;
    mutable std::condition_variable changed_;
    bool stopping_ = false;
    bool reading_ = true;
    std::vector<std::unique_ptr<Connection>> connections_;
};
