#include "platform/crash/CrashHandler.h"

#include "platform/basekit/AppPaths.h"
#include "platform/crash/CrashText.h"
#include "platform/crash/ModuleLookup.h"
#include "platform/win32/ProfileFile.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace ov::crash {
namespace {

// The version whose files lie in the program folder itself.
constexpr const char* kSpecialVersion = "1.0.2014.8888";

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr std::size_t kPathSize = 4096;
constexpr std::size_t kAltStackSize = 128 * 1024;

// Everything the handler reads, prepared at installation in static storage.
struct HandlerState {
    char dumpFolder[kPathSize];
    char namePrefix[512]; // "<app>-OvelaCamera<version>-"
    char ownFolder[kPathSize]; // modules below it are ours and carry our version
    char version[64];
    char program[kPathSize];
    char reportProgram[kPathSize];
    long utcOffset;
    struct sigaction previous[kSignalCount];
};

HandlerState g_state;
std::atomic<bool> g_installed {false};
std::atomic<pid_t> g_reportingThread {0};

void writeAll(int fd, const char* data, std::size_t length)
{
    while (length) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        length -= std::size_t(n);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

const char* signalName(int signo)
{
    switch (signo) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    }
    return "unknown";
}

std::uintptr_t instructionAddress(void* context)
{
    auto* uc = static_cast<ucontext_t*>(context);
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return std::uintptr_t(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return std::uintptr_t(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return std::uintptr_t(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

// Creates the dump folder and its parents (mkdir is async-signal-safe); the
// folder is private to the user because reports show the process's memory map.
void makeFolders(const char* folder)
{
    char path[kPathSize];
    std::size_t n = std::strlen(folder);
    if (n >= sizeof path)
        return;
    std::memcpy(path, folder, n + 1);
    for (std::size_t i = 1; i <= n; ++i) {
        if (path[i] == '/' || path[i] == '\0') {
            char saved = path[i];
            path[i] = '\0';
            mkdir(path, 0700);
            path[i] = saved;
        }
    }
}

void copyFile(const char* source, int out)
{
    int in = open(source, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        writeAll(out, buffer, std::size_t(n));
    }
    close(in);
}

void writeReport(int fd, int signo, const siginfo_t* info, std::uintptr_t pc, const char* module, std::uintptr_t offset,
    const CivilTime& when)
{
    char line[1024];
    CrashText text(line, sizeof line);
    text.add("signal: ").add(signalName(signo)).add(" (").addDecimal(unsigned(signo)).add(")\n");
    text.add("code: ").addSignedDecimal(info ? info->si_code : 0).add("\n");
    text.add("fault address: 0x").addHex(info ? std::uintptr_t(info->si_addr) : 0).add("\n");
    text.add("instruction: 0x").addHex(pc).add("\n");
    writeText(fd, line);

    CrashText where(line, sizeof line);
    where.add("module: ").add(module[0] ? module : "(none)").add(" +0x").addHex(offset).add("\n");
    where.add("program: ").add(g_state.program).add("\n");
    where.add("version: ").add(g_state.version).add("\n");
    where.add("process: ").addDecimal(unsigned(getpid())).add(" thread: ");
    where.addDecimal(unsigned(syscall(SYS_gettid))).add("\n");
    where.add("time: ").addDecimal(unsigned(when.year), 4).add("-").addDecimal(unsigned(when.month), 2).add("-");
    where.addDecimal(unsigned(when.day), 2).add(" ").addDecimal(unsigned(when.hour), 2).add(":");
    where.addDecimal(unsigned(when.minute), 2).add(":").addDecimal(unsigned(when.second), 2).add("\n");
    writeText(fd, line);

    writeText(fd, "\nbacktrace:\n");
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);

    writeText(fd, "\nmaps:\n");
    copyFile("/proc/self/maps", fd);
}

void reportCrash(int signo, const siginfo_t* info, void* context)
{
    const std::uintptr_t pc = instructionAddress(context);
    char module[kPathSize];
    module[0] = '\0';
    std::uintptr_t offset = 0;
    const bool found = faultModuleInfo(pc, module, sizeof module, &offset);

    const char* moduleName = module;
    for (const char* p = module; *p; ++p)
        if (*p == '/')
            moduleName = p + 1;
    const std::size_t ownLength = std::strlen(g_state.ownFolder);
    const bool ours
        = found && ownLength && std::strncmp(module, g_state.ownFolder, ownLength) == 0 && module[ownLength] == '/';

    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const CivilTime when = civilTime((long long)now.tv_sec + g_state.utcOffset);

    char name[512];
    CrashText fileName(name, sizeof name);
    fileName.add(g_state.namePrefix);
    fileName.addNamePart(moduleName, std::strlen(moduleName)).add("-");
    const char* moduleVersion = ours ? g_state.version : "";
    fileName.addNamePart(moduleVersion, std::strlen(moduleVersion)).add("-");
    char offsetBuffer[24];
    CrashText offsetText(offsetBuffer, sizeof offsetBuffer);
    if (found)
        offsetText.addHex(offset, 8);
    fileName.addNamePart(offsetText.c_str(), offsetText.size()).add("-");
    fileName.addDecimal(unsigned(when.year), 4).addDecimal(unsigned(when.month), 2);
    fileName.addDecimal(unsigned(when.day), 2).addDecimal(unsigned(when.hour), 2);
    fileName.addDecimal(unsigned(when.minute), 2).addDecimal(unsigned(when.second), 2);
    fileName.add("-").addDecimal(unsigned(getpid())).add(".dmp");

    char path[kPathSize + 512];
    CrashText reportPath(path, sizeof path);
    reportPath.add(g_state.dumpFolder).add("/").add(name);

    makeFolders(g_state.dumpFolder);
    // A new file only, never one that a link points at; owner-only because it
    // holds the process's memory layout.
    int fd = fileName.cut() || reportPath.cut()
        ? -1
        : open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeReport(fd, signo, info, pc, module, offset, when);
        close(fd);
    }

    // The report program is started even without a report; nothing waits
    // for it. Its argument names the file inside the dump folder.
    char argument[600];
    CrashText arg(argument, sizeof argument);
    arg.add("key:/f=").add(name);
    char* argv[] = {g_state.reportProgram, argument, nullptr};
    // The handler runs with the crash signals blocked: the report program
    // starts with none blocked and with default actions.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, crashSignals;
    sigemptyset(&none);
    sigemptyset(&crashSignals);
    for (int each : kSignals)
        sigaddset(&crashSignals, each);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &crashSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    if (g_state.reportProgram[0] != '\0')
        posix_spawn(&child, g_state.reportProgram, nullptr, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
}

void endWithSignal(int signo)
{
    struct sigaction defaults { };
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signo, &defaults, nullptr);
    // Blocked while the handler runs: delivered with the default action as
    // soon as the handler returns (a fault would recur there anyway).
    raise(signo);
}

void onCrash(int signo, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    const pid_t self = pid_t(syscall(SYS_gettid));
    pid_t expected = 0;
    if (!g_reportingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            endWithSignal(signo);
            return;
        }
        // Another thread is writing its report and the process ends when it
        // is done; should that thread hang, this one ends it after a while.
        for (int i = 0; i < 200; ++i) {
            timespec step {0, 50 * 1000 * 1000};
            nanosleep(&step, nullptr);
        }
        endWithSignal(signo);
        return;
    }
    reportCrash(signo, info, context);
    endWithSignal(signo);
    errno = savedErrno;
}

bool copyInto(char* target, std::size_t size, const std::string& value)
{
    if (value.size() >= size)
        return false;
    std::memcpy(target, value.c_str(), value.size() + 1);
    return true;
}

// The report program of the version version.ini names, with the launcher's
// rule: the special version lives in the program folder itself, any other
// must be a plain folder name there. Anything else ("../../elsewhere", an
// empty name) names no report program, rather than one outside the program
// folder.
std::string reportProgramFor(const std::string& programFolder, const std::string& ver)
{
    if (strcasecmp(ver.c_str(), kSpecialVersion) == 0)
        return programFolder + "/crashpost";
    if (ver.empty() || ver == "." || ver == ".." || ver.find('/') != std::string::npos)
        return std::string();
    return programFolder + "/" + ver + "/crashpost";
}

struct sigaction crashAction()
{
    struct sigaction action { };
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signo : kSignals)
        sigaddset(&action.sa_mask, signo);
    return action;
}

} // namespace

