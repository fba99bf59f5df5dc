/*
 * Reads a gzip stream as 512-byte tar blocks and writes its entries under a new folder. Each round
 * of unpack() takes one header, checks its sum, reads its numbers and settles the entry's name; it
 * then reads an extended header, makes a folder or writes a file. Entry data is padded to whole
 * blocks, and a branch that goes on to the next round must have consumed exactly the padded size,
 * or the next header is read from the wrong place. Once the folder exists, failures return through
 * abandon(), which removes it.
 */
#include "launcher/updater/TarUnpacker.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kBlock = 512;

struct GzCloser
{
    void operator()(gzFile f) const { gzclose(f); }
};
using Gz = std::unique_ptr<std::remove_pointer_t<gzFile>, GzCloser>;

// False stands for a read error and for the end of the stream alike, even when some of the bytes
// arrived.
bool readExactly(gzFile in, char* buffer, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const int n = gzread(in, buffer + done, static_cast<unsigned>(size - done));
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads a number field: leading blanks, at least one octal digit, then nothing but blanks or NULs.
// `ok` is cleared on failure and not set on success, so it must start out true and one flag can
// cover several fields.
std::uint64_t octal(const char* field, std::size_t size, bool& ok)
{
    std::uint64_t value = 0;
    std::size_t i = 0;
    while (i < size && field[i] == ' ')
        ++i;
    bool any = false;
    for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i) {
        // Above this bound, multiplying by 8 would push bits out of the 64.
        if (value > (UINT64_MAX >> 3)) {
            ok = false;
            return 0;
        }
        value = value * 8 + static_cast<std::uint64_t>(field[i] - '0');
        any = true;
    }
    for (; i < size; ++i)
        if (field[i] != ' ' && field[i] != '\0')
            ok = false;
    if (!any)
        ok = false;
    return value;
}

// A text that fills its field has no closing NUL, so the length is bounded by the field.
std::string fieldText(const char* field, std::size_t size)
{
    return std::string(field, strnlen(field, size));
}

bool checksumHolds(const char* header)
{
    bool ok = true;
    const std::uint64_t stored = octal(header + 148, 8, ok);
    std::uint64_t sum = 0;
    // The sum counts its own eight bytes as blanks and the others as unsigned; a plain char may be
    // negative from 0x80 on.
    for (std::size_t i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return ok && stored == sum;
}

// The "path" record of a pax extended header, if any.
std::string paxPath(const std::string& records)
{
    std::size_t at = 0;
    std::string path;
    while (at < records.size()) {
        const std::size_t space = records.find(' ', at);
        if (space == std::string::npos || space == at)
            break;
        // "<length> <key>=<value>\n": the length is plain decimal digits and
        // covers the whole record, its own digits and the line break
        // included; anything else (a sign, a length that cannot hold the
        // record or runs past the header) ends the reading.
        std::size_t length = 0;
        bool digits = true;
        for (std::size_t i = at; i < space && digits; ++i) {
            const char c = records[i];
            // The length is compared before it grows further, so a long run of digits ends the
            // loop before it can overflow.
            digits = c >= '0' && c <= '9' && length <= records.size();
            length = length * 10 + static_cast<std::size_t>(c - '0');
        }
        if (!digits || length <= space - at + 1 || length > records.size() - at)
            break;
        // For "12 path=a/b\n" at offset 0 the space is at 2, and 12 - 2 - 2 = 8 characters from
        // offset 3 give "path=a/b". The test above keeps this count from going below zero.
        const std::string record = records.substr(space + 1, at + length - space - 2);
        // Reading goes on after a match, so the last "path" record wins.
        if (record.rfind("path=", 0) == 0)
            path = record.substr(5);
        at += length;
    }
    return path;
}

bool fail(std::string& error, std::string text)
{
    error = std::move(text);
    return false;
}

} // namespace

