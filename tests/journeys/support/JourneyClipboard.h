#pragma once

#include <atomic>
#include <string>
#include <thread>

// What a user copied from another program (a web page, a mail): the desktop's
// clipboard holds this text while the object lives, and any program that
// pastes gets it, as from the program it was copied from. The object owns
// the X11 clipboard on a connection of its own and answers the programs'
// requests on a thread of its own.
class JourneyClipboard {
public:
    explicit JourneyClipboard(std::string utf8Text);
    ~JourneyClipboard();
    JourneyClipboard(const JourneyClipboard&) = delete;
    JourneyClipboard& operator=(const JourneyClipboard&) = delete;

    // Whether the clipboard is ours (false without a display).
    bool held() const { return held_; }
    // How many times a program took the text.
    int taken() const { return taken_; }

private:
    void serve();

    std::string text_;
    struct _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int wake_ = -1;
    bool held_ = false;
    std::atomic<int> taken_ {0};
    std::thread thread_;
};
