#include "launcher/updater/DownloadState.h"

#include "launcher/updater/UpdateConfigText.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

std::string DownloadState::read(const std::string& recordPath, const std::string& key, const std::string& fallback)
{
    std::ifstream in(recordPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return UpdateConfigText::value(text.str(), "config", key, fallback, 4096);
}

bool DownloadState::reconcile(const std::string& recordPath, const std::string& partialPath, const std::string& version,
                              std::uint64_t size, const std::string& productFolder)
{
    const std::string sizeText = std::to_string(size);
    if (read(recordPath, "TmpDownloadedVer", "") != version || read(recordPath, "filesize", "") != sizeText)
        ::unlink(partialPath.c_str());
    // Written whole under another name and moved over the record, so a cut
    // run never leaves half a record.
    const std::string temporary = recordPath + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "[config]\nIntallPath=" << productFolder << "\nTmpDownloadedVer=" << version
            << "\nfilesize=" << sizeText << "\n";
        out.flush();
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), recordPath.c_str()) == 0;
}
