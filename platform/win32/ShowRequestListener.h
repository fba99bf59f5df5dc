#pragma once

#include <string>

// The running instance's end of the show request: binds the socket named
// after the instance's mutex. Create it only in the process that owns that
// mutex. fd() becomes readable when requests wait (for a socket notifier
// of the event loop); takeRequests() then collects them.
class ShowRequestListener {
public:
    explicit ShowRequestListener(const std::string& mutexName);
    ~ShowRequestListener();
    ShowRequestListener(const ShowRequestListener&) = delete;
    ShowRequestListener& operator=(const ShowRequestListener&) = delete;

    bool listening() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Reads every waiting datagram without blocking and returns how many
    // of them were show requests; each sender that can be answered hears
    // that its request was taken. Requests still waiting when the listener
    // goes are dropped unanswered.
    int takeRequests();
    // Waits up to `timeoutMs` for the first request, then takes all waiting.
    int waitForRequests(int timeoutMs);

private:
    int fd_ = -1;
    std::string path_;
};
