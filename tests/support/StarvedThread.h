#pragma once

// Holds one thread of this process back as a machine far too busy for it
// does: the thread is kept on one processor beside busy neighbours that
// leave it almost no time, until release(). For tests of what the other
// threads do meanwhile.
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class StarvedThread {
public:
    // The thread of this process named `name` (the newest one of that name).
    explicit StarvedThread(const std::string& name)
    {
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            std::string comm;
            std::getline(std::ifstream(task.path() / "comm"), comm);
            const pid_t tid = pid_t(std::stol(task.path().filename().string()));
            if (comm == name && tid > tid_)
                tid_ = tid;
        }
        if (tid_ <= 0 || sched_getaffinity(tid_, sizeof usable_, &usable_) != 0)
            return;
        for (processor_ = 0; processor_ < CPU_SETSIZE && !CPU_ISSET(processor_, &usable_); ++processor_) { }
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor_, &one);
        // The neighbours first, so that the thread finds its processor taken.
        for (int n = 0; n < kNeighbours; ++n)
            neighbours_.emplace_back([this, one] {
                sched_setaffinity(0, sizeof one, &one);
                while (!released_.load(std::memory_order_relaxed)) { }
            });
        niceBefore_ = getpriority(PRIO_PROCESS, id_t(tid_));
        setpriority(PRIO_PROCESS, id_t(tid_), 19);
        held_ = sched_setaffinity(tid_, sizeof one, &one) == 0;
    }
    ~StarvedThread() { release(); }
    StarvedThread(const StarvedThread&) = delete;
    StarvedThread& operator=(const StarvedThread&) = delete;

    // Whether the thread was found and is held back.
    bool held() const { return held_; }

    // The thread runs as before (its priority too where this process may
    // raise it again).
    void release()
    {
        if (released_.exchange(true))
            return;
        for (std::thread& neighbour : neighbours_)
            neighbour.join();
        if (tid_ > 0) {
            sched_setaffinity(tid_, sizeof usable_, &usable_);
            setpriority(PRIO_PROCESS, id_t(tid_), niceBefore_);
        }
    }

private:
    static constexpr int kNeighbours = 4;
    pid_t tid_ = 0;
    cpu_set_t usable_ {};
    int processor_ = 0;
    int niceBefore_ = 0;
    bool held_ = false;
    std::atomic<bool> released_ {false};
    std::vector<std::thread> neighbours_;
};
