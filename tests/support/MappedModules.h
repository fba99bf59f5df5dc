#pragma once

#include <fstream>
#include <string>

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
