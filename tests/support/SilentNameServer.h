#pragma once

#include <chrono>
#include <functional>
#include <string>

// A name server that takes every query and answers none, as a dead or
// unreachable DNS server does: the system's resolver then waits its whole
// time-out (here half a minute) before it gives up. It runs in network and
// mount namespaces of the test's own (its loopback up, /etc/resolv.conf
// naming it there), which needs root; the machine's own network and files
// are left alone.
class SilentNameServer {
public:
    // Runs `body` on a thread of its own whose names are looked up at such a
    // server; threads it starts look names up there too. False, with `why`
    // set, when the namespaces cannot be made here (the body does not run).
    static bool run(const std::function<void(SilentNameServer&)>& body, std::string* why);

    // Waits until a query came (it stays unanswered); false after the bound.
    bool waitForQuery(std::chrono::milliseconds bound) const;

private:
    explicit SilentNameServer(int socket)
        : socket_(socket)
    {
    }
    int socket_;
};
