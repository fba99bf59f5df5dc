#include "platform/win32/NamedMutex.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NamedMutex::runtimeFolder()
{
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && dir[0] == '/')
        return dir;
    // Without a runtime folder, one only we can enter: another user must not
    // be able to take our names or plant a socket under them.
    std::string dir = "/tmp/vantiro-runtime-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st { };
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return {};
    return dir;
}

std::string NamedMutex::lockFilePath(const std::string& name)
{
    const std::string folder = runtimeFolder();
    return folder.empty() ? std::string() : folder + "/" + name + ".lock";
}

NamedMutex::NamedMutex(const std::string& name)
{
    const std::string path = lockFilePath(name);
    if (path.empty())
        return;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return;
    }
    alreadyExisted_ = errno == EWOULDBLOCK;
    close(fd);
}

NamedMutex::~NamedMutex()
{
    release();
}

void NamedMutex::release()
{
    // The file stays: removing it while another process waits to lock it
    // would let two owners hold two different files of one name.
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}
