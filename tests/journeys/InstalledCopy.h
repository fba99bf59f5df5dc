#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// A copy of the built installation (the launcher beside its version folder)
// in a folder of its own, removed when the test ends: a journey may spoil
// its version.ini without touching the build's.
struct InstalledCopy {
    InstalledCopy()
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/vantiro-install-XXXXXX";
        if (const char* made = ::mkdtemp(pattern))
            root = made;
        const fs::path built(VANTIRO_INSTALL_ROOT);
        version = fs::path(VANTIRO_VERSION_DIR).filename().string();
        fs::copy_file(built / "vantiro", fs::path(root) / "vantiro");
        fs::copy(built / version, fs::path(root) / version, fs::copy_options::recursive);
    }
    ~InstalledCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    InstalledCopy(const InstalledCopy&) = delete;
    InstalledCopy& operator=(const InstalledCopy&) = delete;

    std::string root; // the folder the launcher and version.ini lie in
    std::string version; // the name of the installed version's folder
};
