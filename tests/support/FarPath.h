#pragma once

#include <chrono>
#include <string>
#include <thread>

// A far network path of the test's own: two network namespaces, the near
// side (kNearAddress) and the far side (kFarAddress), joined by a line that
// holds every packet for `oneWay` in each direction, so that a connection
// between them has a round trip of twice that and a bandwidth the machine
// easily carries. The line is a thread of this process between two TUN
// devices (a tc qdisc that delays, netem, is not built into every kernel).
// Needs root; the machine's own network is left alone.
class FarPath {
public:
    static constexpr const char* kNearAddress = "10.131.0.1";
    static constexpr const char* kFarAddress = "10.131.0.2";

    explicit FarPath(std::chrono::milliseconds oneWay);
    ~FarPath();
    FarPath(const FarPath&) = delete;
    FarPath& operator=(const FarPath&) = delete;

    bool ready() const { return ready_; }
    // Why the path could not be made.
    const std::string& whyNot() const { return why_; }

    // The calling thread stays on a side while the object lives: what it
    // makes there (sockets, threads, programs) stays there after it left.
    class Inside {
    public:
        ~Inside();
        Inside(const Inside&) = delete;
        Inside& operator=(const Inside&) = delete;

    private:
        friend class FarPath;
        explicit Inside(int side);
        int home_ = -1;
    };
    Inside enterNear() const { return Inside(near_); }
    Inside enterFar() const { return Inside(far_); }

private:
    // Makes a side on the calling thread: its namespace's descriptor, its
    // TUN device's, or false.
    bool makeSide(const char* device, const char* address, int* side, int* tun);
    void carry();

    std::chrono::milliseconds oneWay_;
    bool ready_ = false;
    std::string why_;
    int home_ = -1;
    int near_ = -1;
    int far_ = -1;
    int nearTun_ = -1;
    int farTun_ = -1;
    int stop_ = -1;
    std::thread line_;
};
