#pragma once

// Collects a recorder's events (and the number each one carries) as its
// threads raise them, for tests that wait on them.
#include "src/recorder/Record.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

class RecorderEvents {
public:
    Record::EventCallback callback()
    {
        return [this](Record::record_event event, boost::any payload) {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.push_back(int(event));
            const int* value = boost::any_cast<int>(&payload);
            payloads_.push_back(value ? *value : -1);
            changed_.notify_all();
        };
    }
    bool waitForCount(int event, int n, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return std::count(seen_.begin(), seen_.end(), event) >= n; });
    }
    bool waitFor(int event, std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        return waitForCount(event, 1, limit);
    }
    int count(int event)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return int(std::count(seen_.begin(), seen_.end(), event));
    }
    // The number the last event carried; -1 when it carried none.
    int lastPayload()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return payloads_.empty() ? -1 : payloads_.back();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> seen_;
    std::vector<int> payloads_;
};
