#pragma once

#include <string>
#include <vector>

// nginx on a free loopback port, serving a private folder over HTTPS with a
// certificate from a test authority made for this server alone. Paths under
// /norange/ answer every request whole, as a server that ignores Range.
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

    std::string dir_, www_, ca_, error_;
    int port_ = 0;
    int pid_ = -1;
    bool ready_ = false;
};
