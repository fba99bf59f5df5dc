#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace x11capture {

// Listens for the Esc key anywhere on the screen, whichever window has the
// keyboard, without taking the key from it (raw key events of the X input
// extension on the root window). The callback runs once, on the watcher's
// own thread, at the first Esc; then the watcher stops listening.
class EscapeWatcher {
public:
    explicit EscapeWatcher(std::function<void()> onEscape);
    ~EscapeWatcher();
    EscapeWatcher(const EscapeWatcher&) = delete;
    EscapeWatcher& operator=(const EscapeWatcher&) = delete;

    // False when the server offers no raw key events; nothing is watched.
    bool isActive() const { return active_; }

private:
    void run(void* display, int opcode, unsigned int escape);

    std::function<void()> onEscape_;
    std::atomic<bool> active_ {false};
    int stopPipe_[2] = {-1, -1};
    std::thread thread_;
};

} // namespace x11capture
