// crash-child <SIGNAL>|overflow <report program> main|thread|replaced
//                                                       installs the handler and crashes
// crash-child paths                                    prints the handler's defaults
// crash-child library <shared library>                 loads the library and crashes
// crash-child key:/f=<name>                            (as the report program) writes
//                                                       its arguments to $XDG_DATA_HOME/stub-argv.txt

#include "platform/crash/CrashHandler.h"
#include "platform/threads/ThreadName.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

int recordArguments(int argc, char** argv)
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (!data)
        return 1;
    const std::string path = std::string(data) + "/stub-argv.txt";
    const std::string partial = path + ".part";
    FILE* f = std::fopen(partial.c_str(), "w");
    if (!f)
        return 1;
    for (int i = 0; i < argc; ++i)
        std::fprintf(f, "%s\n", argv[i]);
    // The crash handler blocks the crash signals; they must not stay blocked here.
    sigset_t blocked;
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    std::fprintf(f, "blocked:");
    for (int signo : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        if (sigismember(&blocked, signo))
            std::fprintf(f, " %d", signo);
    std::fprintf(f, "\n");
    std::fclose(f);
    return std::rename(partial.c_str(), path.c_str()) == 0 ? 0 : 1;
}

// Recurses until the stack runs out (the limit is never reached); the
// frames are kept from being folded.
int overflow(long depth)
{
    volatile char frame[1024];
    frame[depth % sizeof frame] = char(depth);
    if (depth > (1L << 40))
        return 0;
    return overflow(depth + 1) + frame[(depth + 1) % sizeof frame];
}

void crashWith(const std::string& name)
{
    if (name == "overflow") {
        std::printf("%d\n", overflow(0));
    } else if (name == "SIGSEGV") {
        volatile int* volatile target = nullptr;
        *target = 1;
    } else if (name == "SIGBUS") {
        // Reading past the end of a mapped file.
        char path[] = "/tmp/vantiro-crash-bus-XXXXXX";
        int fd = mkstemp(path);
        unlink(path);
        auto* page = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
        if (page != MAP_FAILED)
            std::printf("%d\n", page[0]);
    } else if (name == "SIGFPE") {
        volatile int numerator = 1;
        volatile int denominator = 0;
        std::printf("%d\n", numerator / denominator);
    } else if (name == "SIGILL") {
        __builtin_trap();
    } else if (name == "SIGABRT") {
        std::abort();
    }
    std::fprintf(stderr, "did not crash with %s\n", name.c_str());
    std::exit(3);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strncmp(argv[1], "key:/f=", 7) == 0)
        return recordArguments(argc, argv);

    // No core files from the crashes the tests ask for.
    rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    if (argc == 3 && std::strcmp(argv[1], "library") == 0) {
        // The library installs the handler while it is being loaded.
        if (!dlopen(argv[2], RTLD_NOW | RTLD_LOCAL)) {
            std::fprintf(stderr, "%s\n", dlerror());
            return 4;
        }
        crashWith("SIGSEGV");
    }

    ov::crash::CrashHandler handler;
    if (argc == 2 && std::strcmp(argv[1], "paths") == 0) {
        std::printf("%s\n%s\n", ov::crash::CrashHandler::reportProgram().c_str(),
            ov::crash::CrashHandler::reportFolder().c_str());
        return handler.installed() ? 0 : 1;
    }
    if (argc != 4 || !ov::crash::CrashHandler::setReportProgram(argv[2]))
        return 2;
    const std::string name = argv[1];
    if (std::strcmp(argv[3], "replaced") == 0) {
        // Another library sets its own handler; the start-up takes ours back.
        std::signal(SIGSEGV, SIG_DFL);
        if (ov::crash::CrashHandler::reclaim() != 1)
            return 5;
        crashWith(name);
    }
    if (std::strcmp(argv[3], "thread") == 0) {
        // As every thread the program starts: named, which gives it its signal stack.
        std::thread worker([&] {
            setThreadName("crash-worker");
            crashWith(name);
        });
        worker.join();
    } else {
        crashWith(name);
    }
    return 3;
}
