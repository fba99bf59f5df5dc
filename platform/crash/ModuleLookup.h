#pragma once

#include <cstddef>
#include <cstdint>

namespace ov::crash {

// Finds the file mapped at `address` in this process (from /proc/self/maps,
// read with plain system calls so the crash handler can use it). On success
// `path` holds the file's path and `offset` the address's offset inside the
// file. False when the address lies in no file mapping (anonymous memory,
// the stack) or the table cannot be read.
bool faultModuleInfo(std::uintptr_t address, char* path, std::size_t pathSize, std::uintptr_t* offset);

} // namespace ov::crash
