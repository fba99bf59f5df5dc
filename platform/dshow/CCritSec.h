#pragma once

#include <mutex>

// The kit's lock: recursive, because a filter's state lock is taken again by
// the overrides the kit calls while holding it (DecideBufferSize during a
// connection, for instance).
class CCritSec {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

class CAutoLock {
public:
    explicit CAutoLock(CCritSec* lock)
        : lock_(lock)
    {
        lock_->Lock();
    }
    ~CAutoLock() { lock_->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CCritSec* lock_;
};
