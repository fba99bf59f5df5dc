// crashpost key:/f=<report name>
//
// Started by the crash handler after it wrote a report into the dump folder.
// It takes the report's name (never a path: the report must lie in the dump
// folder itself), checks that the report is there and records its name in
// "reports.txt" beside it, so the reports of past crashes can be found in one
// place, and tells the user where the report is. Nothing is sent anywhere.

#include "platform/basekit/AppPaths.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kArgumentPrefix[] = "key:/f=";

bool acceptableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\n') == std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument.rfind(kArgumentPrefix, 0) != 0) {
        std::fprintf(stderr, "usage: crashpost %s<report name>\n", kArgumentPrefix);
        return 2;
    }
    const std::string name = argument.substr(sizeof kArgumentPrefix - 1);
    if (!acceptableName(name)) {
        std::fprintf(stderr, "crashpost: not a report name: %s\n", name.c_str());
        return 2;
    }

    const std::string folder = ov::common::tools::get_app_data_directory_utf8("vantiro/dump");
    const std::string path = folder + "/" + name;
    struct stat info { };
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "crashpost: no crash report %s\n", path.c_str());
        return 1;
    }

    const std::string listPath = folder + "/reports.txt";
    int fd = open(listPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "crashpost: cannot write %s: %s\n", listPath.c_str(), std::strerror(errno));
        return 1;
    }
    const std::string line = name + "\n";
    const bool written = write(fd, line.data(), line.size()) == ssize_t(line.size());
    close(fd);
    if (!written) {
        std::fprintf(stderr, "crashpost: cannot write %s\n", listPath.c_str());
        return 1;
    }
    std::fprintf(stderr, "Vantiro stopped unexpectedly. A crash report was saved to %s\n", path.c_str());
    return 0;
}
