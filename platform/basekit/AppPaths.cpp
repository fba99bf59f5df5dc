#include "platform/basekit/AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace ov::common::tools {
namespace {

// Empty when the user has no home folder we can know of: never a shared
// folder in its place, where another user could plant our files first.
std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return pw->pw_dir;
    return {};
}

// The XDG variable when it holds an absolute path (the rules ignore a
// relative value), else `fallback` under the home folder; empty without both.
std::string xdgFolder(const char* variable, const char* fallback)
{
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/')
        return xdg;
    const std::string home = homeDirectory();
    return home.empty() ? std::string() : home + fallback;
}

std::string dataHome()
{
    return xdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string stateHome()
{
    return xdgFolder("XDG_STATE_HOME", "/.local/state");
}

std::string joinRelative(const std::string& base, const std::string& relative)
{
    if (base.empty())
        return {};
    std::string rel = relative;
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    while (!rel.empty() && rel.front() == '/')
        rel.erase(rel.begin());
    if (rel.empty())
        return base;
    return base + "/" + rel;
}

} // namespace

std::string get_state_directory_utf8(const std::string& relative)
{
    return joinRelative(stateHome(), relative);
}

std::string get_app_data_directory_utf8(const std::string& relative)
{
    return joinRelative(dataHome(), relative);
}

std::string user_folders_problem()
{
    if (!dataHome().empty() && !stateHome().empty())
        return {};
    return "this user has no home folder (HOME is unset and the user has no entry in the password database); "
           "set HOME, or XDG_DATA_HOME and XDG_STATE_HOME, to a folder of your own";
}

std::string config_directory_utf8()
{
    return get_app_data_directory_utf8("vantiro\\config");
}

std::string get_app_path_utf8()
{
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

std::string get_app_directory_utf8()
{
    return std::filesystem::path(get_app_path_utf8()).parent_path().string();
}

std::string get_app_name_utf8()
{
    return std::filesystem::path(get_app_path_utf8()).filename().string();
}

std::string make_private_temp_directory(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

} // namespace ov::common::tools
