#include "platform/win32/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

pid_t spawn(
    const std::string& program, const std::vector<std::string>& args, const std::string& workingDirectory, bool apart)
{
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The caller's signal state survives exec: a camera client that blocks
    // the termination signals, or one that ignores some, would hand that on,
    // and a logout or `kill` could no longer end what we start. The child
    // starts with none blocked and every action at its default, as a program
    // started from a fresh session does (posix_spawn sets both between its
    // fork and exec, where nothing unsafe may run).
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (apart) {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        flags |= POSIX_SPAWN_SETSID;
    }
    // Only the standard streams go along. Descriptors the caller opened
    // without close-on-exec (a client's pipe, whose reader waits for every
    // writer, its files and sockets) would otherwise stay open for as long
    // as the child runs.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

} // namespace

pid_t Process::start(
    const std::string& program, const std::vector<std::string>& args, const std::string& workingDirectory)
{
    return spawn(program, args, workingDirectory, false);
}

pid_t Process::startApart(const std::string& program, const std::vector<std::string>& args)
{
    // In the root folder, as a program of its own: the caller's folder (a
    // drive the user may want to unmount) is not kept in use.
    return spawn(program, args, "/", true);
}

int Process::wait(pid_t pid, int timeoutMs)
{
    if (pid <= 0)
        return -2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
        if (r < 0 && errno != EINTR)
            return -2;
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline)
            return -1;
        if (r == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool Process::startDetached(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workingDirectory)
{
    pid_t pid = start(program, args, workingDirectory);
    if (pid <= 0)
        return false;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}