bool TarUnpacker::entryNameStaysInside(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    // System calls stop at a NUL, so the name created would differ from the name checked here.
    if (name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    bool anyPart = false;
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        // Whole parts are compared: "a/../b" is refused, "a..b" is not.
        if (part == "..")
            return false;
        // A name such as "." or "./" stands for the folder itself and has no part that counts, so
        // it is refused.
        if (!part.empty() && part != ".")
            anyPart = true;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return anyPart;
}

bool TarUnpacker::unpack(int fd, const std::string& target, std::string& error)
{
    // gzclose() closes the descriptor it was given, so the stream gets a duplicate. Both share one
    // file offset, so reading here moves the caller's position too.
    const int own = ::dup(fd);
    if (own < 0)
        return fail(error, "cannot read the package");
    Gz in(gzdopen(own, "rb"));
    if (!in) {
        ::close(own);
        return fail(error, "cannot read the package");
    }
    // mkdir() fails on an existing name, so abandon() later removes a folder that this call made.
    if (::mkdir(target.c_str(), 0700) != 0)
        return fail(error, "cannot create the version folder " + target + ": " + std::strerror(errno));

    auto abandon = [&](std::string text) {
        std::error_code ec;
        std::filesystem::remove_all(target, ec);
        return fail(error, std::move(text));
    };

    std::string longName;
    std::vector<char> data;
    char header[kBlock];
    bool sawEnd = false;
    while (readExactly(in.get(), header, kBlock)) {
        // Must come before the checksum test, which an all-zero block would fail for want of
        // digits. One such block is enough; nothing after it is read.
        if (std::all_of(header, header + kBlock, [](char c) { return c == 0; })) {
            sawEnd = true;
            break;
        }
        if (!checksumHolds(header))
            return abandon("the package is not a valid tar archive");
        bool ok = true;
        const std::uint64_t size = octal(header + 124, 12, ok);
        const std::uint64_t mode = octal(header + 100, 8, ok);
        if (!ok)
            return abandon("the package has a malformed entry header");
        const char type = header[156];
        // A name from an extended header is used for the header that follows and cleared, so that
        // it cannot stick to later entries.
        std::string name = longName;
        longName.clear();
        if (name.empty()) {
            name = fieldText(header, 100);
            const std::string prefix = fieldText(header + 345, 155);
            if (std::memcmp(header + 257, "ustar", 5) == 0 && !prefix.empty())
                name = prefix + "/" + name;
        }
        // Rounds up to whole blocks: 1 gives 512, 513 gives 1024, 0 stays 0. Twelve octal digits
        // stay below 2^36, so the sum cannot overflow.
        const std::uint64_t padded = (size + kBlock - 1) / kBlock * kBlock;

        if (type == 'L' || type == 'x' || type == 'g') {
            // Checked before the buffer is allocated, since the size comes from the archive.
            if (size > (1u << 20))
                return abandon("the package has an oversized extended header");
            std::string records(padded, '\0');
            if (!readExactly(in.get(), records.data(), padded))
                return abandon("the package ends inside an entry");
            // Cuts off the block padding, which is not part of the records.
            records.resize(size);
            if (type == 'L')
                longName = records.c_str();
            else if (type == 'x')
                longName = paxPath(records);
            continue;
        }
        if (!entryNameStaysInside(name))
            return abandon("the package entry \"" + name + "\" would leave the version folder");
        const std::string path = target + "/" + name;

        if (type == '5') {
            if (size != 0)
                return abandon("the package has a malformed folder entry");
            // An existing folder is fine, as an earlier entry may have led to its creation;
            // lstat(), which follows no link, confirms that it is one.
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
                return abandon("cannot create " + path + ": " + std::strerror(errno));
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return abandon("the package entry \"" + name + "\" is not a folder");
            continue;
        }
        if (type != '0' && type != '\0')
            return abandon("the package entry \"" + name + "\" is not a plain file or folder");

        // Parent folders come from earlier entries or are made here; none of
        // them can be a link, since links are never unpacked.
        const std::filesystem::path parent = std::filesystem::path(path).parent_path();
        std::error_code ec;
        std::filesystem::create_directories(parent, ec);
        if (ec)
            return abandon("cannot create " + parent.string() + ": " + ec.message());
        // Keeps the owner's bits and adds read and write: 0755 becomes 0700, 0444 becomes 0600.
        const mode_t fileMode = static_cast<mode_t>((mode & 0700) | 0600);
        // O_EXCL is what makes a second entry of the same name fail.
        const int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, fileMode);
        if (out < 0)
            return abandon("cannot create " + path + ": " + std::strerror(errno));
        // `left` counts the padded bytes to read, `toWrite` the real ones. A file of 70000 bytes
        // is padded to 70144: the first round reads and writes 65536, the second reads 4608 and
        // writes 4464.
        std::uint64_t left = padded;
        std::uint64_t toWrite = size;
        data.resize(65536);
        bool written = true;
        while (left > 0) {
            const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, data.size()));
            if (!readExactly(in.get(), data.data(), chunk)) {
                written = false;
                break;
            }
            const std::size_t useful = static_cast<std::size_t>(std::min<std::uint64_t>(toWrite, chunk));
            std::size_t done = 0;
            while (done < useful) {
                const ssize_t n = ::write(out, data.data() + done, useful - done);
                if (n <= 0) {
                    written = false;
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
            if (!written)
                break;
            toWrite -= useful;
            left -= chunk;
        }
        // close() can report a write error that came late.
        if (::close(out) != 0)
            written = false;
        if (!written)
            return abandon("the package entry \"" + name + "\" could not be unpacked whole");
    }
    // A stream cut off between two entries ends the loop just as the end marker does; the flag
    // tells them apart.
    if (!sawEnd)
        return abandon("the package ends before its end marker");
    return true;
}
