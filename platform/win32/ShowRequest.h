#pragma once

#include <cstdint>
#include <string>

// The request of a second start to the running instance to show its
// windows (window message 2025, wParam 0, lParam 0). It travels as one
// datagram over a local socket in the runtime folder named after the
// instance's mutex; only the user's own processes can reach that folder.
class ShowRequest {
public:
    static constexpr std::uint32_t kMessage = 2025;

    struct Record {
        std::uint32_t message;
        std::uint32_t wParam;
        std::int32_t lParam;
    };

    static std::string socketPath(const std::string& mutexName);
    // Posts the request without waiting for an answer. False when no
    // instance listens (none runs yet, or it has no window to show).
    static bool post(const std::string& mutexName);
};
