#pragma once

#include "src/base/SourceDataCallBack.h"
#include "src/base/VideoData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <boost/shared_ptr.hpp>

#include <mutex>
#include <string>
#include <vector>

// Keeps every frame delivered to it, from whichever thread.
class FrameSink : public SourceDataCallBack {
public:
    void onVideoSource(boost::shared_ptr<VideoData>& data) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(data);
    }
    void onAudioSource(boost::shared_ptr<AudioData>&) override { }

    std::vector<boost::shared_ptr<VideoData>> frames() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_;
    }
    std::size_t count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return frames_.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.clear();
    }
    // Runs the event loop until `n` frames are in; false after a generous
    // limit (a missing frame, not a slow one, fails the test).
    bool waitFor(std::size_t n, int limitMs = 10000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (count() < n) {
            if (timer.elapsed() > limitMs)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::vector<boost::shared_ptr<VideoData>> frames_;
};

// Lets the event loop run for a while.
inline void pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
}

// Runs the event loop until `done()` holds; false after a generous limit
// (something that never happens, not something slow, fails the test).
template <typename Condition> bool pumpUntil(Condition done, int limitMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

// A plain X window: red in its top half, blue below, placed where the test
// says (override redirect: no window manager moves or frames it).
class PaintedWindow {
public:
    PaintedWindow(int x, int y, int w, int h, const std::string& title);
    ~PaintedWindow();
    void destroy();
    // Draws the two halves again (the window keeps no picture of its own
    // when something covered it).
    void paint();
    void resize(int w, int h);
    bool ok() const { return display_ != nullptr; }
    unsigned long id() const { return window_; }

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    int w_, h_;
};

// A press and release of Esc through the X test extension, as if typed into
// whatever window has the keyboard.
void pressEscapeOnTheDisplay();
// Moves the pointer there, as a hand does, through the X server.
void movePointerOnTheDisplay(int x, int y);
