#pragma once

#include <cstdint>
#include <string>

// The request of a second start to the running instance to show its
// windows (window message 2025, wParam 0, lParam 0). It travels as one
// datagram over a local socket in the runtime folder named after the
// instance's mutex; only the user's own processes can reach that folder.
// A start that asks from a socket of its own hears back once the instance
// has taken the request (the same message with wParam kShown): a request
// that an ending instance drops unread is never taken for a shown window.
class ShowRequest {
public:
    static constexpr std::uint32_t kMessage = 2025;
    // wParam of the instance's answer: it took the request and shows itself.
    static constexpr std::uint32_t kShown = 1;
    // The environment variable in which a start that waited for an ending
    // instance hands the program how long it waited (in milliseconds), for
    // the program's log.
    static constexpr const char* kWaitedVariable = "VANTIRO_WAITED_FOR_END_MS";

    struct Record {
        std::uint32_t message;
        std::uint32_t wParam;
        std::int32_t lParam;
    };

    static std::string socketPath(const std::string& mutexName);
    // Posts the request without waiting for an answer. False when no
    // instance listens (none runs yet, or it has no window to show).
    static bool post(const std::string& mutexName);

    // A socket to ask from, with an address the instance can answer to.
    explicit ShowRequest(const std::string& mutexName);
    ~ShowRequest();
    ShowRequest(const ShowRequest&) = delete;
    ShowRequest& operator=(const ShowRequest&) = delete;

    // Sends the request. False when no instance listens: none runs, it is
    // still starting, or it is ending.
    bool ask();
    // Waits up to `timeoutMs` for an answer to the requests asked so far;
    // true once the instance said that it shows itself.
    bool waitForAnswer(int timeoutMs);

private:
    std::string path_;
    int fd_ = -1;
};
