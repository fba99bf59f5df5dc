#pragma once

#include <cstdint>
#include <string>

// The record ("install.ini", group "config") that carries a partial
// download across updater runs: the version and size it belongs to.
class DownloadState
{
public:
    // Keeps the partial file only when the record names the same version
    // and size as the server announces now; otherwise removes it. Then
    // records the announced version, size and the product folder. Returns
    // false when the record cannot be written.
    static bool reconcile(const std::string& recordPath, const std::string& partialPath, const std::string& version,
                          std::uint64_t size, const std::string& productFolder);

    // The value of `key` in the record's group "config", or `fallback`.
    static std::string read(const std::string& recordPath, const std::string& key, const std::string& fallback);
};
