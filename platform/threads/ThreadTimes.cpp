#include "platform/threads/ThreadTimes.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

ThreadTimes::ThreadTimes()
{
    hasClock_ = pthread_getcpuclockid(pthread_self(), &clock_) == 0;
    // The thread's own file: it names this thread whoever reads it.
    schedstat_ = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
    stat_ = ::open("/proc/thread-self/stat", O_RDONLY | O_CLOEXEC);
}

ThreadTimes::~ThreadTimes()
{
    if (schedstat_ >= 0)
        ::close(schedstat_);
    if (stat_ >= 0)
        ::close(stat_);
}

std::chrono::nanoseconds ThreadTimes::running() const
{
    timespec t {};
    if (!hasClock_ || clock_gettime(clock_, &t) != 0)
        return {};
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::chrono::nanoseconds ThreadTimes::heldBack() const
{
    if (schedstat_ < 0)
        return {};
    // "<ns running> <ns waiting on a run queue> <time slices>"
    char text[96];
    const ssize_t n = ::pread(schedstat_, text, sizeof text - 1, 0);
    if (n <= 0)
        return {};
    text[n] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);
    const unsigned long long waited = std::strtoull(end, nullptr, 10);
    return std::chrono::nanoseconds(waited);
}

bool ThreadTimes::asleep() const
{
    if (stat_ < 0)
        return true;
    // "<tid> (<name>) <state> ...": the name may hold blanks and brackets.
    char text[512];
    const ssize_t n = ::pread(stat_, text, sizeof text - 1, 0);
    if (n <= 0)
        return true;
    text[n] = '\0';
    const char* close = std::strrchr(text, ')');
    if (!close || close[1] != ' ')
        return true;
    // S waits for an event, D for the disk or the device: not for a processor.
    return close[2] == 'S' || close[2] == 'D';
}
