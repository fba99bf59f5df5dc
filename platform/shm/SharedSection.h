#pragma once

#include "platform/shm/SharedFrameArea.h"

#include <memory>
#include <string>

// The per-user shared-memory object that holds the `SharedFrameArea`
// ("OvShared"). Every holder keeps a shared lock on a lock file for as long
// as it has the area mapped; the first holder (nobody else holds the lock)
// sets the load values while later holders wait, so nobody ever sees a
// half-set area, and a holder that crashed loses its lock with its life.
class SharedSection {
public:
    ~SharedSection();
    SharedSection(const SharedSection&) = delete;
    SharedSection& operator=(const SharedSection&) = delete;

    // Maps the area, setting its load values when this is the first holder.
    // Null when the object cannot be opened or has the wrong size; *error
    // then names the object or folder, the cause and what to do. When
    // another user took the object's name first, the area is a file of that
    // name in this user's runtime folder instead, and *notice says so.
    static std::unique_ptr<SharedSection> attach(std::string* error = nullptr, std::string* notice = nullptr);

    // Gives up this holder's share for a process that ends with the area
    // still mapped (its threads may yet touch it): the last holder removes
    // the object, so nothing stays in /dev/shm once every user is gone.
    void leave();

    SharedFrameArea* area() const { return area_; }
    // Whether another process cut the object short since: the area then
    // holds this process's own zeroed memory (MappingGuard), and the camera
    // gets no engine frames through it; the process goes on.
    bool cut() const;

    // "/vantiro-OvShared-<uid>", or $VANTIRO_SHM_NAME (tests running side by
    // side give every test its own area).
    static std::string objectName();

private:
    SharedSection() = default;
    // The last holder's clean-up: the object, or our own file.
    void removeArea() const;

    SharedFrameArea* area_ = nullptr;
    int initLockFd_ = -1;
    int holderLockFd_ = -1;
    std::string name_;
    // Set when the area is our own file instead of the object of the name.
    std::string filePath_;
};
