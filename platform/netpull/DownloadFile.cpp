/*
 * Collects a download in a uniquely named temporary file and renames it to the target name at the
 * end. The calls run open(), write() as often as needed, then commit(); discard(), also run by the
 * destructor, ends an uncommitted attempt. The descriptor and the temporary path record what is
 * left to clean up, so discard() may run repeatedly.
 */
#include "platform/netpull/DownloadFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::http {

DownloadFile::DownloadFile(std::string target)
    : target_(std::move(target))
{
}

DownloadFile::~DownloadFile()
{
    discard();
}

bool DownloadFile::open()
{
    namespace fs = std::filesystem;
    const fs::path target(target_);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        return false;
    std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".part-XXXXXX")).string();
    // mkostemp() replaces the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0)
        return false;
    tempPath_ = name.data();
    // mkstemp gives 0600; a downloaded package is an ordinary user file.
    fchmod(fd_, 0644);
    return true;
}

bool DownloadFile::write(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take only part of the data: after 300 of 1000 bytes, the next pass sends the
        // remaining 700.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool DownloadFile::commit()
{
    if (fd_ < 0)
        return false;
    const bool flushed = fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    // Cleared even when closing failed, so discard() cannot close a descriptor number that may
    // since have been reused.
    fd_ = -1;
    if (!flushed || !closed || std::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        discard();
        return false;
    }
    tempPath_.clear();
    return true;
}

void DownloadFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

} // namespace ov::http
