#include "platform/shm/SharedSection.h"

#include "platform/shm/MappingGuard.h"
#include "platform/win32/RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSize = sizeof(SharedFrameArea);

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// Lock files live in the user's runtime folder; without one, in a private
// folder of our own under $TMPDIR or /tmp. A folder that another user made,
// or that others may write into, would let them hold or remove our locks and
// so disable the camera: it is refused, saying why.
std::string lockFolder(std::string* error)
{
    const char* tmp = std::getenv("TMPDIR");
    return RuntimeFolder::find(tmp && tmp[0] == '/' ? tmp : "/tmp", error);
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

namespace {

// The object of the design's name, when this user may use it: fd >= 0.
// `takenBy` is set to the owner's uid when another user holds the name.
int openDesignObject(const std::string& name, bool create, uid_t& takenBy, std::string& cause)
{
    const int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    struct stat st { };
    if (fd < 0) {
        cause = std::strerror(errno);
        if (errno == EACCES && stat(("/dev/shm" + name).c_str(), &st) == 0 && st.st_uid != getuid())
            takenBy = st.st_uid;
        return -1;
    }
    if (fstat(fd, &st) == 0 && st.st_uid != getuid()) {
        takenBy = st.st_uid;
        close(fd);
        return -1;
    }
    return fd;
}

// A file of the same name in our own runtime folder, which no other user can
// enter: nobody can take it first.
int openOwnFile(const std::string& path, bool create, std::string& cause)
{
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), 0600);
    struct stat st { };
    if (fd < 0) {
        cause = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        cause = "it is not a plain file";
        close(fd);
        return -1;
    }
    return fd;
}

bool isOwnFile(const std::string& path)
{
    struct stat st { };
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
}

} // namespace

std::unique_ptr<SharedSection> SharedSection::attach(std::string* error, std::string* notice)
{
    const std::string folder = lockFolder(error);
    if (folder.empty())
        return nullptr;
    std::unique_ptr<SharedSection> section(new (std::nothrow) SharedSection);
    if (!section) {
        setError(error, "out of memory");
        return nullptr;
    }
    section->name_ = objectName();
    const std::string base = folder + "/" + section->name_.substr(1);
    section->initLockFd_ = openLockFile(base + ".init.lock");
    section->holderLockFd_ = openLockFile(base + ".lock");
    if (section->initLockFd_ < 0 || section->holderLockFd_ < 0) {
        setError(error, "cannot open the lock files " + base + ".lock: " + std::strerror(errno));
        return nullptr;
    }

    // Loaders and leavers take turns; the holders' shared locks say whether
    // anyone still uses the area.
    if (lockRetrying(section->initLockFd_, LOCK_EX) != 0) {
        setError(error, "cannot lock " + base + ".init.lock: " + std::strerror(errno));
        return nullptr;
    }
    const bool first = flock(section->holderLockFd_, LOCK_EX | LOCK_NB) == 0;

    // The area is the object of the design's name in /dev/shm. Another user
    // can create that name first (the folder is open to all, and only its
    // owner can remove it again): then it is a file of the same name in our
    // runtime folder. The first holder decides; later holders find the file
    // there exactly while the holders use it.
    const std::string ownFile = base;
    uid_t takenBy = getuid();
    int fd = -1;
    std::string cause;
    if (first) {
        fd = openDesignObject(section->name_, true, takenBy, cause);
        if (fd >= 0) {
            unlink(ownFile.c_str());
        } else if (takenBy != getuid()) {
            fd = openOwnFile(ownFile, true, cause);
            section->filePath_ = ownFile;
        }
        // Truncating to nothing and back gives an all-zero object, whatever a
        // crashed holder left in it.
        if (fd >= 0 && (!ownedByUs(fd) || ftruncate(fd, 0) != 0 || ftruncate(fd, kSize) != 0)) {
            cause = "it is open to others or cannot be sized";
            close(fd);
            fd = -1;
        }
    } else {
        if (isOwnFile(ownFile)) {
            fd = openOwnFile(ownFile, false, cause);
            section->filePath_ = ownFile;
        } else {
            fd = openDesignObject(section->name_, false, takenBy, cause);
        }
        struct stat st { };
        if (fd >= 0 && (!ownedByUs(fd) || fstat(fd, &st) != 0 || std::size_t(st.st_size) != kSize)) {
            cause = "it is open to others or has the wrong size";
            close(fd);
            fd = -1;
        }
    }
    if (takenBy != getuid() && notice)
        *notice = "the shared frame area /dev/shm" + section->name_ + " belongs to another user (uid "
            + std::to_string(takenBy) + "); the camera uses " + ownFile + " instead";
    void* map = MAP_FAILED;
    if (fd >= 0) {
        map = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED)
            cause = std::strerror(errno);
        close(fd);
    }
    if (map == MAP_FAILED) {
        const std::string where = section->filePath_.empty() ? "/dev/shm" + section->name_ : section->filePath_;
        setError(error, "cannot use the shared frame area " + where + ": " + cause
                + "; end every program that uses the camera, then remove it");
        flock(section->holderLockFd_, LOCK_UN);
        flock(section->initLockFd_, LOCK_UN);
        return nullptr;
    }
    section->area_ = static_cast<SharedFrameArea*>(map);
    MappingGuard::watch(map, kSize);
    if (first) {
        section->area_->requestedWidth = SharedFrameArea::kLoadWidth;
        section->area_->requestedHeight = SharedFrameArea::kLoadHeight;
    }
    lockRetrying(section->holderLockFd_, LOCK_SH);
    flock(section->initLockFd_, LOCK_UN);
    return section;
}

bool SharedSection::cut() const
{
    return MappingGuard::cut(area_);
}

void SharedSection::removeArea() const
{
    if (filePath_.empty())
        shm_unlink(name_.c_str());
    else
        unlink(filePath_.c_str());
}

void SharedSection::leave()
{
    if (initLockFd_ < 0 || holderLockFd_ < 0 || !area_ || lockRetrying(initLockFd_, LOCK_EX) != 0)
        return;
    if (flock(holderLockFd_, LOCK_EX | LOCK_NB) == 0)
        removeArea();
    // No longer a holder: the next loader is the first and makes the area anew.
    flock(holderLockFd_, LOCK_UN);
    flock(initLockFd_, LOCK_UN);
    close(holderLockFd_);
    holderLockFd_ = -1;
}

SharedSection::~SharedSection()
{
    MappingGuard::forget(area_);
    if (initLockFd_ >= 0 && lockRetrying(initLockFd_, LOCK_EX) == 0) {
        if (area_)
            munmap(area_, kSize);
        // The last holder removes the object; the next first loader makes it anew.
        if (area_ && holderLockFd_ >= 0 && flock(holderLockFd_, LOCK_EX | LOCK_NB) == 0)
            removeArea();
        flock(initLockFd_, LOCK_UN);
    } else if (area_) {
        munmap(area_, kSize);
    }
    if (holderLockFd_ >= 0)
        close(holderLockFd_);
    if (initLockFd_ >= 0)
        close(initLockFd_);
}
