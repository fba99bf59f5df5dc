#pragma once

#include "tests/support/ChildProcess.h"

#include <sched.h>
#include <signal.h>

#include <string>

// Keeps every processor this test may use busy with other work for as long
// as it lives: `perProcessor` workers of stress-ng on each, so that the
// program under test gets the same share of the machine on two processors
// as on sixteen. For tests that run alone.
class BusyMachine {
public:
    explicit BusyMachine(int perProcessor)
    {
        cpu_set_t usable;
        CPU_ZERO(&usable);
        const int processors = sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 8;
        started_ = load_.start(
            "/usr/bin/stress-ng", {"--cpu", std::to_string(perProcessor * processors), "--timeout", "900s", "--quiet"});
    }
    ~BusyMachine()
    {
        if (started_)
            load_.signal(SIGKILL);
    }
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

    bool started() const { return started_; }

private:
    ChildProcess load_;
    bool started_ = false;
};
