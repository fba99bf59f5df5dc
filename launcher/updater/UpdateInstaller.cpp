#include "launcher/updater/UpdateInstaller.h"

#include "launcher/updater/PackageManifest.h"
#include "launcher/updater/TarUnpacker.h"
#include "launcher/updater/UpdateConfigText.h"
#include "launcher/updater/VerifiedPackage.h"
#include "launcher/updater/VersionOrder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The version whose library lies in the product folder itself; never a
// folder to unpack into.
constexpr const char* kFolderlessVersion = "1.0.2014.8888";

} // namespace

namespace {

std::string versionIniValue(const std::string& productFolder, const char* key)
{
    std::ifstream in(productFolder + "/version.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return UpdateConfigText::value(text.str(), "config", key, "", 63);
}

} // namespace

std::string UpdateInstaller::installedVersion(const std::string& productFolder)
{
    return versionIniValue(productFolder, "ver");
}

std::string UpdateInstaller::previousVersion(const std::string& productFolder)
{
    return versionIniValue(productFolder, "previous");
}

bool UpdateInstaller::acceptable(const std::string& offered, const std::string& installed, Mode mode,
                                 UpdateFailure::Kind& why)
{
    if (strcasecmp(offered.c_str(), kFolderlessVersion) == 0) {
        why = UpdateFailure::Kind::NotSigned;
        return false;
    }
    if (VersionOrder::isNewer(offered, installed))
        return true;
    // A version.ini that names no version cannot be compared with: any
    // signed version is put in place rather than refused for ever.
    if (!VersionOrder::wellFormed(installed) && VersionOrder::wellFormed(offered))
        return true;
    const bool same = VersionOrder::isSame(offered, installed);
    if (same && mode == Mode::Repair)
        return true;
    why = same ? UpdateFailure::Kind::UpToDate : UpdateFailure::Kind::Older;
    return false;
}

bool UpdateInstaller::switchVersion(const std::string& productFolder, const std::string& version, std::string& error)
{
    const std::string path = productFolder + "/version.ini";
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + std::strerror(errno);
        return false;
    }
    // The version this one replaces stays known; a repair of the same
    // version, or of a text that names no version, keeps the one named
    // before.
    const std::string installed = installedVersion(productFolder);
    const std::string previous
        = installed != version && VersionOrder::wellFormed(installed) ? installed : previousVersion(productFolder);
    std::string text = "[config]\nver=" + version + "\n";
    if (!previous.empty())
        text += "previous=" + previous + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot switch " + path + " to " + version;
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool UpdateInstaller::install(const std::string& productFolder, const Package& package, std::string& version,
                              std::string& error, Mode mode, UpdateFailure::Kind* why)
{
    UpdateFailure::Kind kind = UpdateFailure::Kind::NotInstalled;
    const auto refuse = [&](UpdateFailure::Kind k) {
        if (why)
            *why = k;
        return false;
    };
    if (!PackageManifest::signatureHolds(package.manifestText, package.signature, package.publicKey)) {
        error = "the package manifest is not signed by the update key";
        return refuse(UpdateFailure::Kind::NotSigned);
    }
    const auto manifest = PackageManifest::parse(package.manifestText);
    if (!manifest) {
        error = "the package manifest is incomplete";
        return refuse(UpdateFailure::Kind::NotSigned);
    }
    const std::string installed = installedVersion(productFolder);
    if (!acceptable(manifest->version, installed, mode, kind)) {
        error = "the package version " + manifest->version + " is not newer than the installed version "
                + (installed.empty() ? std::string("(none)") : installed);
        return refuse(kind);
    }
    VerifiedPackage verified = VerifiedPackage::open(package.path, *manifest, error);
    if (!verified.valid())
        return refuse(UpdateFailure::Kind::Damaged);

    // Unpacked under a working name first: the version folder appears only
    // whole. A folder of a newer version left by an earlier attempt is not
    // the running version, so it is replaced; a repair's own version is set
    // aside first and removed once the new folder is in its place.
    namespace fs = std::filesystem;
    const fs::path working = fs::path(productFolder) / ("." + manifest->version + ".unpacking");
    const fs::path aside = fs::path(productFolder) / ("." + manifest->version + ".replaced");
    const fs::path target = fs::path(productFolder) / manifest->version;
    std::error_code ec;
    fs::remove_all(working, ec);
    fs::remove_all(aside, ec);
    if (!TarUnpacker::unpack(verified.fd(), working, error))
        return refuse(UpdateFailure::Kind::NotInstalled);
    if (fs::exists(fs::symlink_status(target, ec)) && std::rename(target.c_str(), aside.c_str()) != 0) {
        error = "cannot set " + target.string() + " aside: " + std::strerror(errno);
        fs::remove_all(working, ec);
        return refuse(UpdateFailure::Kind::NotInstalled);
    }
    if (std::rename(working.c_str(), target.c_str()) != 0) {
        error = "cannot move the unpacked version to " + target.string() + ": " + std::strerror(errno);
        fs::remove_all(working, ec);
        std::rename(aside.c_str(), target.c_str());
        return refuse(UpdateFailure::Kind::NotInstalled);
    }
    fs::remove_all(aside, ec);
    if (!switchVersion(productFolder, manifest->version, error))
        return refuse(UpdateFailure::Kind::NotInstalled);
    version = manifest->version;
    return true;
}
