#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <minizip/ioapi.h>

// The bytes under an open archive: an open file descriptor or a block of
// memory. minizip reads through it (fileFunctions); positions of a descriptor
// are relative to where it stood when the source was made, so an archive can
// sit inside a larger file.
class ZipSource {
public:
    // Opens `path` for reading; null when it cannot be opened.
    static std::unique_ptr<ZipSource> openFile(const std::string& path);
    // Borrows `fd` (never closed here). Null when its position cannot be queried.
    static std::unique_ptr<ZipSource> fromDescriptor(int fd);
    // Borrows the block; it must outlive the source.
    static std::unique_ptr<ZipSource> fromMemory(const void* data, std::size_t length);

    ~ZipSource();
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    std::size_t read(void* buffer, std::size_t size);
    std::uint64_t tell() const;
    // origin: ZLIB_FILEFUNC_SEEK_SET/CUR/END. 0 on success.
    long seek(std::int64_t distance, int origin);
    bool failed() const { return readError_; }
    // The archive's bytes from where the source starts to the end (0 when
    // they cannot be told).
    std::uint64_t size() const;
    void close();

    // What minizip is given; the source itself goes in as the "file name".
    static zlib_filefunc64_def fileFunctions();

private:
    ZipSource() = default;

    bool isHandle_ = false;
    bool canSeek_ = false;
    int fd_ = -1;
    bool readError_ = false;
    std::int64_t initialOffset_ = 0;
    bool mustClose_ = false;
    const std::uint8_t* data_ = nullptr;
    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
};
