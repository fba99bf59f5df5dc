/*
 * Makes or inspects a folder through an open descriptor, so the owner and mode examined belong to
 * the same object that is then narrowed or handed out, whatever happens to its name meanwhile.
 * make() narrows a mode that gives others any access, while openChecked() changes nothing and
 * refuses only a folder others can write to; check() is openChecked() with the descriptor closed
 * again. checkFile() applies the owner and write rules to a file the caller has already opened.
 */
#include "platform/basekit/OwnFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kOwnerOnly = 0700;
// Reading by others is accepted where this mask is used: 0755 passes, 0775 does not.
constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;

// Opened without following a link: what is checked (and narrowed) is the
// folder itself.
int openFolder(const std::string& folder)
{
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::string ownerProblem(const std::string& path, const struct stat& st)
{
    if (st.st_uid == ::getuid())
        return {};
    return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
}

} // namespace

std::string OwnFolder::modeText(unsigned mode)
{
    char text[8];
    // The mask drops the file type bits, so a folder's st_mode of 040755 reads "0755".
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}

bool OwnFolder::make(const std::string& folder, std::string& error, unsigned* narrowedFrom)
{
    if (narrowedFrom)
        *narrowedFrom = 0;
    if (folder.empty() || folder.front() != '/') {
        error = "no folder to keep the files in (\"" + folder + "\" is not an absolute path)";
        return false;
    }
    std::error_code ec;
    // A failure here needs no test of its own: with the parent missing, mkdir() below fails and
    // names the cause. Only the last folder is made with 0700; those above it get the default
    // mode.
    std::filesystem::create_directories(std::filesystem::path(folder).parent_path(), ec);
    // The mode is given at creation, so a new folder is at no moment open to others. A name that
    // already exists is no failure yet; the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), kOwnerOnly) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    int fd = openFolder(folder);
    struct stat link { };
    // A link of this user's own may lead to the folder (a data folder kept
    // on another disk); the folder it leads to is held to the same checks.
    if (fd < 0 && ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid == ::getuid())
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = folder + " is not a folder (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = "cannot check " + folder + ": " + std::strerror(errno);
    } else if (error = ownerProblem(folder, st); !error.empty()) {
        ok = false;
    } else if ((st.st_mode & 077) != 0) {
        // Kept now, because the second fstat() below overwrites `st`.
        const mode_t before = st.st_mode & 07777;
        // The mode is read back after fchmod(), since some file systems report success without
        // keeping the new bits.
        if (::fchmod(fd, kOwnerOnly) != 0 || ::fstat(fd, &st) != 0 || (st.st_mode & 077) != 0) {
            error = folder + " is open to other users (mode " + modeText(before) + ") and cannot be closed to them";
            ok = false;
        } else if (narrowedFrom) {
            *narrowedFrom = before;
        }
    }
    ::close(fd);
    return ok;
}

bool OwnFolder::check(const std::string& folder, std::string& error)
{
    const int fd = openChecked(folder, error);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int OwnFolder::openChecked(const std::string& folder, std::string& error)
{
    int fd = openFolder(folder);
    // As make() takes it: a link of this user's own may lead to the folder,
    // which is held to the same checks.
    struct stat link { };
    if (fd < 0 && ::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid == ::getuid())
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = folder + " is not a folder (" + std::strerror(errno) + ")";
        return -1;
    }
    struct stat st { };
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = "cannot check " + folder + ": " + std::strerror(errno);
    } else if (error = ownerProblem(folder, st); !error.empty()) {
        ok = false;
    } else if ((st.st_mode & kOthersWrite) != 0) {
        error = folder + " can be written by other users (mode " + modeText(st.st_mode) + ")";
        ok = false;
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool OwnFolder::checkFile(int fd, const std::string& path, std::string& error)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        error = "cannot check " + path + ": " + std::strerror(errno);
        return false;
    }
    // Folders, pipes and devices are turned away before owner and mode are looked at.
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a plain file";
        return false;
    }
    // The assignment also clears a message left in `error` by an earlier call.
    if (error = ownerProblem(path, st); !error.empty())
        return false;
    if ((st.st_mode & kOthersWrite) != 0) {
        error = path + " can be written by other users (mode " + modeText(st.st_mode) + ")";
        return false;
    }
    return true;
}
