/*
 * Spawns a program with its stdout and stderr joined in one temporary file, polls for its end
 * against a deadline and cleans up after it. wait() reaps the child and sets pid_ to -1, while
 * group_ keeps its number so that the destructor can still kill what the child left in its group.
 * The output file stays until the destructor, so output() works before and after wait().
 */
#include "tests/support/ChildProcess.h"

#include "tests/support/TempXdgEnv.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

ChildProcess::~ChildProcess()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // What the child started and left behind goes too.
    if (group_ > 0)
        kill(-group_, SIGKILL);
    if (!outputPath_.empty())
        std::remove(outputPath_.c_str());
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args, bool ownSession)
{
    char tmpl[] = "/tmp/vantiro-child-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0)
        return false;
    outputPath_ = tmpl;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    // mkstemp's descriptor is not close-on-exec, so without this the child would hold a third
    // handle on the file.
    posix_spawn_file_actions_addclose(&actions, fd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownSession) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    } else {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    int rc = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    if (rc != 0) {
        pid_ = -1;
        return false;
    }
    // Either flag makes the child leader of its own group, so its pid is also the group's number:
    // child 4321 is cleared with kill(-4321).
    group_ = pid_;
    return true;
}

int ChildProcess::wait(std::chrono::milliseconds timeout)
{
    if (pid_ <= 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    for (;;) {
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_)
            break;
        if (r < 0 && errno != EINTR) {
            pid_ = -1;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            // Only the child is killed and reaped here; the rest of its group waits for the
            // destructor.
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
    // An exit with 3 returns 3 and leaves termSignal_ 0; a death by SIGKILL returns -1 and sets it
    // to 9.
    termSignal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ChildProcess::signal(int number) const
{
    return pid_ > 0 && kill(pid_, number) == 0;
}

std::string ChildProcess::output() const
{
    return outputPath_.empty() ? std::string() : readWholeFile(outputPath_);
}

int ChildProcess::run(const std::string& program, const std::vector<std::string>& args, std::string* out,
                      std::chrono::milliseconds timeout)
{
    ChildProcess child;
    if (!child.start(program, args))
        return -1;
    int rc = child.wait(timeout);
    // A program run to its end may leave a successor on purpose (an updater
    // restarting the product); that one is the test's to judge, not to kill.
    child.group_ = -1;
    // Read before `child` goes out of scope, since its destructor removes the file.
    if (out)
        *out = child.output();
    return rc;
}

std::string testBinaryDir()
{
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}