CrashHandler::CrashHandler()
{
    bool expected = false;
    if (!g_installed.compare_exchange_strong(expected, true))
        return;

    namespace tools = ov::common::tools;
    HandlerState& s = g_state;
    const std::string programFolder = tools::get_app_directory_utf8();
    copyInto(s.dumpFolder, sizeof s.dumpFolder, tools::get_app_data_directory_utf8("vantiro/dump"));
    copyInto(s.ownFolder, sizeof s.ownFolder, programFolder);
    copyInto(s.program, sizeof s.program, tools::get_app_path_utf8());
    copyInto(s.version, sizeof s.version, VANTIRO_VERSION_STRING);
    const std::string prefix
        = dumpNamePart(tools::get_app_name_utf8()) + "-OvelaCamera" + dumpNamePart(s.version) + "-";
    copyInto(s.namePrefix, sizeof s.namePrefix, prefix);

    char ver[64] = {};
    GetPrivateProfileString("config", "ver", "", ver, sizeof ver, (programFolder + "/version.ini").c_str());
    copyInto(s.reportProgram, sizeof s.reportProgram, reportProgramFor(programFolder, ver));

    const time_t now = time(nullptr);
    tm local {};
    s.utcOffset = localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    // The first backtrace loads the unwinder, which allocates: do it here,
    // not in the handler.
    void* frames[2];
    backtrace(frames, 2);

    // A private stack for this thread's handler, so a stack overflow is
    // reported too; only when the thread has none yet.
    stack_t current {};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            stack_t stack {};
            stack.ss_sp = memory;
            stack.ss_size = kAltStackSize;
            if (sigaltstack(&stack, nullptr) == 0)
                altStack_ = memory;
            else
                munmap(memory, kAltStackSize);
        }
    }

    const struct sigaction action = crashAction();
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &s.previous[i]);
    installed_ = true;
}

