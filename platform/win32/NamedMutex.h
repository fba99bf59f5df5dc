#pragma once

#include <string>

// A mutex that all of the user's processes see by name: a lock file in the
// runtime folder, locked exclusively by its owner. The lock goes with the
// owning process, so a crashed owner never leaves the name taken; the
// descriptor is closed on exec, so programs we start do not hold it.
class NamedMutex {
public:
    // Creates the mutex and takes it as the initial owner. When another
    // owner holds it, the object reports that it already existed and owns
    // nothing.
    explicit NamedMutex(const std::string& name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool owned() const { return fd_ >= 0; }
    // Tries again to become the owner (the owner may have ended since);
    // true when this object owns the mutex now.
    bool take();
    // Gives the name up before the process ends.
    void release();
    bool alreadyExisted() const { return alreadyExisted_; }

    // $XDG_RUNTIME_DIR, or else a private folder of our own under /tmp
    // (RuntimeFolder); empty, with `problem` saying why, when it is not the
    // user's alone. No mutex is then created, and none reports it existed.
    static std::string runtimeFolder(std::string* problem = nullptr);
    static std::string lockFilePath(const std::string& name);

private:
    std::string name_;
    int fd_ = -1;
    bool alreadyExisted_ = false;
};
