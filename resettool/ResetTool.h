#pragma once

#include <string>
#include <vector>

// Gives the virtual camera a new name: the filter registers itself under the
// name in "filtername.ini", so the tool unregisters it while the file still
// holds the old name, writes the new one and registers it again.
class ResetTool {
public:
    static constexpr const char* kFilterModule = "libSorvex.so";
    static constexpr const char* kRegistrar = "regsvr";

    // Line breaks would end the INI line early and let the rest of the name
    // become keys or groups of its own.
    static bool isStorableName(const std::string& name);
    static std::string nameFilePath();
};

// The one argument that is not an option is the new camera name; none or
// several do nothing. Each failed step is reported on stderr and gives its
// own exit status (see --help); a failed registration puts the old name back.
int resetToolMain(int argc, char** argv);
