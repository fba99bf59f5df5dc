// The launcher's handling of what it is given: a DISPLAY value of any
// length and form, and a version.ini of any content. A display check never
// writes past its socket address; the version read never names a library
// outside the launcher's folder.
#include "launcher/Launcher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string g_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char pattern[] = "/tmp/fuzz-launcher-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    g_folder = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // Up to the first line break: a display; the rest: version.ini.
    const std::size_t cut = input.find('\n');
    const std::string display = input.substr(0, cut).c_str();
    const std::string ini = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    const std::string socket = Launcher::localXDisplaySocket(display);
    if (socket.size() >= 107)
        std::abort(); // no socket address holds it
    Launcher::displayProblem(nullptr, nullptr, display.c_str());
    Launcher::displayProblem("xcb", "", display.c_str());

    std::ofstream(g_folder + "/version.ini", std::ios::binary | std::ios::trunc) << ini;
    const std::string version = Launcher::installedVersion(g_folder);
    if (const auto library = Launcher::mainLibraryFor(g_folder, version)) {
        if (library->path.rfind(library->folder + "/", 0) != 0)
            std::abort();
        if (library->folder != g_folder) {
            const std::string name = library->folder.substr(g_folder.size());
            if (library->folder.rfind(g_folder + "/", 0) != 0 || name.find('/', 1) != std::string::npos
                || name == "/." || name == "/..")
                std::abort(); // a version that leads out of the launcher's folder
        }
    }
    return 0;
}
