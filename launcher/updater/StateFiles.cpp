#include "launcher/updater/StateFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = 0700;

std::string modeText(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

} // namespace

bool StateFiles::ownFolder(const std::string& folder, std::string& error)
{
    if (folder.empty() || folder.front() != '/') {
        error = "no folder for the updater's files";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    if (::mkdir(folder.c_str(), kOwnerOnly) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    // Opened without following a link: the checks below are of the folder
    // itself, and the mode is changed on that same folder.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = folder + " is not a folder (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (ok && st.st_uid != ::getuid()) {
        error = folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
        ok = false;
    } else if (ok && (st.st_mode & 077) != 0
               && (::fchmod(fd, kOwnerOnly) != 0 || ::fstat(fd, &st) != 0 || (st.st_mode & 077) != 0)) {
        error = folder + " is open to other users (mode " + modeText(st.st_mode) + ") and cannot be closed to them";
        ok = false;
    } else if (!ok) {
        error = "cannot check " + folder + ": " + std::strerror(errno);
    }
    ::close(fd);
    return ok;
}

std::string StateFiles::read(const std::string& path, std::size_t limit)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        char buffer[65536];
        while (bytes.size() < limit) {
            const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

bool StateFiles::write(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".new";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // rename() replaces a link of that name, never what it points to.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
