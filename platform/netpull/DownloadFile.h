#pragma once

#include <cstddef>
#include <string>

namespace ov::http {

// The file a download is written to: a hidden temporary file beside the
// target, renamed over the target only once the whole reply has arrived, so
// a failed or cancelled download never leaves a partial file or clobbers an
// older copy.
class DownloadFile {
public:
    explicit DownloadFile(std::string target);
    ~DownloadFile();
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;

    // Creates the target's folder when missing and the temporary file in it.
    bool open();
    bool write(const char* data, std::size_t size);
    // Flushes the temporary file and renames it over the target.
    bool commit();
    // Removes the temporary file; the target is left as it was.
    void discard();

    const std::string& tempPath() const { return tempPath_; }

private:
    std::string target_;
    std::string tempPath_;
    int fd_ = -1;
};

} // namespace ov::http
