#pragma once

#include <string>

// Installs a downloaded package next to the installed version: checks the
// manifest's signature, refuses anything not newer than the installed
// version, checks the whole package against the manifest, unpacks exactly
// the checked file into a new private version folder and only then points
// "version.ini" at it, in one rename.
class UpdateInstaller
{
public:
    struct Package
    {
        std::string path;          // the package file
        std::string manifestText;  // the manifest as signed
        std::string signature;     // 64 bytes
        std::string publicKey;     // 32 bytes
    };

    // On success returns true and the installed version in `version`;
    // otherwise leaves the installation as it was and says why in `error`.
    static bool install(const std::string& productFolder, const Package& package, std::string& version,
                        std::string& error);

    // The "ver" of the product folder's "version.ini", empty when missing.
    static std::string installedVersion(const std::string& productFolder);

    // Writes "version.ini" whole under another name and moves it over the old one.
    static bool switchVersion(const std::string& productFolder, const std::string& version, std::string& error);
};
