#pragma once

#include "ui/effects/store/EffectPackageNames.h"

#include <QString>

#include <functional>
#include <string>

// Puts a downloaded effect package in place. The archive is unpacked into a
// scratch folder beside the effect's category; only when it unpacked whole
// and brought the effect's own file does the new folder take the place of
// the old one. Any failure leaves the effect as it was.
class EffectPackageInstaller {
public:
    enum class Result {
        Installed,
        UnpackFailed, // damaged archive, an entry outside the folder, or over the limits
        EffectFileMissing, // the archive did not bring the effect's file
        SwapFailed, // the folders could not be exchanged
    };

    // Unpacks an archive below a folder; true only when every entry landed
    // inside it whole (the zip reader's extractZipToFolder).
    using Unpack = std::function<bool(const std::string& archive, const std::string& folder)>;

    static Result install(const QString& packageFile, const EffectPackageNames& names, const Unpack& unpack);
};
