/*
 * Gives minizip one way to read an archive, whether it comes from a path, a borrowed descriptor or
 * a memory block. Each factory records where the bytes are and who owns them; fileFunctions then
 * routes minizip's callbacks to read, tell, seek and close on the ZipSource that serves as the
 * stream. Offsets count from where the descriptor stood at creation, so an archive may begin
 * partway into a file.
 */
#include "app/zip/ZipSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Seek results the archive layer sees for refused requests.
constexpr long kSeekUnseekable = 29;
constexpr long kSeekBadOrigin = 19;

ZipSource* sourceOf(voidpf stream)
{
    return static_cast<ZipSource*>(stream);
}
} // namespace

std::unique_ptr<ZipSource> ZipSource::openFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<ZipSource> source(new ZipSource);
    source->isHandle_ = true;
    source->fd_ = fd;
    // Only a descriptor opened here is closed by close(); one given to fromDescriptor is left
    // open.
    source->mustClose_ = true;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    source->canSeek_ = at >= 0;
    source->initialOffset_ = at >= 0 ? at : 0;
    return source;
}

std::unique_ptr<ZipSource> ZipSource::fromDescriptor(int fd)
{
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0)
        return nullptr;
    std::unique_ptr<ZipSource> source(new ZipSource);
    source->isHandle_ = true;
    source->fd_ = fd;
    source->canSeek_ = true;
    source->initialOffset_ = at;
    return source;
}

std::unique_ptr<ZipSource> ZipSource::fromMemory(const void* data, std::size_t length)
{
    std::unique_ptr<ZipSource> source(new ZipSource);
    source->canSeek_ = true;
    source->data_ = static_cast<const std::uint8_t*>(data);
    // Null data counts as an empty block, so read returns 0 without touching the pointer.
    source->length_ = data ? length : 0;
    return source;
}

ZipSource::~ZipSource()
{
    close();
}

std::uint64_t ZipSource::size() const
{
    if (!isHandle_)
        return length_;
    struct stat st { };
    // Counts from the archive's start, not the file's. Zero also stands for a size that cannot be
    // determined.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < initialOffset_)
        return 0;
    return static_cast<std::uint64_t>(st.st_size - initialOffset_);
}

void ZipSource::close()
{
    if (mustClose_ && fd_ >= 0)
        ::close(fd_);
    // minizip's close callback and the destructor both come here; clearing the descriptor keeps
    // the second call from closing a number that may have been reused.
    if (mustClose_)
        fd_ = -1;
}

std::size_t ZipSource::read(void* buffer, std::size_t size)
{
    if (!isHandle_) {
        // seek can leave the position beyond the end; testing that first keeps the unsigned
        // subtraction below from wrapping.
        if (position_ >= length_)
            return 0;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, length_ - position_));
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
        return n;
    }
    // A file read fills the request unless the file ends first.
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd_, out + done, size - done);
        // A signal interrupted the read before any data arrived, so it is simply tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The bytes read before the error are still returned; the flag is what tells this
            // short count from the end of the file.
            readError_ = true;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::uint64_t ZipSource::tell() const
{
    if (!isHandle_)
        return position_;
    if (!canSeek_)
        return 0;
    const off_t at = ::lseek(fd_, 0, SEEK_CUR);
    // With an initial offset of 100, a descriptor at 150 reports 50.
    return at < initialOffset_ ? 0 : static_cast<std::uint64_t>(at - initialOffset_);
}

long ZipSource::seek(std::int64_t distance, int origin)
{
    if (!isHandle_) {
        switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            position_ = static_cast<std::uint64_t>(distance);
            return 0;
        case ZLIB_FILEFUNC_SEEK_CUR:
            // A negative distance works through unsigned wrap-around: position 10 with -4 becomes
            // 6.
            position_ += static_cast<std::uint64_t>(distance);
            return 0;
        case ZLIB_FILEFUNC_SEEK_END:
            position_ = length_ + static_cast<std::uint64_t>(distance);
            return 0;
        default:
            return kSeekBadOrigin;
        }
    }
    if (!canSeek_)
        return kSeekUnseekable;
    off_t result = -1;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        result = ::lseek(fd_, initialOffset_ + distance, SEEK_SET);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        result = ::lseek(fd_, distance, SEEK_CUR);
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        // Needs no initial offset, as the archive and the file share their end.
        result = ::lseek(fd_, distance, SEEK_END);
        break;
    default:
        return kSeekBadOrigin;
    }
    return result < 0 ? -1 : 0;
}

zlib_filefunc64_def ZipSource::fileFunctions()
{
    zlib_filefunc64_def functions {};
    // The "path" minizip received is the ZipSource pointer itself, returned unchanged as the
    // stream.
    functions.zopen64_file = [](voidpf, const void* source, int) -> voidpf { return const_cast<void*>(source); };
    functions.zread_file = [](voidpf, voidpf stream, void* buffer, uLong size) -> uLong {
        return static_cast<uLong>(sourceOf(stream)->read(buffer, size));
    };
    // Reports zero bytes written, which refuses writing: the source is read-only.
    functions.zwrite_file = [](voidpf, voidpf, const void*, uLong) -> uLong { return 0; };
    functions.ztell64_file = [](voidpf, voidpf stream) -> ZPOS64_T { return sourceOf(stream)->tell(); };
    functions.zseek64_file = [](voidpf, voidpf stream, ZPOS64_T offset, int origin) -> long {
        // The offset arrives unsigned; the cast restores negative distances.
        return sourceOf(stream)->seek(static_cast<std::int64_t>(offset), origin);
    };
    functions.zclose_file = [](voidpf, voidpf stream) -> int {
        // Releases the descriptor only; the object still belongs to its unique_ptr.
        sourceOf(stream)->close();
        return 0;
    };
    functions.zerror_file = [](voidpf, voidpf stream) -> int { return sourceOf(stream)->failed() ? 1 : 0; };
    functions.opaque = nullptr;
    return functions;
}
