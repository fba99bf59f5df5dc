/*
 * Ties a partial download to the version and size it was begun for, through a small text record.
 * The old record is compared before the new one replaces it.
 */
#include "launcher/updater/DownloadState.h"

#include "launcher/updater/StateFiles.h"
#include "launcher/updater/UpdateConfigText.h"

#include <unistd.h>

namespace {
constexpr std::size_t kRecordLimit = 65536;
} // namespace

std::string DownloadState::read(const std::string& recordPath, const std::string& key, const std::string& fallback)
{
    return UpdateConfigText::value(StateFiles::read(recordPath, kRecordLimit), "config", key, fallback, 4096);
}

bool DownloadState::reconcile(const std::string& recordPath, const std::string& partialPath, const std::string& version,
                              std::uint64_t size, const std::string& productFolder)
{
    const std::string sizeText = std::to_string(size);
    // A missing size reads as empty and never equals a number, so a partial file without a record
    // goes too. Removing it before the record is written matters: a run cut in between must not
    // leave old bytes under the new version.
    if (read(recordPath, "TmpDownloadedVer", "") != version || read(recordPath, "filesize", "") != sizeText)
        ::unlink(partialPath.c_str());
    // Written whole under another name and moved over the record, so a cut
    // run never leaves half a record.
    return StateFiles::write(recordPath,
        "[config]\nIntallPath=" + productFolder + "\nTmpDownloadedVer=" + version + "\nfilesize=" + sizeText + "\n");
}
