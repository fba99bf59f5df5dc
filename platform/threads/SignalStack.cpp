/*
 * Gives the calling thread an alternate signal stack unless it already has one, and leaves the
 * mapping to a thread-local owner that unmaps it when the thread ends.
 */
#include "platform/threads/SignalStack.h"

#include <csignal>
#include <cstddef>
#include <sys/mman.h>

namespace {

// Room for the handler's frames and the unwinder's.
constexpr std::size_t kStackSize = 128 * 1024;

struct ThreadStack {
    void* memory = nullptr;

    ~ThreadStack()
    {
        if (!memory)
            return;
        stack_t current {};
        // Only a stack that is still ours is switched off; one installed since stays in place.
        if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
            stack_t off {};
            off.ss_flags = SS_DISABLE;
            if (sigaltstack(&off, nullptr) != 0)
                return; // still in use: kept rather than freed under a handler
        }
        munmap(memory, kStackSize);
    }
};

thread_local ThreadStack threadStack;

} // namespace

bool SignalStack::forThisThread()
{
    stack_t current {};
    if (sigaltstack(nullptr, &current) != 0)
        return false;
    if (!(current.ss_flags & SS_DISABLE))
        return true;
    void* memory = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    stack_t stack {};
    stack.ss_sp = memory;
    stack.ss_size = kStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kStackSize);
        return false;
    }
    // Recorded only once the kernel has taken the stack, so the destructor never meets memory
    // already unmapped above.
    threadStack.memory = memory;
    return true;
}
