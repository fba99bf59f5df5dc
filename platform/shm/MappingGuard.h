#pragma once

#include <cstddef>

// Keeps shared mappings that another process can cut short from ending this
// process. Any process of the user may shrink a shared-memory object
// (ftruncate); a read or write of a page it took away raises SIGBUS, which
// would end the process. For a watched mapping a handler of this class puts
// zeroed memory of the process's own in the whole mapping's place instead,
// and the access goes on there: the mapping no longer shares anything, and
// says it was cut. Faults anywhere else go on to the handler that was there
// before (the crash report, or the default end of the process).
class MappingGuard {
public:
    // Watches a mapping from now on (the handler goes in with the first);
    // false when every place for one is taken.
    static bool watch(void* base, std::size_t size);
    // Before the mapping goes (munmap).
    static void forget(const void* base);
    // Whether the mapping was cut short and now holds memory of its own.
    static bool cut(const void* base);
};
