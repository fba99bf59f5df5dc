#pragma once

#include <string>

class NamedMutex;

// A start that finds the instance name taken. The instance that holds it
// runs and shows itself when asked, or it is still starting (it listens
// soon), or it is ending: it stopped listening when its quit began and lets
// the name go when it has ended, and the start then takes the name and
// starts the program itself. A start never ends on a request that nobody
// took.
class InstanceHandOver {
public:
    // The longest the program's quit takes, and so the longest a start
    // waits for an instance that neither answers nor lets the name go. The
    // quit's own bounds add up to 22 s: a signal's quit waits up to 5 s for
    // a dialog's loop, a recording's end up to 5 s for the pictures handed
    // before the stop and 5 s for its last sound, the quit report 2 s and
    // the recorder's teardown up to 5 s for a file still finishing. The rest
    // (threads joined, settings written) takes moments, and seconds on a
    // busy machine, where quits of up to 9.5 s were measured.
    static constexpr int kEndingWaitMs = 30000;
    // How often a start that was heard but not answered asks again.
    static constexpr int kAskAgainMs = 1000;

    enum class Outcome {
        Shown, // the running instance took the request
        Taken, // the instance ended; this start owns the name now
        NoAnswer, // neither within the bound
    };
    struct Result {
        Outcome outcome;
        int waitedMs;
    };

    // Asks the instance that holds `instance`'s name (`name`) to show
    // itself, and waits for its answer or its end, up to `boundMs`. Says on
    // standard error when it waits.
    static Result run(NamedMutex& instance, const std::string& name, int boundMs);
    // kEndingWaitMs, or less when VANTIRO_ENDING_WAIT_MS asks for less (a
    // test of the case where the bound runs out).
    static int bound();
};
