#pragma once

#include "tests/support/ChildProcess.h"
#include "tests/support/HeldPort.h"

#include <string>

// nginx with its RTMP module on a port of 127.0.0.1 that is this server's
// alone, recording every stream it receives into `folder`/rec. Stopped when
// the object goes away. Tests run side by side, each with servers of its
// own: the port stays held for as long as the object lives, so no other
// test's server ever listens there, even after this one was killed.
// `address` is where it listens, 127.0.0.1 unless another address of the
// caller's network namespace (FarPath) is given.
class RtmpTestServer {
public:
    explicit RtmpTestServer(const std::string& folder, const std::string& address = "127.0.0.1");
    ~RtmpTestServer();
    RtmpTestServer(const RtmpTestServer&) = delete;
    RtmpTestServer& operator=(const RtmpTestServer&) = delete;

    // This server, and no other process, listens on its port (judged in the
    // calling thread's network namespace).
    bool ready() const;
    std::string url(const std::string& stream) const;
    int port() const { return port_.port(); }
    std::string recording(const std::string& stream) const { return folder_ + "/rec/" + stream + ".flv"; }
    // Whether the server still holds the stream's copy open: it closes it
    // once it has written what the stream brought.
    bool writing(const std::string& stream) const;
    // Kills the server at once, as a crash or a lost machine ends it.
    void kill();

private:
    std::string folder_;
    std::string address_;
    HeldPort port_;
    bool started_ = false;
    ChildProcess nginx_;
};
