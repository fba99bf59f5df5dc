/*
 * Picks the folder for the user's runtime files and refuses one that other users could reach. find
 * takes the folder from the environment or makes one under the fallback base, and either must pass
 * problemOf, which returns the reason for a refusal as text, or an empty string.
 */
#include "platform/win32/RuntimeFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string modeText(mode_t mode)
{
    // Holds four octal digits and the terminating zero, for example "0755".
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

void say(std::string* problem, const std::string& text)
{
    if (problem)
        *problem = text;
}

} // namespace

std::string RuntimeFolder::problemOf(const std::string& folder)
{
    // The folder itself, never what a link of someone else's leads to.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat link { };
    // The first open refuses a link, so a link is looked at on its own and followed only when this
    // user owns it.
    if (fd < 0 && ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (link.st_uid != ::getuid())
            return folder + " is a link of another user (uid " + std::to_string(link.st_uid) + ")";
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (fd < 0)
        return folder + " is not a folder (" + std::strerror(errno) + ")";
    // Checks the opened descriptor, not the path, so owner and mode belong to one and the same
    // folder even if the path changes meanwhile.
    struct stat st { };
    const bool checked = ::fstat(fd, &st) == 0;
    ::close(fd);
    if (!checked)
        return "cannot check " + folder + ": " + std::strerror(errno);
    if (st.st_uid != ::getuid())
        return folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    // Any permission bit of group or others refuses the folder: 0700 passes, 0750 does not.
    if ((st.st_mode & 077) != 0)
        return folder + " is open to other users (mode " + modeText(st.st_mode) + ")";
    return {};
}

std::string RuntimeFolder::find(const std::string& fallbackBase, std::string* problem)
{
    if (const char* given = std::getenv("XDG_RUNTIME_DIR"); given && given[0] == '/') {
        const std::string folder = given;
        // A given folder that fails is an error and does not lead to the fallback; only an unset,
        // empty or relative value does.
        if (const std::string why = problemOf(folder); !why.empty()) {
            say(problem,
                "the runtime folder XDG_RUNTIME_DIR=" + folder + " cannot be used: " + why
                    + "; set XDG_RUNTIME_DIR to a folder of your own that only you can enter (mode 0700)");
            return {};
        }
        return folder;
    }
    const std::string folder = fallbackBase + "/vantiro-runtime-" + std::to_string(::getuid());
    // An existing folder is fine here, as an earlier run may have made it; problemOf then checks
    // whose it is.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        say(problem, "cannot make the folder " + folder + ": " + std::strerror(errno) + "; set XDG_RUNTIME_DIR");
        return {};
    }
    if (const std::string why = problemOf(folder); !why.empty()) {
        // Depends on the wording in problemOf: change the phrase in both places, or the chmod hint
        // is lost.
        const bool open = why.find("open to other users") != std::string::npos;
        say(problem,
            why + (open ? "; run chmod 700 on it or set XDG_RUNTIME_DIR" : "; remove it or set XDG_RUNTIME_DIR"));
        return {};
    }
    return folder;
}
