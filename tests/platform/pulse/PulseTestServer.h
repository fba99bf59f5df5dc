#pragma once

#include <atomic>
#include <string>
#include <thread>

// A private PulseAudio server for one test: its own runtime folder, a null
// sink "test_sink" (the default sink) and a source "test_mic" (described as
// "TestMic") that carries what is played into the sink. The test process's
// clients are pointed at it through PULSE_SERVER. Stopped and removed at
// destruction.
class PulseTestServer {
public:
    PulseTestServer();
    ~PulseTestServer();
    PulseTestServer(const PulseTestServer&) = delete;
    PulseTestServer& operator=(const PulseTestServer&) = delete;

    // False when pulseaudio could not start here; the test then skips.
    bool running() const { return pid_ > 0; }

    // Plays a 440 Hz sine (16-bit stereo, 48000 Hz) into the sink until
    // stopPlaying() or destruction.
    void startPlaying();
    void stopPlaying();

private:
    std::string dir_;
    int pid_ = -1;
    std::string savedServer_;
    bool hadServer_ = false;
    std::atomic<bool> playing_ {false};
    std::thread player_;
};

// The largest absolute value among little-endian 16-bit samples.
int largestSample(const char* data, int length);
