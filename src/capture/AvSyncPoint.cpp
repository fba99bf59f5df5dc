#include "AvSyncPoint.h"

#include <chrono>

AvSyncPoint::~AvSyncPoint()
{
    signal();
}

void AvSyncPoint::videoReached(double t)
{
    std::lock_guard<std::mutex> lock(mutex_);
    latestVideo_ = t;
    if (t >= awaited_ - 0.1) {
        signalled_ = true;
        event_.notify_one();
    }
}

void AvSyncPoint::waitForVideo(double t)
{
    std::unique_lock<std::mutex> lock(mutex_);
    awaited_ = t;
    if (latestVideo_ >= t - 0.1)
        return;
    event_.wait_for(lock, std::chrono::milliseconds(1000), [this] { return signalled_; });
    signalled_ = false;
}

void AvSyncPoint::signal()
{
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
    event_.notify_one();
}
