#pragma once

#include <chrono>
#include <string>
#include <vector>
#include <sys/types.h>

// Runs a second process for two-process tests (a writer and a reader of
// shared memory, a camera client). The child inherits the environment, so a
// TempXdgEnv set up before start() is shared by both sides. Output goes to a
// file that the test can read afterwards. The child leads a process group of
// its own, and what it started itself ends with it when the test is done.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // ownSession: the child leads a session of its own (as a program run
    // from a terminal of its own does), and so its process group.
    bool start(const std::string& program, const std::vector<std::string>& args, bool ownSession = false);
    // Exit status, or -1 when the child did not end in time (it is then killed)
    // or died from a signal.
    int wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Sends a signal to the child alone (the program's own handling of it is
    // what a test checks); false when it has ended.
    bool signal(int number) const;
    // The signal that ended the child in the last wait(), 0 when it exited.
    int termSignal() const { return termSignal_; }
    std::string output() const;

    // Runs a program to its end and returns its exit status; output in *out.
    // What it leaves running on purpose is not ended here.
    static int run(const std::string& program, const std::vector<std::string>& args, std::string* out = nullptr,
                   std::chrono::milliseconds timeout = std::chrono::seconds(60));

private:
    pid_t pid_ = -1;
    pid_t group_ = -1;
    int termSignal_ = 0;
    std::string outputPath_;
};

// The folder of the running test binary, for finding built helper programs.
std::string testBinaryDir();
