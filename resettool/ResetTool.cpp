#include "resettool/ResetTool.h"

#include "platform/basekit/AppPaths.h"
#include "platform/win32/ModulePath.h"
#include "platform/win32/Process.h"
#include "platform/win32/ProfileFile.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kNameRefused = 2;

// Waits for each run, so the unregistration has read the old name before the
// file changes.
void runRegistrar(const std::string& folder, const std::vector<std::string>& args)
{
    const pid_t pid = Process::start(folder + "/" + ResetTool::kRegistrar, args);
    if (pid > 0)
        Process::wait(pid, -1);
}

} // namespace

bool ResetTool::isStorableName(const std::string& name)
{
    return name.find_first_of("\r\n") == std::string::npos;
}

std::string ResetTool::nameFilePath()
{
    return ov::common::tools::get_app_data_directory_utf8("vantiro\\config\\filtername.ini");
}

int resetToolMain(int argc, char** argv)
{
    if (argc != 2)
        return 0;
    const std::string name = argv[1];
    if (!ResetTool::isStorableName(name)) {
        std::fprintf(stderr, "Pyloner: a camera name cannot contain line breaks; the name was left unchanged\n");
        return kNameRefused;
    }
    const std::string folder = std::filesystem::path(ModulePath::executable()).parent_path().string();
    const std::string filter = folder + "/" + ResetTool::kFilterModule;
    const std::string nameFile = ResetTool::nameFilePath();

    runRegistrar(folder, {"/u", "/s", filter});
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(nameFile).parent_path(), ec);
    WritePrivateProfileString("filtername", "name", name.c_str(), nameFile.c_str());
    runRegistrar(folder, {"/s", filter});
    return 0;
}
