/*
 * Implements a lock between processes with flock() on a file named after the mutex. The
 * constructor tries once without waiting, and owning the mutex is the same as keeping fd_ open.
 */
#include "platform/win32/NamedMutex.h"

#include "platform/win32/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NamedMutex::runtimeFolder(std::string* problem)
{
    return RuntimeFolder::find("/tmp", problem);
}

std::string NamedMutex::lockFilePath(const std::string& name)
{
    const std::string folder = runtimeFolder();
    return folder.empty() ? std::string() : folder + "/" + name + ".lock";
}

NamedMutex::NamedMutex(const std::string& name)
    : name_(name)
{
    take();
}

bool NamedMutex::take()
{
    if (fd_ >= 0)
        return true;
    const std::string path = lockFilePath(name_);
    if (path.empty())
        return false;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        fd_ = fd;
        return true;
    }
    // Read before close(), which may change errno. EWOULDBLOCK means another descriptor holds the
    // lock; other failures say nothing of an owner.
    alreadyExisted_ = errno == EWOULDBLOCK;
    close(fd);
    return false;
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
    // Makes a second release do nothing and lets take() try again.
    fd_ = -1;
}
