#include "src/capture/AvSyncPoint.h"

#include <chrono>

AvSyncPoint::~AvSyncPoint()
{
    signal();
}

void AvSyncPoint::videoReached(double t)
{
    std::lock_guard<std::mutex> lock(mutex_);
    latestVideo_ = t;
    if (t >= awaited_ - 0.1)
        event_.set();
}

void AvSyncPoint::waitForVideo(double t)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        awaited_ = t;
        if (latestVideo_ >= t - 0.1)
            return;
    }
    // A frame that arrives between the check and the wait leaves the event
    // set, so the wait ends at once.
    event_.waitFor(std::chrono::milliseconds(1000));
}

void AvSyncPoint::signal()
{
    event_.set();
}
