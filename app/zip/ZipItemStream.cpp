#include "app/zip/ZipItemStream.h"

#include <algorithm>
#include <climits>

#include "app/zip/ZipResult.h"

namespace {
constexpr std::size_t kInputSize = 16384;
constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr unsigned long kFlagEncrypted = 0x1;
constexpr unsigned long kFlagDataDescriptor = 0x8;
} // namespace

std::unique_ptr<ZipItemStream> ZipItemStream::open(
    unzFile archive, const unz_file_info64& info, const char* password, std::int32_t& code)
{
    if (info.compression_method != kMethodStored && info.compression_method != kMethodDeflated) {
        code = kZipFlation;
        return nullptr;
    }
    // Raw: minizip walks to the item's data; decryption, inflation and the
    // checks happen here.
    if (unzOpenCurrentFile2(archive, nullptr, nullptr, 1) != UNZ_OK) {
        code = kZipCorrupt;
        return nullptr;
    }
    std::unique_ptr<ZipItemStream> stream(new ZipItemStream(archive, info));
    code = stream->start(password);
    if (code != kZipOk)
        return nullptr;
    return stream;
}

ZipItemStream::ZipItemStream(unzFile archive, const unz_file_info64& info)
    : archive_(archive)
    , deflated_(info.compression_method == kMethodDeflated)
    , encrypted_((info.flag & kFlagEncrypted) != 0)
    // A writer that streams (data descriptor) knows no CRC when it writes the
    // header, so it checks against the DOS time's high byte instead.
    , passwordCheck_((info.flag & kFlagDataDescriptor) ? static_cast<std::uint8_t>(info.dosDate >> 8)
                                                       : static_cast<std::uint8_t>(info.crc >> 24))
    , expectedCrc_(static_cast<std::uint32_t>(info.crc))
    , declaredSize_(info.uncompressed_size)
    , rawLeft_(info.compressed_size)
{
}

ZipItemStream::~ZipItemStream()
{
    if (inflating_)
        inflateEnd(&zs_);
    unzCloseCurrentFile(archive_);
}

std::int32_t ZipItemStream::start(const char* password)
{
    if (encrypted_) {
        if (!password || rawLeft_ < ZipCipher::kHeaderSize)
            return kZipPassword;
        // The header goes through the cipher first; from then on pull()
        // decrypts the data with the keys it left.
        auto cipher = std::make_unique<ZipCipher>(password);
        std::uint8_t header[ZipCipher::kHeaderSize];
        if (const std::int32_t code = pull(header, sizeof header))
            return code;
        if (!cipher->acceptHeader(header, passwordCheck_))
            return kZipPassword;
        cipher_ = std::move(cipher);
    }
    if (!deflated_ && rawLeft_ != declaredSize_)
        return kZipCorrupt;
    input_ = std::make_unique<std::uint8_t[]>(kInputSize);
    if (deflated_) {
        if (inflateInit2(&zs_, -MAX_WBITS) != Z_OK)
            return kZipFlation;
        inflating_ = true;
    }
    return kZipOk;
}

std::int32_t ZipItemStream::pull(std::uint8_t* buffer, std::size_t size)
{
    const int n = unzReadCurrentFile(archive_, buffer, static_cast<unsigned>(size));
    if (n < 0 || static_cast<std::size_t>(n) != size)
        return kZipFlation;
    rawLeft_ -= size;
    if (cipher_)
        cipher_->decrypt(buffer, size);
    return kZipOk;
}

ZipItemStream::Chunk ZipItemStream::read(void* buffer, std::size_t size)
{
    Chunk chunk;
    if (failure_) {
        chunk.code = failure_;
        return chunk;
    }
    if (ended_) {
        chunk.end = true;
        return chunk;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::int32_t code = deflated_ ? readDeflated(out, size, chunk.bytes) : readStored(out, size, chunk.bytes);
    crc_ = static_cast<std::uint32_t>(crc32(crc_, out, static_cast<uInt>(chunk.bytes)));
    produced_ += chunk.bytes;
    if (code == kZipOk && produced_ == declaredSize_)
        code = finish();
    else if (code == kZipOk && streamEnded_)
        code = kZipCorrupt; // inflates to fewer bytes than declared
    if (code != kZipOk) {
        failure_ = code;
        chunk.code = code;
        chunk.bytes = 0;
        return chunk;
    }
    chunk.end = ended_;
    return chunk;
}

std::int32_t ZipItemStream::readStored(std::uint8_t* out, std::size_t size, std::size_t& got)
{
    got = static_cast<std::size_t>(std::min<std::uint64_t>({size, rawLeft_, UINT_MAX}));
    return got ? pull(out, got) : kZipOk;
}

std::int32_t ZipItemStream::readDeflated(std::uint8_t* out, std::size_t size, std::size_t& got)
{
    got = 0;
    // Never more than declared: what lies beyond is found by finish().
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(size, declaredSize_ - produced_));
    while (got < room && !streamEnded_) {
        if (const std::int32_t code = inflateInto(out + got, room - got, got))
            return code;
    }
    return kZipOk;
}

std::int32_t ZipItemStream::inflateInto(std::uint8_t* out, std::size_t size, std::size_t& got)
{
    if (zs_.avail_in == 0 && rawLeft_ > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(rawLeft_, kInputSize));
        if (const std::int32_t code = pull(input_.get(), n))
            return code;
        zs_.next_in = input_.get();
        zs_.avail_in = static_cast<uInt>(n);
    }
    zs_.next_out = out;
    zs_.avail_out = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    const uInt before = zs_.avail_out;
    const int result = inflate(&zs_, Z_NO_FLUSH);
    const uInt made = before - zs_.avail_out;
    got += made;
    if (result == Z_STREAM_END) {
        streamEnded_ = true;
        // The data must take exactly the packed size the records declare:
        // an archive that claims more than its data holds would pass the
        // ratio checks with sizes it never packed.
        return zs_.avail_in == 0 && rawLeft_ == 0 ? kZipOk : kZipCorrupt;
    }
    // Z_BUF_ERROR here means all input is used and the stream goes on: the
    // compressed data stops early.
    return result == Z_OK ? kZipOk : kZipFlation;
}

std::int32_t ZipItemStream::confirmStreamEnd()
{
    while (!streamEnded_) {
        std::uint8_t extra = 0;
        std::size_t got = 0;
        if (const std::int32_t code = inflateInto(&extra, 1, got))
            return code;
        if (got)
            return kZipCorrupt; // inflates past the declared size
    }
    return kZipOk;
}

std::int32_t ZipItemStream::finish()
{
    if (deflated_) {
        if (const std::int32_t code = confirmStreamEnd())
            return code;
    } else if (rawLeft_ != 0) {
        return kZipCorrupt;
    }
    if (crc_ != expectedCrc_)
        return kZipCorrupt;
    ended_ = true;
    return kZipOk;
}
