#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <zlib.h>
#include <minizip/unzip.h>

#include "app/zip/ZipCipher.h"

// The data of one item, read from minizip's raw stream of the current item
// and decrypted and inflated here, so that the reader can hold the item to
// what its directory record declares: an item that inflates to more or fewer
// bytes than declared, whose data ends before its declared packed size is used
// up, or whose CRC-32 differs, is an error, never a file.
class ZipItemStream {
public:
    struct Chunk {
        std::size_t bytes = 0;
        bool end = false; // the item's last byte has been delivered and checked
        std::int32_t code = 0; // a result code; nonzero ends the item
    };

    // Opens the archive's current item (described by `info`). On failure
    // `code` holds the result and null is returned.
    static std::unique_ptr<ZipItemStream> open(
        unzFile archive, const unz_file_info64& info, const char* password, std::int32_t& code);
    ~ZipItemStream();
    ZipItemStream(const ZipItemStream&) = delete;
    ZipItemStream& operator=(const ZipItemStream&) = delete;

    Chunk read(void* buffer, std::size_t size);

private:
    ZipItemStream(unzFile archive, const unz_file_info64& info);
    std::int32_t start(const char* password);
    std::int32_t pull(std::uint8_t* buffer, std::size_t size);
    std::int32_t readStored(std::uint8_t* out, std::size_t size, std::size_t& got);
    std::int32_t readDeflated(std::uint8_t* out, std::size_t size, std::size_t& got);
    std::int32_t inflateInto(std::uint8_t* out, std::size_t size, std::size_t& got);
    std::int32_t confirmStreamEnd();
    std::int32_t finish();

    unzFile archive_;
    bool deflated_;
    bool encrypted_;
    std::uint8_t passwordCheck_;
    std::uint32_t expectedCrc_;
    std::uint64_t declaredSize_;
    std::uint64_t rawLeft_;
    std::uint64_t produced_ = 0;
    std::uint32_t crc_ = 0;
    std::unique_ptr<ZipCipher> cipher_;
    bool inflating_ = false;
    bool streamEnded_ = false;
    bool ended_ = false;
    std::int32_t failure_ = 0;
    z_stream zs_ {};
    std::unique_ptr<std::uint8_t[]> input_;
};
