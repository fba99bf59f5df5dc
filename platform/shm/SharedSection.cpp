#include "platform/shm/SharedSection.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSize = sizeof(SharedFrameArea);

// Lock files live in the user's runtime folder; without one, in a private
// folder of our own under /tmp.
std::string lockFolder()
{
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && dir[0] == '/')
        return dir;
    std::string dir = "/tmp/vantiro-runtime-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    struct stat st { };
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return {};
    return dir;
}

int openLockFile(const std::string& path)
{
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

int lockRetrying(int fd, int operation)
{
    int rc;
    do
        rc = flock(fd, operation);
    while (rc != 0 && errno == EINTR);
    return rc;
}

bool ownedByUs(int fd)
{
    struct stat st { };
    return fstat(fd, &st) == 0 && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::string SharedSection::objectName()
{
    if (const char* name = std::getenv("VANTIRO_SHM_NAME"); name && *name) {
        std::string n = name;
        // A POSIX name is one component: a leading slash and no other.
        std::string body;
        for (char c : n)
            if (c != '/')
                body.push_back(c);
        if (!body.empty())
            return "/" + body;
    }
    return "/vantiro-OvShared-" + std::to_string(getuid());
}

std::unique_ptr<SharedSection> SharedSection::attach()
{
    const std::string folder = lockFolder();
    if (folder.empty())
        return nullptr;
    std::unique_ptr<SharedSection> section(new (std::nothrow) SharedSection);
    if (!section)
        return nullptr;
    section->name_ = objectName();
    const std::string base = folder + "/" + section->name_.substr(1);
    section->initLockFd_ = openLockFile(base + ".init.lock");
    section->holderLockFd_ = openLockFile(base + ".lock");
    if (section->initLockFd_ < 0 || section->holderLockFd_ < 0)
        return nullptr;

    // Loaders and leavers take turns; the holders' shared locks say whether
    // anyone still uses the area.
    if (lockRetrying(section->initLockFd_, LOCK_EX) != 0)
        return nullptr;
    const bool first = flock(section->holderLockFd_, LOCK_EX | LOCK_NB) == 0;

    int fd = -1;
    if (first) {
        fd = shm_open(section->name_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // Truncating to nothing and back gives an all-zero object, whatever a
        // crashed holder left in it.
        if (fd >= 0 && (!ownedByUs(fd) || ftruncate(fd, 0) != 0 || ftruncate(fd, kSize) != 0)) {
            close(fd);
            fd = -1;
        }
    } else {
        fd = shm_open(section->name_.c_str(), O_RDWR | O_CLOEXEC, 0600);
        struct stat st { };
        if (fd >= 0 && (!ownedByUs(fd) || fstat(fd, &st) != 0 || std::size_t(st.st_size) != kSize)) {
            close(fd);
            fd = -1;
        }
    }
    void* map = fd >= 0 ? mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (fd >= 0)
        close(fd);
    if (map == MAP_FAILED) {
        flock(section->holderLockFd_, LOCK_UN);
        flock(section->initLockFd_, LOCK_UN);
        return nullptr;
    }
    section->area_ = static_cast<SharedFrameArea*>(map);
    if (first) {
        section->area_->requestedWidth = SharedFrameArea::kLoadWidth;
        section->area_->requestedHeight = SharedFrameArea::kLoadHeight;
    }
    lockRetrying(section->holderLockFd_, LOCK_SH);
    flock(section->initLockFd_, LOCK_UN);
    return section;
}

SharedSection::~SharedSection()
{
    if (initLockFd_ >= 0 && lockRetrying(initLockFd_, LOCK_EX) == 0) {
        if (area_)
            munmap(area_, kSize);
        // The last holder removes the object; the next first loader makes it anew.
        if (area_ && holderLockFd_ >= 0 && flock(holderLockFd_, LOCK_EX | LOCK_NB) == 0)
            shm_unlink(name_.c_str());
        flock(initLockFd_, LOCK_UN);
    } else if (area_) {
        munmap(area_, kSize);
    }
    if (holderLockFd_ >= 0)
        close(holderLockFd_);
    if (initLockFd_ >= 0)
        close(initLockFd_);
}
