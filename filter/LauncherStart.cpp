#include "filter/LauncherStart.h"

#include "platform/win32/Process.h"

#include <filesystem>
#include <thread>

std::string LauncherStart::launcherPath(const std::string& modulePath)
{
    const std::filesystem::path module(modulePath);
    if (!module.has_parent_path() || !module.parent_path().has_parent_path())
        return {};
    return (module.parent_path().parent_path() / "vantiro").string();
}

void LauncherStart::run(const std::string& modulePath)
{
    const std::string path = launcherPath(modulePath);
    if (path.empty())
        return;
    // An argv array: blanks in the install path are just part of the path.
    // The launcher becomes the product, which must outlive the client that
    // woke it: a client run from a terminal is ended by the terminal's
    // Ctrl+C and its pipes wait for every writer, so the product gets a
    // session and standard streams of its own (it writes to its log file).
    const pid_t pid = Process::startApart(path, {});
    if (pid <= 0)
        return;
    // A launcher that stays (it became the application) is reaped when it
    // ends, so the client keeps no zombie.
    if (Process::wait(pid, kWaitMs) == -1)
        std::thread([pid] { Process::wait(pid, -1); }).detach();
}
