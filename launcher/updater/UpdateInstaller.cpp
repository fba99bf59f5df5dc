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

std::string UpdateInstaller::installedVersion(const std::string& productFolder)
{
    std::ifstream in(productFolder + "/version.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return UpdateConfigText::value(text.str(), "config", "ver", "", 63);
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
    const std::string text = "[config]\nver=" + version + "\n";
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot switch " + path + " to " + version;
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool UpdateInstaller::install(const std::string& productFolder, const Package& package, std::string& version,
                              std::string& error)
{
    if (!PackageManifest::signatureHolds(package.manifestText, package.signature, package.publicKey)) {
        error = "the package manifest is not signed by the update key";
        return false;
    }
    const auto manifest = PackageManifest::parse(package.manifestText);
    if (!manifest) {
        error = "the package manifest is incomplete";
        return false;
    }
    const std::string installed = installedVersion(productFolder);
    if (strcasecmp(manifest->version.c_str(), kFolderlessVersion) == 0
        || !VersionOrder::isNewer(manifest->version, installed)) {
        error = "the package version " + manifest->version + " is not newer than the installed version "
                + (installed.empty() ? std::string("(none)") : installed);
        return false;
    }
    VerifiedPackage verified = VerifiedPackage::open(package.path, *manifest, error);
    if (!verified.valid())
        return false;

    // Unpacked under a working name first: the version folder appears only
    // whole. A folder of that version left by an earlier attempt is not the
    // running version (it is newer than it), so it is replaced.
    namespace fs = std::filesystem;
    const fs::path working = fs::path(productFolder) / ("." + manifest->version + ".unpacking");
    const fs::path target = fs::path(productFolder) / manifest->version;
    std::error_code ec;
    fs::remove_all(working, ec);
    if (!TarUnpacker::unpack(verified.fd(), working, error))
        return false;
    fs::remove_all(target, ec);
    if (std::rename(working.c_str(), target.c_str()) != 0) {
        error = "cannot move the unpacked version to " + target.string() + ": " + std::strerror(errno);
        fs::remove_all(working, ec);
        return false;
    }
    if (!switchVersion(productFolder, manifest->version, error))
        return false;
    version = manifest->version;
    return true;
}
