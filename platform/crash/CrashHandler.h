#pragma once

#include <string>

namespace ov::crash {

// Turns a crash of any thread (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// into a report file in "vantiro/dump" under the user's data folder and
// starts the report program `crashpost` with the file's name; the process
// then ends with the original signal. Everything the handler needs is
// gathered when the object is made, so the handler itself only uses
// async-signal-safe calls. One object at a time; destroying it puts back
// the handlers that were there before.
class CrashHandler {
public:
    CrashHandler();
    ~CrashHandler();
    CrashHandler(const CrashHandler&) = delete;
    CrashHandler& operator=(const CrashHandler&) = delete;

    bool installed() const { return installed_; }

    // Puts the crash handler back for every signal whose handler another
    // library replaced since; the number of signals taken back. Called
    // where the program has just loaded other libraries (start-up).
    static int reclaim();

    // The report program started after a crash: by default
    // "<program folder>/<ver of version.ini>/crashpost". False when the path
    // does not fit the handler's buffer (the previous one stays). Set it after
    // the handler is made, which chooses the default.
    static bool setReportProgram(const std::string& path);
    static std::string reportProgram();
    // The folder the reports are written to.
    static std::string reportFolder();

private:
    bool installed_ = false;
    void* altStack_ = nullptr;
};

} // namespace ov::crash
