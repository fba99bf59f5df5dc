/*
 * Creates folders and files through descriptors, then writes data and times to them. Failures to
 * create a folder are ignored, because it may exist already; the open that follows decides. The
 * functions that open something return a descriptor the caller must close, or -1.
 */
#include "app/zip/ZipOutput.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kFolderMode = 0777;
constexpr mode_t kFileMode = 0666;
constexpr mode_t kWriteBits = 0222;
} // namespace

int openFolderBelow(const std::string& base, const std::vector<std::string>& components)
{
    ::mkdir(base.c_str(), kFolderMode);
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& component : components) {
        if (fd < 0)
            return -1;
        ::mkdirat(fd, component.c_str(), kFolderMode);
        // Opening each component relative to its parent with O_NOFOLLOW makes a symbolic link fail
        // here instead of leading elsewhere. The flag covers only the final name of a path, so a
        // component must hold no slash.
        const int next = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

int openCallerFolder(const std::string& absoluteFolder)
{
    std::error_code ignored;
    std::filesystem::create_directories(absoluteFolder, ignored);
    return ::open(absoluteFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int createOutputFile(int folderFd, const std::string& name, bool readOnly)
{
    // Non-blocking so that a fifo of that name cannot stall the open; only a
    // regular file is written.
    const int fd = ::openat(
        folderFd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode);
    if (fd < 0)
        return -1;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is already open for writing, so taking the bits away, 0644 to 0444, does not
    // stop later writes.
    if (readOnly)
        ::fchmod(fd, st.st_mode & ~kWriteBits);
    return fd;
}

bool writeFully(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest. After a
        // failure, part of the data may already be in the file.
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void setFileTimes(int fd, ZipFileTime access, ZipFileTime modification)
{
    // futimens expects the access time first, then the modification time.
    const timespec times[2] = {fileTimeToTimespec(access), fileTimeToTimespec(modification)};
    ::futimens(fd, times);
}
