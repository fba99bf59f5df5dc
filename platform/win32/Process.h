#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// Starting other programs. Arguments always travel as an argv array: no
// shell sees them, so blanks and quotes in paths or names are just text.
// Whatever the caller's state, every program starts alike: no signal
// blocked, every signal's action at its default, and no descriptor of the
// caller's open but the standard streams 0 to 2.
class Process {
public:
    // Starts `program` (a path; never searched in PATH) with `args`. Returns
    // the child's pid, or -1 when it could not be started.
    static pid_t start(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory = {});

    // Starts `program` as a program of its own, not a part of the caller's
    // job: in a session of its own (no controlling terminal, outside the
    // caller's process group, so the Ctrl+C or hang-up of the caller's
    // terminal does not reach it) with standard input, output and error on
    // /dev/null (a pipe the caller writes into ends with the caller), in the
    // root folder. It keeps the caller's environment. The child's pid, or -1.
    static pid_t startApart(const std::string& program, const std::vector<std::string>& args);

    // Waits up to `timeoutMs` (negative: without limit) for the child to end.
    // Returns its exit status, -1 when it is still running at the deadline
    // (it is left running and reaped later), -2 when it died from a signal.
    static int wait(pid_t pid, int timeoutMs);

    // Starts and leaves the child to itself; its exit is reaped in the
    // background so no zombie stays behind.
    static bool startDetached(const std::string& program, const std::vector<std::string>& args,
                              const std::string& workingDirectory = {});
};
