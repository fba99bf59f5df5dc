#pragma once

#include <fstream>
#include <string>

#include <dlfcn.h>

// Whether a shared object whose path contains `part` is mapped into this
// process (e.g. "_dri.so" for a Mesa graphics driver).
inline bool moduleMapped(const std::string& part)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// Whether this process keeps every module mapped once loaded, as the
// AddressSanitizer run makes it (tests/support/KeptModules.c): there a
// module that goes cannot be seen going.
inline bool modulesStayMapped()
{
    return dlsym(RTLD_DEFAULT, "vantiro_modules_stay_mapped") != nullptr;
}
