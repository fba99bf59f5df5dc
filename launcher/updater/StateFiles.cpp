/*
 * Reads and replaces whole files through POSIX calls. read() reports no errors: a missing file
 * looks like an empty one, and a read error midway returns the bytes got so far. write() fills a
 * neighbouring ".new" file and renames it into place, so the old contents stay until the new ones
 * are complete.
 */
#include "launcher/updater/StateFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string StateFiles::read(const std::string& path, std::size_t limit)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the fstat() below then
    // turns away what is not a plain file.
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
    // O_EXCL fails on an existing name, so a leftover has to be unlinked first.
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
    // Synced before the rename, so that the final name does not come to stand for data not yet on
    // disk.
    const bool written = done == bytes.size() && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        return false;
    }
    // rename() replaces a link of that name, never what it points to.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
