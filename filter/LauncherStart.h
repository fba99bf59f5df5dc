#pragma once

#include <string>

// Starts the product's launcher when a client connects to the camera: the
// program "vantiro" in the parent of the filter module's folder, with no
// arguments, apart from the client (Process::startApart), waiting at most
// 800 ms for it to end. Nothing is reported when it cannot be started.
class LauncherStart {
public:
    static constexpr int kWaitMs = 800;

    static std::string launcherPath(const std::string& modulePath);
    static void run(const std::string& modulePath);
};
