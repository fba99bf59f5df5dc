#pragma once

#include <string>

// The live mode's module: a library in the program's folder that is loaded
// and never unloaded. The product ships none, so loading fails unless one
// was put there.
class LiveModule {
public:
    static constexpr const char* kFileName = "libBrosca.so";

    // The module's handle, or null when it is missing or does not load.
    static void* load();
    static std::string path();
};
