// Linked into every test program: a test case that has not ended within its
// bound is ended here, with its name and every thread's stack, well before
// CTest's own timeout would end it without a word. A hang then fails in
// seconds of its bound and says what it waited for.
//
// The bound is VANTIRO_CASE_BOUND_S seconds; 270 when unset, under CTest's
// default 300-s timeout (the journeys' CTest properties and the sanitizer
// scripts set it below their longer ones); 0 turns the watchdog off (a
// debugger session). The program's own end after its last case is watched
// too, for a minute: a process that hangs in its exit fails there, with its
// stacks, instead of at CTest's timeout with the cases' output all passed.
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace {

// What the watcher thread and the listener share. Made once, never destroyed:
// the watcher is still waiting on it while static objects go at exit.
struct Watch {
    std::chrono::seconds bound {};
    // The bound of what is watched now: a case, or the program's end.
    std::chrono::seconds current {};
    std::mutex mutex;
    std::condition_variable wake;
    std::string name;
    std::chrono::steady_clock::time_point deadline;
    unsigned round = 0;
    bool running = false;
};

// Best effort: gdb, when it is there, attached to this process.
void printStacks()
{
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(getpid());
    const pid_t child = fork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execlp("gdb", "gdb", "-q", "-batch", "-nx", "-p", pid.c_str(), "-ex", "thread apply all bt 30",
            static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    }
}

[[noreturn]] void giveUp(const std::string& name, std::chrono::seconds bound)
{
    std::fprintf(stderr,
        "\n%s has run %lld s without ending: it waits for something that never comes. "
        "Every thread's stack follows.\n",
        name.c_str(), static_cast<long long>(bound.count()));
    std::fflush(stderr);
    printStacks();
    std::fprintf(stderr, "%s: ended after %lld s\n", name.c_str(), static_cast<long long>(bound.count()));
    std::fflush(stderr);
    _exit(1);
}

void watch(Watch& w)
{
    pthread_setname_np(pthread_self(), "case-watchdog");
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        w.wake.wait(lock, [&] { return w.running; });
        const unsigned round = w.round;
        if (w.wake.wait_until(lock, w.deadline, [&] { return !w.running || w.round != round; }))
            continue;
        giveUp(w.name, w.current);
    }
}

class CaseWatchdog : public testing::EmptyTestEventListener {
public:
    explicit CaseWatchdog(Watch& shared)
        : watch_(shared)
    {
    }

    void OnTestStart(const testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> lock(watch_.mutex);
        if (!started_) {
            started_ = true;
            std::thread([w = &watch_] { watch(*w); }).detach();
        }
        arm(std::string(info.test_suite_name()) + "." + info.name(), watch_.bound);
    }

    void OnTestProgramEnd(const testing::UnitTest&) override
    {
        std::lock_guard<std::mutex> lock(watch_.mutex);
        if (started_)
            arm("The test program's end after its last case", std::chrono::seconds(60));
    }

    void OnTestEnd(const testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(watch_.mutex);
        watch_.running = false;
        watch_.wake.notify_all();
    }

private:
    // Called with the watch's mutex held.
    void arm(std::string name, std::chrono::seconds bound)
    {
        watch_.name = std::move(name);
        watch_.current = bound;
        watch_.deadline = std::chrono::steady_clock::now() + bound;
        watch_.running = true;
        ++watch_.round;
        watch_.wake.notify_all();
    }

    Watch& watch_;
    bool started_ = false;
};

std::chrono::seconds caseBound()
{
    const char* text = std::getenv("VANTIRO_CASE_BOUND_S");
    if (!text || !*text)
        return std::chrono::seconds(270);
    return std::chrono::seconds(std::strtol(text, nullptr, 10));
}

// Installed before main: gtest keeps the listeners appended before it is
// initialised. The watcher thread starts with the first case, not here: a
// program that forks before its cases (a test's own helper child) has no
// thread to lose. The watch lives in static storage and is never destroyed:
// the watcher thread still waits on it as the program ends.
alignas(Watch) unsigned char watchStorage[sizeof(Watch)];
[[maybe_unused]] const bool installed = [] {
    const auto bound = caseBound();
    if (bound.count() <= 0)
        return false;
    auto* w = new (watchStorage) Watch;
    w->bound = bound;
    testing::UnitTest::GetInstance()->listeners().Append(new CaseWatchdog(*w));
    return true;
}();

} // namespace
