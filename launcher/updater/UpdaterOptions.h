#pragma once

#include <string>

// What one updater run is asked to do, taken from its command line.
struct UpdaterOptions
{
    enum class Service { None, Kill, Request };

    bool visible = true;
    bool update = false;
    bool install = false;
    // The launcher could not start the installed version: the same version
    // may be installed again (an update takes only newer ones).
    bool repair = false;
    std::string localPath;        // folder of the installed product, no trailing slash
    std::string childCommandLine; // given to the restarted product
    std::string exeName = "vantiro";
    Service service = Service::None;
    std::string serviceArgument;  // the "-kill:" list or the "-request:" address
};
