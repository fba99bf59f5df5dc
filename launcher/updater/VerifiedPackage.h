#pragma once

#include "launcher/updater/PackageManifest.h"

#include <string>

// A package file opened once and checked whole against its manifest. The
// open descriptor is what gets unpacked afterwards, so the bytes checked
// are the bytes installed: the file is never opened again by name.
class VerifiedPackage
{
public:
    VerifiedPackage() = default;
    VerifiedPackage(const VerifiedPackage&) = delete;
    VerifiedPackage& operator=(const VerifiedPackage&) = delete;
    VerifiedPackage(VerifiedPackage&& other) noexcept;
    VerifiedPackage& operator=(VerifiedPackage&& other) noexcept;
    ~VerifiedPackage();

    // Opens `path` (a regular file, not a link) and checks its size and
    // SHA-256. On failure the result is not valid and `error` says why.
    static VerifiedPackage open(const std::string& path, const PackageManifest& manifest, std::string& error);

    bool valid() const { return fd_ >= 0; }
    // Positioned at the start of the file.
    int fd() const { return fd_; }

    // Lower-case hex SHA-256 of everything readable from `fd` from its
    // current position; empty on a read error.
    static std::string sha256Hex(int fd);

private:
    int fd_ = -1;
};
