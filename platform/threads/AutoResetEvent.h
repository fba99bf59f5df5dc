#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// A signal that one waiter consumes: set() wakes one wait, and a set with no
// one waiting is kept for the next wait. The engine's threads hand work and
// replies to each other with it.
class AutoResetEvent {
public:
    void set();
    void reset();
    void wait();
    // False when the time ran out without a signal.
    bool waitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_ = false;
};
