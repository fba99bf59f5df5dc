#pragma once

#include <chrono>
#include <ctime>

// What the machine did with one thread: how long it ran, and how long it was
// ready to run while other threads had the processors. All other time it
// slept, waiting for something (a socket, a lock, a condition), so what the
// thread waited for is told apart from what a busy machine held it back for.
class ThreadTimes {
public:
    // Of the calling thread; any thread may ask while it lives.
    ThreadTimes();
    ~ThreadTimes();
    ThreadTimes(const ThreadTimes&) = delete;
    ThreadTimes& operator=(const ThreadTimes&) = delete;

    // Both since the thread began. Held back stays 0 where the kernel keeps
    // no count of it; a wait for the processor under way counts only once
    // it is over: the sum is whole whenever the thread is asleep, and when
    // the thread itself asks.
    std::chrono::nanoseconds running() const;
    std::chrono::nanoseconds heldBack() const;
    // Whether the thread sleeps now (true where that cannot be told).
    bool asleep() const;

private:
    clockid_t clock_ {};
    bool hasClock_ = false;
    int schedstat_ = -1;
    int stat_ = -1;
};
