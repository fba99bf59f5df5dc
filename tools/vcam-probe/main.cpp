// vcam-probe: opens a video input device as a video chat program would and
// reports what it offers and delivers.
#include "filter/CameraName.h"
#include "tools/vcam-probe/CameraProbe.h"
#include "tools/vcam-probe/ProbeOptions.h"
#include "platform/basekit/TextCodec.h"
#include "platform/com/ClassRegistry.h"
#include "platform/win32/ModulePath.h"

#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The class registry is missing (never registered) or a file of this user's
// that could be read: a registry that is not is reported where it is read.
bool registryReadable()
{
    const std::string path = ClassRegistry::filePath();
    struct stat st { };
    if (path.empty() || lstat(path.c_str(), &st) != 0)
        return true;
    return S_ISREG(st.st_mode) && st.st_uid == getuid() && access(path.c_str(), R_OK) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = ProbeOptions::parse(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::cerr << "vcam-probe: " << error << "\n";
        return 2;
    }
    if (options->action == ProbeOptions::Action::Help) {
        std::cout << ProbeOptions::helpText();
        return 0;
    }
    if (options->action == ProbeOptions::Action::Version) {
        std::cout << "vcam-probe " << VANTIRO_VERSION_STRING << "\n";
        return 0;
    }
    ProbeOptions request = *options;
    if (request.device.empty() && request.action != ProbeOptions::Action::List)
        request.device = ov::common::tools::utf16_to_utf8(CameraName::read(false));

    CameraProbe probe;
    bool ok = false;
    switch (request.action) {
    case ProbeOptions::Action::List: {
        std::vector<std::string> names;
        ok = probe.listDevices(&names, &error);
        for (const std::string& name : names)
            std::cout << name << "\n";
        if (ok && names.empty() && registryReadable()) {
            // An empty list is no failure, but whoever expected the camera
            // learns how it gets into the list (the tools lie beside this one).
            const std::string folder = std::filesystem::path(ModulePath::executable()).parent_path().string();
            std::cerr << "vcam-probe: no video input device is registered in this profile; the camera is registered "
                         "when vantiro starts, or with: \""
                      << folder << "/regsvr\" /s \"" << folder << "/libSorvex.so\"\n";
        }
        break;
    }
    case ProbeOptions::Action::Types:
        ok = probe.listTypes(request.device, std::cout, &error);
        break;
    case ProbeOptions::Action::Capture:
        ok = probe.capture(request, std::cout, &error);
        break;
    case ProbeOptions::Action::Help:
    case ProbeOptions::Action::Version:
        break;
    }
    if (!ok) {
        std::cerr << "vcam-probe: " << error << "\n";
        return 1;
    }
    return 0;
}
