// Starts a program as a camera client that guards itself does: SIGTERM,
// SIGINT and SIGHUP blocked, and a file of its own open without
// close-on-exec, both of which the program it execs keeps.
//
// Usage: signal-blocking-client FILE PROGRAM [ARGUMENT...]
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: signal-blocking-client FILE PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    sigset_t termination;
    sigemptyset(&termination);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&termination, signal);
    sigprocmask(SIG_BLOCK, &termination, nullptr);
    if (open(argv[1], O_RDONLY) < 0) {
        std::perror(argv[1]);
        return 2;
    }
    execv(argv[2], argv + 2);
    std::perror(argv[2]);
    return 127;
}
