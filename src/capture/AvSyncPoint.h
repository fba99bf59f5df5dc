#pragma once

#include "platform/threads/AutoResetEvent.h"

#include <mutex>

// A meeting point where an audio path can wait for the video to reach a
// time. The frame sink reports every frame's time to it when one is attached.
class AvSyncPoint {
public:
    AvSyncPoint() = default;
    ~AvSyncPoint();
    AvSyncPoint(const AvSyncPoint&) = delete;
    AvSyncPoint& operator=(const AvSyncPoint&) = delete;

    void videoReached(double t);
    // Returns at once when the video is within 0.1 s of t, else waits for it
    // for at most one second.
    void waitForVideo(double t);
    void signal();

private:
    std::mutex mutex_; // guards the two times
    AutoResetEvent event_;
    double latestVideo_ = 0.0;
    double awaited_ = 0.0;
};
