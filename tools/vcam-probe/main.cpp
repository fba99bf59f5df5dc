// vcam-probe: opens a video input device as a video chat program would and
// reports what it offers and delivers.
#include "filter/CameraName.h"
#include "tools/vcam-probe/CameraProbe.h"
#include "tools/vcam-probe/ProbeOptions.h"
#include "platform/basekit/TextCodec.h"

#include <iostream>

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
