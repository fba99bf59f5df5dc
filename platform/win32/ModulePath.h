#pragma once

#include <string>

// Where code is loaded from: the file of the shared library (or program)
// that contains a given address, and the running program itself.
class ModulePath {
public:
    // Full path of the module holding `address`; empty when unknown.
    static std::string of(const void* address);
    static std::string folderOf(const void* address);
    static std::string executable();
};
