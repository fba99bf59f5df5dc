#pragma once

#include <mutex>

// The small lock of the sound mixer and the converter. Recursive, like the
// critical section it stands for: a holder may take it again.
class CSys_LockSection {
public:
    CSys_LockSection() = default;
    virtual ~CSys_LockSection() = default;
    CSys_LockSection(const CSys_LockSection&) = delete;
    CSys_LockSection& operator=(const CSys_LockSection&) = delete;

    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a CSys_LockSection for the lifetime of a scope.
class CAutoLock {
public:
    explicit CAutoLock(CSys_LockSection* lock)
        : lock_(lock)
    {
        lock_->Lock();
    }
    virtual ~CAutoLock() { lock_->Unlock(); }
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;

private:
    CSys_LockSection* lock_;
};
