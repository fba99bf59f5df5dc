#include "platform/signals/TerminationSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace ov::termination {

namespace {

constexpr int kCount = sizeof(TerminationSignals::kSignals) / sizeof(TerminationSignals::kSignals[0]);

// Read by the handler, which may run on any thread at any moment: plain
// file descriptors and a lock-free atomic only.
int gPipe[2] = {-1, -1};
std::atomic<int> gArrived {0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction gPrevious[kCount];
bool gInstalled = false;

void onSignal(int number)
{
    const int savedErrno = errno;
    if (gArrived.exchange(number) != 0) {
        // The second request: the default action ends the process as soon
        // as this handler returns and the signal is no longer blocked.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        sigemptyset(&standard.sa_mask);
        sigaction(number, &standard, nullptr);
        raise(number);
        errno = savedErrno;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request; nothing is lost by dropping this byte.
    [[maybe_unused]] const ssize_t written = write(gPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

bool TerminationSignals::install()
{
    if (gInstalled)
        return true;
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return false;
    }
    gArrived.store(0);
    struct sigaction action {};
    action.sa_handler = onSignal;
    // Interrupted reads and waits elsewhere in the program carry on.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals)
        sigaddset(&action.sa_mask, signal);
    for (int i = 0; i < kCount; ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
    // A block survives exec: a parent that started us with these blocked
    // (whatever started the launcher) would keep every request from ever
    // arriving. Threads made from here on take this thread's mask.
    pthread_sigmask(SIG_UNBLOCK, &action.sa_mask, nullptr);
    gInstalled = true;
    return true;
}

void TerminationSignals::uninstall()
{
    if (!gInstalled)
        return;
    for (int i = 0; i < kCount; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    gInstalled = false;
    close(gPipe[0]);
    close(gPipe[1]);
    gPipe[0] = gPipe[1] = -1;
    gArrived.store(0);
}

int TerminationSignals::fd()
{
    return gPipe[0];
}

int TerminationSignals::take()
{
    if (gPipe[0] < 0)
        return 0;
    int last = 0;
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = read(gPipe[0], bytes, sizeof bytes);
        if (n > 0) {
            last = bytes[n - 1];
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return last;
    }
}

} // namespace ov::termination
