// crashpost key:/f=<report name>
//
// Started by the crash handler after it wrote a report into the dump folder.
// It takes the report's name (never a path: the report must lie in the dump
// folder itself), checks that the report is there and records its name in
// "reports.txt" beside it, so the reports of past crashes can be found in one
// place, and tells the user where the report is. Nothing is sent anywhere.

#include "platform/basekit/AppPaths.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kArgumentPrefix[] = "key:/f=";

constexpr const char* kUsage = "Usage: crashpost key:/f=REPORT\n"
                               "       crashpost --help | --version\n"
                               "Started by the crash handler: records the name of the crash report REPORT (a file\n"
                               "in ~/.local/share/vantiro/dump/) once in reports.txt beside it and says where\n"
                               "it is. Nothing is sent anywhere.\n"
                               "Exit status: 0 recorded, 1 no such report or the list cannot be written,\n"
                               "2 bad arguments.\n";

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

bool acceptableName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && std::none_of(name.begin(), name.end(), [](char c) { return isControl(static_cast<unsigned char>(c)); });
}

// A name as the terminal may show it: control characters (escape sequences
// among them) as \xNN.
std::string printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (isControl(c)) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// True when the list already names the report: a crash handler started twice
// for one report must not list it twice.
bool listed(const std::string& listPath, const std::string& name)
{
    const int fd = open(listPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::string text;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, std::size_t(n));
    close(fd);
    return ("\n" + text).find("\n" + name + "\n") != std::string::npos;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string argument = argc == 2 ? argv[1] : "";
    if (argument == "--help" || argument == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argument == "--version") {
        std::printf("crashpost %s\n", VANTIRO_VERSION_STRING);
        return 0;
    }
    if (argument.rfind(kArgumentPrefix, 0) != 0) {
        std::fprintf(stderr, "crashpost: usage: crashpost %sREPORT (see --help)\n", kArgumentPrefix);
        return 2;
    }
    const std::string name = argument.substr(sizeof kArgumentPrefix - 1);
    if (!acceptableName(name)) {
        std::fprintf(stderr, "crashpost: not a report name: %s\n", printable(name).c_str());
        return 2;
    }

    const std::string folder = ov::common::tools::get_app_data_directory_utf8("vantiro/dump");
    const std::string path = folder + "/" + name;
    struct stat info { };
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        std::fprintf(stderr, "crashpost: no crash report %s\n", printable(path).c_str());
        return 1;
    }

    const std::string listPath = folder + "/reports.txt";
    if (listed(listPath, name)) {
        std::fprintf(stderr, "Vantiro stopped unexpectedly. A crash report was saved to %s\n", printable(path).c_str());
        return 0;
    }
    int fd = open(listPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "crashpost: cannot write %s: %s\n", printable(listPath).c_str(), std::strerror(errno));
        return 1;
    }
    const std::string line = name + "\n";
    const bool written = write(fd, line.data(), line.size()) == ssize_t(line.size());
    close(fd);
    if (!written) {
        std::fprintf(stderr, "crashpost: cannot write %s\n", listPath.c_str());
        return 1;
    }
    std::fprintf(stderr, "Vantiro stopped unexpectedly. A crash report was saved to %s\n", printable(path).c_str());
    return 0;
}
