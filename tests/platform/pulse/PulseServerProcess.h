#pragma once

#include "tests/support/ChildProcess.h"

#include <memory>
#include <string>
#include <vector>

// A private PulseAudio server that a test can kill and start again on the
// same socket while the program uses it: run as the test's own child (not
// daemonised, so that a killed one is gone at once), in a runtime folder of
// its own, with a null sink "test_sink" (the default sink) and the modules
// the test names, each with its arguments ("{folder}" in them stands for the
// server's runtime folder), which give it a microphone "test_mic". The test
// process's clients, and the programs it starts, are pointed at it through
// PULSE_SERVER.
class PulseServerProcess {
public:
    explicit PulseServerProcess(std::vector<std::string> modules);
    ~PulseServerProcess();
    PulseServerProcess(const PulseServerProcess&) = delete;
    PulseServerProcess& operator=(const PulseServerProcess&) = delete;

    // Starts the server and waits until it lists the sources its modules
    // make; false when it does not (the test then skips or fails).
    bool start();
    // Kills the server at once (SIGKILL), as a crash does.
    void kill();
    // The runtime folder, for files a module reads (a microphone's pipe).
    const std::string& folder() const { return dir_; }

private:
    std::vector<std::string> modules_;
    std::string dir_;
    std::unique_ptr<ChildProcess> server_;
    std::string savedServer_;
    bool hadServer_ = false;
};
