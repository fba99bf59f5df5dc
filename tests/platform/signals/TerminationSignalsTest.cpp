#include "platform/signals/TerminationSignals.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

using ov::termination::TerminationSignals;

namespace {

// How a child that ran `body` ended: its exit code, or 1000 + the signal
// that ended it. The handlers are process-wide, so each case runs in a
// process of its own.
template <class Body>
int inChild(Body body)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFSIGNALED(status) ? 1000 + WTERMSIG(status) : WEXITSTATUS(status);
}

bool readableWithin(int fd, int milliseconds)
{
    pollfd entry {fd, POLLIN, 0};
    return poll(&entry, 1, milliseconds) == 1;
}

} // namespace

TEST(TerminationSignals, EachSignalBecomesOneQuitRequestAndTheSecondEndsTheProcess)
{
    for (const int signal : TerminationSignals::kSignals) {
        const int ended = inChild([signal] {
            if (!TerminationSignals::install())
                return 10;
            if (readableWithin(TerminationSignals::fd(), 0) || TerminationSignals::take() != 0)
                return 11; // nothing waits before a signal
            kill(getpid(), signal);
            if (!readableWithin(TerminationSignals::fd(), 30000))
                return 12;
            if (TerminationSignals::take() != signal)
                return 13;
            if (TerminationSignals::take() != 0)
                return 14; // taken once
            // The program is now ending in order; asked again, it ends at once.
            kill(getpid(), signal);
            pause();
            return 15;
        });
        EXPECT_EQ(ended, 1000 + signal) << strsignal(signal);
    }
}

TEST(TerminationSignals, ASignalDoesNotBreakTheReadItInterrupts)
{
    // A read that is waiting when the request arrives goes on waiting and
    // gets its data: the rest of the program never sees EINTR from us.
    const int ended = inChild([] {
        int data[2];
        if (pipe(data) != 0 || !TerminationSignals::install())
            return 10;
        const pid_t parent = getpid();
        if (fork() == 0) {
            kill(parent, SIGTERM);
            // Once the handler has put the request in the pipe, the data
            // follows.
            while (!readableWithin(TerminationSignals::fd(), 50)) { }
            const char byte = 'x';
            _exit(write(data[1], &byte, 1) == 1 ? 0 : 1);
        }
        char byte = 0;
        const ssize_t n = read(data[0], &byte, 1);
        if (n != 1 || byte != 'x')
            return 11;
        return TerminationSignals::take() == SIGTERM ? 0 : 12;
    });
    EXPECT_EQ(ended, 0);
}

TEST(TerminationSignals, UninstallPutsBackTheHandlersThatWereThere)
{
    const int ended = inChild([] {
        static volatile sig_atomic_t before = 0;
        struct sigaction own {};
        own.sa_handler = [](int) { before = 1; };
        sigemptyset(&own.sa_mask);
        sigaction(SIGHUP, &own, nullptr);
        if (!TerminationSignals::install())
            return 10;
        TerminationSignals::uninstall();
        if (TerminationSignals::fd() != -1)
            return 11;
        raise(SIGHUP);
        if (before != 1)
            return 12;
        // Installed again, it starts afresh: the first request is a request.
        if (!TerminationSignals::install())
            return 13;
        raise(SIGINT);
        return TerminationSignals::take() == SIGINT ? 0 : 14;
    });
    EXPECT_EQ(ended, 0);
}