int CrashHandler::reclaim()
{
    if (!g_installed)
        return 0;
    // Another library may have set its own handler since ours went in
    // (sigaction cannot be refused to it); ours goes back over it. What was
    // there when we were installed is still what the destructor restores.
    const struct sigaction action = crashAction();
    int taken = 0;
    for (int signo : kSignals) {
        struct sigaction current { };
        if (sigaction(signo, nullptr, &current) != 0)
            continue;
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onCrash)
            continue;
        if (sigaction(signo, &action, nullptr) == 0)
            ++taken;
    }
    return taken;
}

CrashHandler::~CrashHandler()
{
    if (!installed_)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &g_state.previous[i], nullptr);
    if (altStack_) {
        stack_t current {};
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == altStack_) {
            stack_t off {};
            off.ss_flags = SS_DISABLE;
            if (sigaltstack(&off, nullptr) == 0)
                munmap(altStack_, kAltStackSize);
        }
        // Left mapped when another thread unloads us: freeing a stack that
        // may still be in use is worse than keeping 128 KiB.
    }
    g_installed = false;
}

bool CrashHandler::setReportProgram(const std::string& path)
{
    return copyInto(g_state.reportProgram, sizeof g_state.reportProgram, path);
}

std::string CrashHandler::reportProgram()
{
    return g_state.reportProgram;
}

std::string CrashHandler::reportFolder()
{
    return g_state.dumpFolder;
}

} // namespace ov::crash
