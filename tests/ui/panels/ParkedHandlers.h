#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

// A dispatcher that keeps the completions it is handed instead of running
// them, so a test can run one later, e.g. after the object that asked for
// it is gone. Completions may arrive from any thread.
class ParkedHandlers {
public:
    using Handler = std::function<void()>;

    // The dispatcher to give the object under test; it must not outlive this.
    std::function<void(Handler)> post()
    {
        return [this](Handler handler) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_parked.push_back(std::move(handler));
            m_arrived.notify_all();
        };
    }

    // Waits until a completion arrived; false when none came in `limit`.
    bool waitForFirst(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, limit, [this] { return !m_parked.empty(); });
    }

    // Runs the first completion that arrived.
    void runFirst()
    {
        Handler first;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            first = m_parked.front();
        }
        first();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<Handler> m_parked;
};
