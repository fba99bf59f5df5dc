/*
 * Decides from "version.ini" and the folders on disk which version can start, what is missing when
 * none can, and which old folders may go. A folder counts as a version when its name is a dotted
 * number and its main library is readable. Nothing is cached: each call looks at the disk again.
 */
#include "launcher/updater/VersionFolders.h"

#include "launcher/updater/UpdateInstaller.h"
#include "launcher/updater/VersionOrder.h"

#include <strings.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Does not follow links, so a link to a folder is not taken for a version folder.
bool realFolder(const fs::path& path)
{
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::directory;
}

bool holdsLibrary(const fs::path& folder)
{
    return ::access((folder / VersionFolders::kMainLibraryName).c_str(), R_OK) == 0;
}

} // namespace

bool VersionFolders::startable(const std::string& productFolder)
{
    return missingPart(productFolder).empty();
}

std::string VersionFolders::missingPart(const std::string& productFolder)
{
    const fs::path product(productFolder);
    const std::string version = UpdateInstaller::installedVersion(productFolder);
    // A well-formed version holds only digits and single dots between them, so joining it to the
    // product folder below cannot lead elsewhere.
    if (version.empty() || (strcasecmp(version.c_str(), kFolderlessVersion) != 0 && !VersionOrder::wellFormed(version)))
        return (product / "version.ini").string();
    const fs::path folder = strcasecmp(version.c_str(), kFolderlessVersion) == 0 ? product : product / version;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return folder.string();
    if (!holdsLibrary(folder))
        return (folder / kMainLibraryName).string();
    return {};
}

bool VersionFolders::namesNoVersion(const std::string& productFolder)
{
    const fs::path ini = fs::path(productFolder) / "version.ini";
    std::error_code ec;
    // A file that is absent or unreadable is a different cause, which missingPart reports by its
    // path.
    if (!fs::is_regular_file(ini, ec) || ::access(ini.c_str(), R_OK) != 0)
        return false;
    const std::string version = UpdateInstaller::installedVersion(productFolder);
    return version.empty() || (strcasecmp(version.c_str(), kFolderlessVersion) != 0 && !VersionOrder::wellFormed(version));
}

std::string VersionFolders::newestInstalled(const std::string& productFolder)
{
    std::string newest;
    std::error_code ec;
    // If the product folder cannot be opened the loop has no entries and the result is empty.
    for (const fs::directory_entry& entry : fs::directory_iterator(productFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // A bare number such as "7" is well formed but needs a dot to count here. The folderless
        // version is skipped since its library is not looked for in a folder of its name.
        if (!realFolder(entry.path()) || !VersionOrder::wellFormed(name) || name.find('.') == std::string::npos
            || strcasecmp(name.c_str(), kFolderlessVersion) == 0 || !holdsLibrary(entry.path()))
            continue;
        if (newest.empty() || VersionOrder::isNewer(name, newest))
            newest = name;
    }
    return newest;
}

// `running` must be a well-formed version: isNewer is false for a malformed one, and then nothing
// is removed. In the same way, folders whose names are not versions stay.
std::vector<std::string> VersionFolders::removeOlder(const std::string& productFolder, const std::string& running)
{
    const std::string previous = UpdateInstaller::previousVersion(productFolder);
    std::vector<std::string> removed;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(productFolder, ec)) {
        const std::string name = entry.path().filename().string();
        // These two are kept by exact name, not by number. With no previous version recorded, only
        // `running` is protected here.
        if (!realFolder(entry.path()) || name == running || name == previous)
            continue;
        // Only older versions: a newer folder may be one an updater is
        // putting in place right now.
        if (!VersionOrder::isNewer(running, name) || name.find('.') == std::string::npos || !holdsLibrary(entry.path()))
            continue;
        std::error_code removeError;
        // A folder that could not be removed completely is left out of the result, and the loop
        // goes on with the next.
        if (fs::remove_all(entry.path(), removeError) != static_cast<std::uintmax_t>(-1) && !removeError)
            removed.push_back(name);
    }
    return removed;
}
