#pragma once

#include "launcher/updater/UpdateFailure.h"

#include <string>

// Installs a downloaded package next to the installed version: checks the
// manifest's signature, refuses anything not newer than the installed
// version (a repair also takes the installed version itself, never an
// older one), checks the whole package against the manifest, unpacks
// exactly the checked file into a new private version folder and only then
// points "version.ini" at it, in one rename.
class UpdateInstaller
{
public:
    enum class Mode { Update, Repair };

    struct Package
    {
        std::string path;          // the package file
        std::string manifestText;  // the manifest as signed
        std::string signature;     // 64 bytes
        std::string publicKey;     // 32 bytes
    };

    // On success returns true and the installed version in `version`;
    // otherwise leaves the installation as it was and says why in `error`
    // (and, when asked, in `why`).
    static bool install(const std::string& productFolder, const Package& package, std::string& version,
                        std::string& error, Mode mode = Mode::Update, UpdateFailure::Kind* why = nullptr);

    // Whether `offered` may replace `installed`: newer, or in a repair the
    // same version, or any version when `installed` names none that can be
    // read; never the folderless version. Otherwise `why` says which refusal
    // it is.
    static bool acceptable(const std::string& offered, const std::string& installed, Mode mode,
                           UpdateFailure::Kind& why);

    // The "ver" of the product folder's "version.ini", empty when missing.
    static std::string installedVersion(const std::string& productFolder);

    // Writes "version.ini" whole under another name and moves it over the
    // old one; it names the version it replaces as "previous", whose folder
    // is then kept (see VersionFolders).
    static bool switchVersion(const std::string& productFolder, const std::string& version, std::string& error);

    // The "previous" of the product folder's "version.ini", empty when missing.
    static std::string previousVersion(const std::string& productFolder);
};
