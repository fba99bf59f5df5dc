/*
 * One flag under a mutex carries the signal, so sets do not add up: two before a wait release one
 * wait.
 */
#include "platform/threads/AutoResetEvent.h"

void AutoResetEvent::set()
{
    {
        std::lock_guard lock(mutex_);
        signalled_ = true;
    }
    changed_.notify_one();
}

void AutoResetEvent::reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
}

void AutoResetEvent::wait()
{
    std::unique_lock lock(mutex_);
    // The predicate keeps a spurious wake-up from passing as a signal.
    changed_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

bool AutoResetEvent::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    const bool got = changed_.wait_for(lock, timeout, [this] { return signalled_; });
    signalled_ = false;
    return got;
}
