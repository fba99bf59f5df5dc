#include "tests/app/zip/ZipFixtures.h"

#include "platform/win32/Process.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
bool runQuietly(const std::string& program, const std::vector<std::string>& args, const std::string& folder)
{
    return Process::wait(Process::start(program, args, folder), 60000) == 0;
}
} // namespace

bool runZip(const std::string& folder, const std::vector<std::string>& args)
{
    return runQuietly("/usr/bin/zip", args, folder);
}

bool craftZip(const std::string& path, const std::string& body)
{
    const std::string script = "import sys, zipfile, struct, zlib\n"
                               "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
        + body + "\nz.close()\n";
    return runQuietly("/usr/bin/python3", {"-c", script, path}, {});
}

std::size_t firstItemDataOffset(const std::string& archive)
{
    auto little16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(archive[at]))
            | static_cast<std::size_t>(static_cast<unsigned char>(archive[at + 1])) << 8;
    };
    return 30 + little16(26) + little16(28);
}

std::vector<std::string> listTree(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        std::string relative = fs::relative(item.path(), folder).string();
        if (item.is_directory() && !item.is_symlink())
            relative += '/';
        paths.push_back(relative);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}
