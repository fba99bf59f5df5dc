/*
 * Keeps two atomic counters that threads can change without a mutex; an increment left without its
 * decrement keeps canUnloadNow at S_FALSE.
 */
#include "platform/com/ComModule.h"

#include <atomic>

namespace {
std::atomic<long> objects {0};
std::atomic<long> locks {0};
} // namespace

void ComModule::objectCreated()
{
    ++objects;
}

void ComModule::objectDestroyed()
{
    --objects;
}

void ComModule::lockServer(bool lock)
{
    if (lock)
        ++locks;
    else
        --locks;
}

HRESULT ComModule::canUnloadNow()
{
    return objects.load() == 0 && locks.load() == 0 ? S_OK : S_FALSE;
}
