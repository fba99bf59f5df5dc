#include "platform/basekit/AppPaths.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

namespace ov::common::tools {
namespace {

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string dataHome()
{
    // The XDG rules ignore a relative value.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return xdg;
    return homeDirectory() + "/.local/share";
}

std::string stateHome()
{
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
        return xdg;
    return homeDirectory() + "/.local/state";
}

std::string joinRelative(const std::string& base, const std::string& relative)
{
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
    std::string rel = relative;
    for (char& c : rel)
        if (c == '\\')
            c = '/';
    while (!rel.empty() && rel.front() == '/')
        rel.erase(rel.begin());
    std::string base = dataHome();
    if (rel.empty())
        return base;
    return base + "/" + rel;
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
