#pragma once

#include "tests/support/HeldPort.h"

#include <string>
#include <thread>
#include <vector>

// nginx on a loopback port of its own, serving a private folder over HTTPS with a
// certificate from a test authority made for this server alone. Paths under
// /norange/ answer every request whole, as a server that ignores Range.
// Paths under /stall/ are the same files from a server that stalls: under
// /stall/kutaupdate/ it never answers, a package (".tar.gz") stops after its
// first half, and anything else comes whole.
class TestHttpsServer
{
public:
    TestHttpsServer();
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    bool started() const { return pid_ > 0 && ready_; }
    const std::string& error() const { return error_; }
    std::string url(const std::string& path) const;
    const std::string& root() const { return www_; }      // served files
    const std::string& caFile() const { return ca_; }
    const std::string& folder() const { return dir_; }

private:
    bool run(const std::vector<std::string>& args);
    void stall();
    void answerSlowly(int connection);

    std::string dir_, www_, ca_, error_;
    HeldPort port_;
    int pid_ = -1;
    bool ready_ = false;
    int stallListener_ = -1;
    int stallPort_ = 0;
    int stopPipe_[2] = {-1, -1};
    std::thread stallAcceptor_;
    std::vector<std::thread> stallers_; // only the acceptor adds to it
};
