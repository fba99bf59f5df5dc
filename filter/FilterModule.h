#pragma once

#include "filter/SharedAreaAccess.h"
#include "platform/shm/SharedSection.h"

#include <memory>
#include <mutex>
#include <string>

// What the filter module holds once per process: the mapped shared frame
// area with this process's frame and flag locks, and the camera name. Set
// up when the module is loaded; released with the module's static objects.
class FilterModule {
public:
    static void load();
    // At the module's unload: gives up the shared area so that the last
    // process to go removes it (the mapping stays for threads still ending).
    static void unload();

    // Null when the shared area could not be mapped.
    static SharedAreaAccess* area();
    // Reads the camera name from its file again (writing the default when
    // nothing is there) and keeps it as the module's name.
    static std::u16string refreshCameraName();
    static std::u16string cameraName();
    // Full path of the module's file.
    static std::string path();

private:
    struct State {
        std::mutex frameLock;
        std::mutex flagLock;
        std::unique_ptr<SharedSection> section;
        std::unique_ptr<SharedAreaAccess> access;
        std::mutex nameLock;
        std::u16string cameraName;
    };
    static State& state();
};
