#include "platform/shm/MappingGuard.h"

#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

#if defined(__SANITIZE_THREAD__)
extern "C" void AnnotateIgnoreWritesBegin(const char* file, int line);
extern "C" void AnnotateIgnoreWritesEnd(const char* file, int line);
#endif

namespace {

constexpr int kPlaces = 16;

struct Place {
    std::atomic<std::uintptr_t> base {0};
    std::atomic<std::size_t> size {0};
    std::atomic<bool> cut {false};
};

Place g_places[kPlaces];
std::mutex g_lock; // watch and forget; the handler takes no lock
struct sigaction g_previous {};
bool g_installed = false;

// The handler that was there before, as if this one were not.
void passOn(int signo, siginfo_t* info, void* context)
{
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signo, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signo);
        return;
    }
    // The default end: the fault comes again once this returns, and ends
    // the process as it would have.
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signo, &defaults, nullptr);
}

// Only async-signal-safe work: atomic loads and one mmap.
void onBusError(int signo, siginfo_t* info, void* context)
{
    const std::uintptr_t at = info ? std::uintptr_t(info->si_addr) : 0;
    for (Place& place : g_places) {
        const std::uintptr_t base = place.base.load(std::memory_order_acquire);
        const std::size_t size = place.size.load(std::memory_order_acquire);
        if (base == 0 || at < base || at - base >= size)
            continue;
#if defined(__SANITIZE_THREAD__)
        // The race detector takes a new mapping for a write of all of it by
        // this thread, which every other thread that reads the area after
        // it would race with. It is fresh memory, not a write: mapped while
        // the thread's writes are ignored, it is forgotten as new memory is.
        AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
#endif
        void* own = mmap(reinterpret_cast<void*>(base), size, PROT_READ | PROT_WRITE,
            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
#if defined(__SANITIZE_THREAD__)
        AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
#endif
        if (own == MAP_FAILED)
            break;
        place.cut.store(true, std::memory_order_release);
        return;
    }
    passOn(signo, info, context);
}

Place* find(const void* base)
{
    for (Place& place : g_places)
        if (place.base.load(std::memory_order_acquire) == std::uintptr_t(base))
            return &place;
    return nullptr;
}

} // namespace

bool MappingGuard::watch(void* base, std::size_t size)
{
    if (!base || size == 0)
        return false;
    std::lock_guard<std::mutex> guard(g_lock);
    Place* free = find(nullptr);
    if (!free)
        return false;
    free->cut.store(false, std::memory_order_relaxed);
    free->size.store(size, std::memory_order_release);
    free->base.store(std::uintptr_t(base), std::memory_order_release);
    if (!g_installed) {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        g_installed = sigaction(SIGBUS, &action, &g_previous) == 0;
    }
    return true;
}

void MappingGuard::forget(const void* base)
{
    if (!base)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    if (Place* place = find(base)) {
        place->base.store(0, std::memory_order_release);
        place->size.store(0, std::memory_order_release);
    }
}

bool MappingGuard::cut(const void* base)
{
    const Place* place = base ? find(base) : nullptr;
    return place && place->cut.load(std::memory_order_acquire);
}
