#pragma once

#include <csignal>

namespace ov::termination {

// SIGTERM, SIGINT and SIGHUP (logout, shutdown, `kill`, Ctrl+C, the updater)
// become a request to quit that the program's event loop reads from a pipe:
// the handler only writes the signal's number there, so the quit runs the
// program's own teardown on its own thread. Once one of them has arrived, the
// next one ends the process at once with that signal, as it would have
// without a handler: a user who asks twice is not kept waiting.
class TerminationSignals {
public:
    static constexpr int kSignals[] = {SIGINT, SIGHUP, SIGTERM};

    // Installs the handlers (once; later calls report the first result) and
    // unblocks the signals on the calling thread, which should be the main
    // thread before any other starts. False when the pipe cannot be made:
    // the signals keep their defaults.
    static bool install();
    // Puts back the handlers that were there before and closes the pipe.
    static void uninstall();

    // The pipe's reading end, readable while a request waits; -1 when not
    // installed. Never blocks.
    static int fd();
    // The number of the signal that asked, 0 when none waits; empties the
    // pipe. A request taken still counts as the first one.
    static int take();
};

} // namespace ov::termination
