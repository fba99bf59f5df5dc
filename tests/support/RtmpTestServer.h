#pragma once

#include "tests/support/ChildProcess.h"

#include <string>

// nginx with its RTMP module on a free port of 127.0.0.1, recording every
// stream it receives into `folder`/rec. Stopped when the object goes away.
class RtmpTestServer {
public:
    explicit RtmpTestServer(const std::string& folder);

    bool ready() const;
    std::string url(const std::string& stream) const;
    std::string recording(const std::string& stream) const { return folder_ + "/rec/" + stream + ".flv"; }
    // Whether the server still holds the stream's copy open: it closes it
    // once it has written what the stream brought.
    bool writing(const std::string& stream) const;
    // Kills the server at once, as a crash or a lost machine ends it.
    void kill();

    // A loopback port nothing listens on.
    static int freePort();
    static bool portAccepts(int port);

private:
    std::string folder_;
    int port_ = 0;
    bool started_ = false;
    ChildProcess nginx_;
};
