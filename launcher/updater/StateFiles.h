#pragma once

#include <cstddef>
#include <string>

// The updater's own files (lock, download record, partial package,
// manifests). They live in a folder only this user can enter (OwnFolder),
// and are opened without following links, so nobody else can plant a file
// there or turn one into a link that sends our writes elsewhere.
class StateFiles
{
public:
    // The file's bytes up to `limit`; empty when it is missing, a link or
    // not a plain file.
    static std::string read(const std::string& path, std::size_t limit);

    // Replaces the file whole (written beside it, then renamed over it),
    // owner-only; never through a link.
    static bool write(const std::string& path, const std::string& bytes);
};
