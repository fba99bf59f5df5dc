#pragma once

// Holds threads of this process where they are, as a machine too busy to
// run them would: a signal sent to each of them alone waits, asleep in its
// handler, until release(). All threads that wait on one condition are held
// together (a notify waits for a waiter held in its wait to take an earlier
// one). One hold at a time in a process.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

class HeldThreads {
public:
    HeldThreads() = default;
    HeldThreads(const HeldThreads&) = delete;
    HeldThreads& operator=(const HeldThreads&) = delete;
    ~HeldThreads() { release(); }

    // Holds every thread of this process that carries one of the names,
    // once each name is carried (a new thread names itself when it runs);
    // false when one of them stays unnamed. `atWork`: each is caught while
    // it runs (inside its work, not waiting for more), where it can be
    // within a few seconds.
    bool hold(const std::vector<std::string>& names, bool atWork = false)
    {
        using namespace std::chrono_literals;
        std::vector<pid_t> tids;
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        for (const std::string& name : names) {
            const std::size_t before = tids.size();
            while (tids.size() == before) {
                if (std::chrono::steady_clock::now() > deadline)
                    return false;
                for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
                    std::string line;
                    if (std::getline(std::ifstream(task.path() / "comm"), line) && line == name)
                        tids.push_back(pid_t(std::stoi(task.path().filename().string())));
                }
                if (tids.size() == before)
                    std::this_thread::sleep_for(1ms);
            }
        }
        if (::pipe(gate()) != 0)
            return false;
        held().store(0);
        struct sigaction action {};
        action.sa_handler = [](int) {
            const int saved = errno;
            held().fetch_add(1);
            char byte;
            while (::read(gate()[0], &byte, 1) < 0 && errno == EINTR) { }
            held().fetch_sub(1); // the gate is no longer read by this thread
            errno = saved;
        };
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR2, &action, &previous_);
        installed_ = true;
        for (pid_t tid : tids) {
            for (const auto until = std::chrono::steady_clock::now() + 5s;
                 atWork && !running(tid) && std::chrono::steady_clock::now() < until;)
                std::this_thread::yield();
            if (syscall(SYS_tgkill, getpid(), tid, SIGUSR2) != 0)
                return false;
            ++count_;
        }
        while (held().load() < count_)
            std::this_thread::sleep_for(1ms);
        return true;
    }

    void release()
    {
        if (!installed_)
            return;
        const std::vector<char> bytes(std::size_t(count_), 'x');
        if (count_ > 0 && ::write(gate()[1], bytes.data(), bytes.size()) < 0) { }
        // Each held thread takes its byte and is done with the gate before
        // the old action comes back and the gate closes.
        while (held().load() > 0)
            std::this_thread::yield();
        sigaction(SIGUSR2, &previous_, nullptr);
        ::close(gate()[0]);
        ::close(gate()[1]);
        installed_ = false;
        count_ = 0;
    }

private:
    static std::atomic<int>& held()
    {
        static std::atomic<int> value {0};
        return value;
    }
    static int* gate()
    {
        static int ends[2] {-1, -1};
        return ends;
    }
    static bool running(pid_t tid)
    {
        std::string stat;
        std::getline(std::ifstream("/proc/self/task/" + std::to_string(tid) + "/stat"), stat);
        const std::size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'R';
    }

    struct sigaction previous_ {};
    bool installed_ = false;
    int count_ = 0;
};
