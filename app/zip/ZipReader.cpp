/*
 * Opens a zip archive through minizip and serves its items as entry records, as files or as parts
 * of a memory buffer. The open functions wrap a ZipSource in a ZipReader and hand it out inside a
 * ZipHandle; the handle functions check that handle, do the work in a helper and pass the result
 * code through remember. The helpers share one minizip position and at most one open item stream,
 * so starting work on another item ends a partial read. extractZipToFolder works on a ZipReader
 * directly: it checks the whole directory against the limits first, then unpacks item by item and
 * stops at the first problem.
 */
#include "app/zip/ZipReader.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

#include <minizip/unzip.h>

#include "app/zip/ZipItemStream.h"
#include "app/zip/ZipNames.h"
#include "app/zip/ZipOutput.h"
#include "app/zip/ZipSource.h"

// All state behind one handle. minizip has a single current item per archive, so directoryIndex
// must follow each move of it, and item is the one stream that may be open on it.
struct ZipReader {
    ~ZipReader();

    unzFile archive = nullptr;
    // minizip keeps only a raw pointer to this object, so it must live until unzClose has run.
    std::unique_ptr<ZipSource> source;
    std::int64_t itemCount = 0;
    // Where minizip stands in the central directory.
    std::int64_t directoryIndex = 0;
    // The item that unzipToMemory has partly read, or -1. Unpacking to a file or descriptor also
    // fills item but leaves this at -1, so such a stream is never continued by a memory read.
    std::int32_t currentItem = -1;
    std::unique_ptr<ZipItemStream> item;
    // The last entry readEntry completed; cachedIndex says which one, with -1 for none. Nothing
    // invalidates it, as the reader does not change the archive.
    ZipEntry cachedEntry;
    std::int32_t cachedIndex = -1;
    // Keeps "no password" apart from an empty one: passwordOf gives null only for the former.
    std::optional<std::string> password;
    std::unique_ptr<std::uint8_t[]> transferBuffer;
    // Kept with a trailing separator. Relative destinations are resolved against it.
    std::string baseFolder;
};

namespace {
constexpr std::size_t kTransferSize = 16384;
// Stored names longer than this are cut, both when an entry is read and when a name is looked up.
constexpr std::size_t kMaxNameBytes = 259;
// Before the first item is read, or after a failed step: the next walk starts
// from the first item.
constexpr std::int64_t kDirectoryUnknown = INT64_MAX;

enum class Destination { Handle = 1, File = 2, Memory = 3 };

// One value for the whole process, shared by all handles and threads: a call on another handle
// replaces it. Relaxed order is enough because no other data is published through it.
std::atomic<std::int32_t> lastResult {kZipOk};

// Returns its argument, so a public function can record and return a code in one statement.
std::int32_t remember(std::int32_t code)
{
    lastResult.store(code, std::memory_order_relaxed);
    return code;
}

const char* passwordOf(const ZipReader& r)
{
    return r.password ? r.password->c_str() : nullptr;
}

// Ends the open stream and forgets any partial memory read; the next unzipToMemory call starts its
// item from the beginning. Does nothing harmful when no item is open.
void closeItem(ZipReader& r)
{
    r.item.reset();
    r.currentItem = -1;
}

std::string withSeparator(std::string folder)
{
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\'))
        folder += '/';
    return folder;
}

std::string currentFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? withSeparator(buffer) : std::string("./");
}

std::unique_ptr<ZipReader> openReader(std::unique_ptr<ZipSource> source, const char* password, std::int32_t& code)
{
    auto r = std::make_unique<ZipReader>();
    if (password)
        r->password = password;
    // Taken once at opening: a later change of the working directory does not move where relative
    // paths land.
    r->baseFolder = currentFolder();
    if (!source) {
        code = kZipCannotOpen;
        return nullptr;
    }
    r->source = std::move(source);
    zlib_filefunc64_def functions = ZipSource::fileFunctions();
    // The source pointer travels in the place of a path; the open callback in fileFunctions hands
    // it back as the stream. On a failure below, the reader's destructor closes whatever was
    // opened.
    r->archive = unzOpen2_64(r->source.get(), &functions);
    unz_global_info64 info {};
    if (!r->archive || unzGetGlobalInfo64(r->archive, &info) != UNZ_OK) {
        code = kZipCannotOpen;
        return nullptr;
    }
    // Public indexes are 32-bit, so the count is capped to keep each index, and the loop counter
    // in extractZipToFolder, within range.
    r->itemCount = static_cast<std::int64_t>(std::min<ZPOS64_T>(info.number_entry, INT32_MAX));
    code = kZipOk;
    return r;
}

// Moves ownership of the reader into a raw pointer; closeZip is what deletes both objects. A null
// reader gives a null handle, with the reason already in the caller's code variable.
ZipHandle* handleFor(std::unique_ptr<ZipReader> r)
{
    if (!r)
        return nullptr;
    auto* handle = new ZipHandle;
    handle->reader = r.release();
    return handle;
}

std::int32_t checkHandle(const ZipHandle* handle)
{
    if (!handle)
        return kZipBadArguments;
    if (handle->kind != kZipHandleReading)
        return kZipModeMixed;
    return handle->reader ? kZipOk : kZipBadArguments;
}

// minizip can only step forward or return to the first item, so going back means a rewind. From
// item 5, index 7 takes two steps, while index 3 rewinds and takes three. Walking in ascending
// order therefore costs one step per item, and random access costs a walk.
std::int32_t goToItem(ZipReader& r, std::int64_t index)
{
    if (index < r.directoryIndex) {
        if (unzGoToFirstFile(r.archive) != UNZ_OK) {
            r.directoryIndex = kDirectoryUnknown;
            return kZipCorrupt;
        }
        r.directoryIndex = 0;
    }
    while (r.directoryIndex < index) {
        if (unzGoToNextFile(r.archive) != UNZ_OK) {
            // After a failed step the position is no longer known. The unknown value is greater
            // than any index, so the next call is forced to rewind.
            r.directoryIndex = kDirectoryUnknown;
            return kZipCorrupt;
        }
        ++r.directoryIndex;
    }
    return kZipOk;
}

std::int32_t currentItemInfo(ZipReader& r, unz_file_info64& info, std::string* name)
{
    // minizip adds a terminator only when the name is shorter than the size it is given. The extra
    // zeroed byte and strnlen keep a name of 259 bytes or more bounded; a name with a zero byte
    // inside ends there.
    char stored[kMaxNameBytes + 1] = {};
    if (unzGetCurrentFileInfo64(r.archive, &info, stored, kMaxNameBytes, nullptr, 0, nullptr, 0) != UNZ_OK)
        return kZipCorrupt;
    if (name)
        name->assign(stored, strnlen(stored, kMaxNameBytes));
    return kZipOk;
}

std::uint32_t attributesOf(const unz_file_info64& info)
{
    const auto external = static_cast<std::uint32_t>(info.external_fa);
    // The upper byte of the "version made by" field names the host system, which decides how the
    // external attributes are to be read.
    const unsigned host = static_cast<unsigned>(info.version >> 8) & 0xff;
    // For other hosts the upper 16 bits are taken as a Unix mode: the directory type bit, and the
    // owner's write bit, whose absence means read-only. Thus 0x81240000 (a file with mode 0444) is
    // read-only, and 0x41ED0000 (a folder with mode 0755) is a writable directory.
    bool directory = (external & 0x40000000) != 0;
    bool readOnly = (external & 0x00800000) == 0;
    bool hidden = false;
    bool system = false;
    bool archive = true;
    // Writers on MS-DOS, Windows NT, VFAT and OS/2 hosts store DOS attributes.
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        readOnly = external & 0x01;
        hidden = external & 0x02;
        system = external & 0x04;
        directory = external & 0x10;
        archive = external & 0x20;
    }
    return (directory ? kZipAttributeDirectory : 0) | (archive ? kZipAttributeArchive : 0)
        | (hidden ? kZipAttributeHidden : 0) | (readOnly ? kZipAttributeReadOnly : 0)
        | (system ? kZipAttributeSystem : 0);
}

std::int32_t readLittle32(const std::uint8_t* p)
{
    // The top byte is shifted as unsigned because a byte of 0x80 or more would overflow a signed
    // int. The result is signed, so FF FF FF FF gives -1, one second before 1970.
    return static_cast<std::int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

// The extended-timestamp ("UT") block of the local extra field, when there is one.
void applyTimestampBlock(const std::vector<std::uint8_t>& extra, ZipEntry& entry)
{
    const std::size_t length = extra.size();
    if (length <= 4)
        return;
    std::size_t offset = 0;
    // Each block is a two-byte id, a two-byte little-endian data size and the data. The condition
    // ensures that the header and the first data byte, read below as the flags, are inside the
    // vector.
    while (offset + 4 < length) {
        const std::size_t dataSize = extra[offset + 2] | (extra[offset + 3] << 8);
        if (extra[offset] != 'U' || extra[offset + 1] != 'T') {
            // The header length is added too, so even a block with no data moves the walk forward
            // and the loop ends.
            offset += 4 + dataSize;
            continue;
        }
        // The declared size may run past the field, so reads are bounded by whichever ends first.
        const std::size_t end = std::min(length, offset + 4 + dataSize);
        const std::uint8_t flags = extra[offset + 4];
        std::size_t at = offset + 5;
        ZipFileTime* slots[3] = {&entry.modificationTime, &entry.accessTime, &entry.creationTime};
        for (int bit = 0; bit < 3; ++bit) {
            // Times are present only for the flags that are set, packed without gaps, so a clear
            // bit must not advance the read position. With flags 3 and a data size of 5, the
            // modification time fits exactly; the access time would need four more bytes, so the
            // loop breaks and the access time keeps its earlier value.
            if (!(flags & (1 << bit)))
                continue;
            if (at + 4 > end)
                break;
            *slots[bit] = unixTimeToFileTime(readLittle32(&extra[at]));
            at += 4;
        }
        return;
    }
}

// The item's local header is checked against its directory record, and its
// local extra field read, by opening it raw for a moment.
std::int32_t readLocalExtra(ZipReader& r, std::vector<std::uint8_t>& extra)
{
    // Raw mode reads the item without decompressing it and needs no password, so entries of
    // encrypted items can be listed too.
    if (unzOpenCurrentFile2(r.archive, nullptr, nullptr, 1) != UNZ_OK)
        return kZipCorrupt;
    std::int32_t code = kZipOk;
    // With a null buffer minizip returns the size of the field, which is then used for the second
    // call.
    const int size = unzGetLocalExtrafield(r.archive, nullptr, 0);
    if (size < 0) {
        code = kZipReadFailed;
    } else if (size > 0) {
        extra.resize(static_cast<std::size_t>(size));
        if (unzGetLocalExtrafield(r.archive, extra.data(), static_cast<unsigned>(size)) != size)
            code = kZipReadFailed;
    }
    // Reached on both success and failure once the item is open: minizip holds one open item per
    // archive, and the real stream is opened on it later.
    unzCloseCurrentFile(r.archive);
    return code;
}

std::int32_t readEntry(ZipReader& r, std::int32_t index, ZipEntry& entry)
{
    entry = ZipEntry {};
    if (index < -1 || index >= r.itemCount)
        return kZipBadArguments;
    // Comes before the cache and the -1 request, so any valid call, even one answered without
    // touching the archive, ends a partial memory read. Read the entry before the first
    // unzipItemToMemory call, not between parts.
    closeItem(r);
    if (index == -1) {
        entry.index = static_cast<std::int32_t>(r.itemCount);
        return kZipOk;
    }
    // Makes the usual pair of calls cheap: unzipToFileOrHandle reads the entry again after its
    // caller has, and gets the copy. An index of -1 has already returned, so the empty cache
    // cannot match.
    if (index == r.cachedIndex) {
        entry = r.cachedEntry;
        return kZipOk;
    }
    unz_file_info64 info {};
    std::string stored;
    std::vector<std::uint8_t> extra;
    std::int32_t code = goToItem(r, index);
    if (code == kZipOk)
        code = currentItemInfo(r, info, &stored);
    if (code == kZipOk)
        code = readLocalExtra(r, extra);
    // The caller's entry is left at its defaults here, with an empty name, and the cache keeps the
    // previous item.
    if (code != kZipOk)
        return code;

    entry.index = index;
    entry.name = makeSafeZipName(zipNameAsUtf8(stored));
    entry.attributes = attributesOf(info);
    entry.compressedSize = static_cast<std::int64_t>(info.compressed_size);
    entry.uncompressedSize = static_cast<std::int64_t>(info.uncompressed_size);
    // The DOS stamp holds the date in its upper half and the time in its lower half.
    const ZipFileTime stamped = dosTimeToFileTime(
        static_cast<std::uint16_t>(info.dosDate >> 16), static_cast<std::uint16_t>(info.dosDate & 0xffff));
    // All three times start from the DOS stamp; the timestamp block then replaces just those it
    // carries.
    entry.accessTime = entry.creationTime = entry.modificationTime = stamped;
    applyTimestampBlock(extra, entry);
    r.cachedEntry = entry;
    r.cachedIndex = index;
    return kZipOk;
}

bool isDirectoryEntry(const ZipEntry& entry)
{
    // Some writers (jar tools among them) mark folders only by the trailing
    // separator of their name.
    const bool trailingSeparator = !entry.name.empty() && (entry.name.back() == '/' || entry.name.back() == '\\');
    return (entry.attributes & kZipAttributeDirectory) || trailingSeparator;
}

std::string withSlashes(std::string path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

// Opens the folder that `path` (a folder when `isFolder`, else a file path)
// lives in, making what is missing; fills `fileName` for a file path.
int openDestinationFolder(const ZipReader& r, const std::string& path, bool isFolder, std::string& fileName)
{
    // An absolute path bypasses baseFolder. "/tmp/out/a.txt" splits into the folder "/tmp/out/"
    // and the name "a.txt"; a path that ends in a separator or in a dot name has no file to create
    // and is refused.
    if (isAbsoluteZipPath(path)) {
        std::string folder = withSlashes(path);
        if (!isFolder) {
            const auto cut = folder.find_last_of('/');
            fileName = folder.substr(cut + 1);
            folder.erase(cut + 1);
            if (fileName.empty() || fileName == "." || fileName == "..")
                return -1;
        }
        return openCallerFolder(folder);
    }
    auto components = containedZipPath(path);
    // No components at all is acceptable for a folder, which is then the base itself, but a file
    // needs a last component for its name.
    if (!components || (!isFolder && components->empty()))
        return -1;
    if (!isFolder) {
        fileName = components->back();
        components->pop_back();
    }
    return openFolderBelow(r.baseFolder, *components);
}

// Division, not multiplication: no product of two sizes can overflow.
bool ratioHolds(std::uint64_t packed, std::uint64_t unpacked, const ZipLimits& limits)
{
    // The integer quotient must stay below the limit. With a ratio of 100 and a floor of 1 MiB,
    // 2,000,000 bytes from 20,000 give 100 and are refused, while 1,999,999 give 99 and pass. Up
    // to the floor any packed size passes, zero included; above it zero is refused before it could
    // become a divisor.
    return unpacked <= limits.ratioFloor || (packed > 0 && unpacked / packed < limits.ratio);
}

// Writes the open item to `fd`; the item's times go on the output at its end.
std::int32_t copyItem(ZipReader& r, const ZipEntry& entry, int fd)
{
    // Allocated at the first copy and kept for the reader's later items.
    if (!r.transferBuffer)
        r.transferBuffer = std::make_unique<std::uint8_t[]>(kTransferSize);
    for (;;) {
        const ZipItemStream::Chunk chunk = r.item->read(r.transferBuffer.get(), kTransferSize);
        if (chunk.code != kZipOk)
            return chunk.code;
        // Written before the end is tested, because the last chunk can carry both bytes and the
        // end mark.
        if (chunk.bytes && !writeFully(fd, r.transferBuffer.get(), chunk.bytes))
            return kZipWriteFailed;
        if (chunk.end) {
            // Must follow the last write, since writing sets the modification time anew.
            setFileTimes(fd, entry.accessTime, entry.modificationTime);
            return kZipOk;
        }
        // Neither bytes nor an end means no progress; without this the loop would never finish.
        if (chunk.bytes == 0)
            return kZipFlation;
    }
}

std::int32_t openItem(ZipReader& r, std::int32_t index)
{
    std::int32_t code = goToItem(r, index);
    unz_file_info64 info {};
    if (code == kZipOk)
        code = currentItemInfo(r, info, nullptr);
    // The stream gets the directory's record of the item, with its declared sizes. It reports its
    // own failure through code, so item must not be used unless code is kZipOk.
    if (code == kZipOk)
        r.item = ZipItemStream::open(r.archive, info, passwordOf(r), code);
    return code;
}

std::int32_t unzipToFileOrHandle(
    ZipReader& r, std::int32_t index, Destination kind, const std::string& path, int handle)
{
    closeItem(r);
    if (index < 0 || index >= r.itemCount)
        return kZipBadArguments;
    ZipEntry entry;
    if (const std::int32_t code = readEntry(r, index, entry))
        return code;

    std::string fileName;
    if (isDirectoryEntry(entry)) {
        // A folder has no bytes to write, so the caller's descriptor is left untouched and the
        // call succeeds.
        if (kind == Destination::Handle)
            return kZipOk;
        const int folder = openDestinationFolder(r, path, true, fileName);
        if (folder < 0)
            return kZipCannotOpen;
        ::close(folder);
        return kZipOk;
    }

    int out = handle;
    if (kind == Destination::File) {
        const int folder = openDestinationFolder(r, path, false, fileName);
        out = folder < 0 ? -1 : createOutputFile(folder, fileName, entry.attributes & kZipAttributeReadOnly);
        // The folder descriptor is needed only to create the file; it is closed whether or not
        // that worked.
        if (folder >= 0)
            ::close(folder);
        if (out < 0)
            return kZipCannotOpen;
    }
    std::int32_t code = openItem(r, index);
    if (code == kZipOk)
        code = copyItem(r, entry, out);
    // Only a descriptor created here is closed; one passed in belongs to the caller.
    if (kind == Destination::File)
        ::close(out);
    closeItem(r);
    return code;
}

std::int32_t unzipToMemory(ZipReader& r, std::int32_t index, void* buffer, std::size_t size)
{
    // The item being read needs no range check, as it passed one when it was opened. A negative
    // index is refused first, so it cannot match a currentItem of -1.
    if (index < 0 || (index != r.currentItem && index >= r.itemCount))
        return kZipBadArguments;
    // The same index continues where the last call stopped; another index drops the partial item
    // and starts the new one. A 10-byte item read through a 4-byte buffer gives 4 and 4 bytes with
    // kZipMoreData, then 2 with kZipOk. The code carries no byte count, so the caller needs
    // uncompressedSize to know how much of the last buffer is filled.
    if (index != r.currentItem) {
        closeItem(r);
        const std::int32_t code = openItem(r, index);
        if (code != kZipOk) {
            closeItem(r);
            return code;
        }
        r.currentItem = index;
    }
    const ZipItemStream::Chunk chunk = r.item->read(buffer, size);
    // An error or an empty read ends the item, so a further call with this index opens it again
    // from its first byte.
    if (chunk.code != kZipOk || chunk.bytes == 0)
        closeItem(r);
    if (chunk.code != kZipOk)
        return chunk.code;
    if (chunk.end)
        return kZipOk;
    return chunk.bytes ? kZipMoreData : kZipFlation;
}

// Returns string literals, so the pointer stays valid and must not be freed.
const char* messageOf(std::int32_t code)
{
    switch (code) {
    case kZipOk:
        return "Success";
    case kZipNoDuplicate:
        return "Culdn't duplicate handle";
    case kZipCannotOpen:
        return "Couldn't create/open file";
    case kZipNoMemory:
        return "Failed to allocate memory";
    case kZipWriteFailed:
        return "Error writing to file";
    case kZipNotFound:
        return "File not found in the zipfile";
    case kZipMoreData:
        return "Still more data to unzip";
    case kZipCorrupt:
        return "Zipfile is corrupt or not a zipfile";
    case kZipReadFailed:
        return "Error reading file";
    case kZipPassword:
        return "Correct password required";
    case kZipBadArguments:
        return "Caller: faulty arguments";
    case kZipNotMemoryZip:
        return "Caller: can only get memory of a memory zipfile";
    case kZipMemorySize:
        return "Caller: not enough space allocated for memory zipfile";
    case kZipPreviousError:
        return "Caller: there was a previous error";
    case kZipAlreadyEnded:
        return "Caller: additions to the zip have already been ended";
    case kZipSizeWrong:
        return "Zip-bug: the anticipated size turned out wrong";
    case kZipPartlyUnzipped:
        return "Caller: the file had already been partially unzipped";
    case kZipModeMixed:
        return "Caller: mixing creation and opening of zip";
    case kZipNotInitialised:
        return "Zip-bug: internal initialisation not completed";
    case kZipSeekUnseekable:
        return "Zip-bug: trying to seek the unseekable";
    case kZipNoChange:
        return "Zip-bug: tried to change mind, but not allowed";
    case kZipFlation:
        return "Zip-bug: an internal error during flation";
    default:
        return "unknown zip result code";
    }
}

// Why the archive's directory promises more than one extraction may write
// (empty when it does not); the item streams then hold every item to the
// sizes it declares, unpacked and packed, so nothing unpacks to more.
std::string beyondExtractLimits(ZipReader& r, const ZipLimits& limits)
{
    // Cheapest test first: the count is known from opening, so an oversized directory is refused
    // without walking it.
    if (r.itemCount > limits.items)
        return "it holds " + std::to_string(r.itemCount) + " items, more than " + std::to_string(limits.items);
    std::uint64_t total = 0;
    std::uint64_t packed = 0;
    // Forces a rewind, so the check reads the directory from its first item wherever minizip
    // stood.
    r.directoryIndex = kDirectoryUnknown;
    for (std::int64_t i = 0; i < r.itemCount; ++i) {
        unz_file_info64 info {};
        if (goToItem(r, i) != kZipOk || currentItemInfo(r, info, nullptr) != kZipOk)
            return "its directory cannot be read";
        if (!zipItemWithinLimits(info.compressed_size, info.uncompressed_size, limits))
            return "item " + std::to_string(i) + " declares " + std::to_string(info.uncompressed_size)
                + " bytes packed into " + std::to_string(info.compressed_size) + ", past the limits of one item";
        // The sum was within totalBytes and one item adds at most itemBytes, so it cannot wrap
        // with the limits the header defines. Sixty items of 1 MiB, each packed into 1 KiB, pass
        // one by one thanks to the floor, but make 60 MiB from 60 KiB: a ratio of 1024, which the
        // check after the loop refuses.
        total += info.uncompressed_size;
        packed += std::min<std::uint64_t>(info.compressed_size, limits.totalBytes);
        if (total > limits.totalBytes)
            return "it unpacks to more than " + std::to_string(limits.totalBytes) + " bytes";
    }
    // Many items each at the floor add up to a bomb as well: the ratio holds
    // for the archive as a whole too. (Each packed size counts at most the
    // total limit, so the sum cannot overflow.)
    if (!ratioHolds(packed, total, limits))
        return "it unpacks to " + std::to_string(total) + " bytes from " + std::to_string(packed) + " packed";
    // Records can claim packed sizes the data never takes (the streams refuse
    // such an item only at its end), and items can share their data: the
    // archive's real size is what was packed.
    const std::uint64_t archiveBytes = r.source->size();
    // ZipSource::size gives 0 when the size cannot be determined, and ratioHolds then refuses
    // anything above the floor.
    if (!ratioHolds(archiveBytes, total, limits))
        return "it unpacks to " + std::to_string(total) + " bytes from an archive of " + std::to_string(archiveBytes)
            + " bytes";
    return {};
}
} // namespace

ZipReader::~ZipReader()
{
    // The stream works on the archive, so it goes first, then the archive; the source is freed
    // after this body, when the members are destroyed.
    item.reset();
    if (archive)
        unzClose(archive);
}

ZipHandle* openZipFile(const std::string& path, const char* password)
{
    std::int32_t code = kZipOk;
    ZipHandle* handle = handleFor(openReader(ZipSource::openFile(path), password, code));
    remember(code);
    return handle;
}

ZipHandle* openZipHandle(int fd, const char* password)
{
    std::unique_ptr<ZipSource> source = ZipSource::fromDescriptor(fd);
    // A descriptor without a usable position gets its own code here, rather than the
    // kZipCannotOpen that openReader gives for a null source.
    if (!source) {
        remember(kZipSeekUnseekable);
        return nullptr;
    }
    std::int32_t code = kZipOk;
    ZipHandle* handle = handleFor(openReader(std::move(source), password, code));
    remember(code);
    return handle;
}

ZipHandle* openZipMemory(const void* data, std::size_t length, const char* password)
{
    std::int32_t code = kZipOk;
    ZipHandle* handle = handleFor(openReader(ZipSource::fromMemory(data, length), password, code));
    remember(code);
    return handle;
}

std::int32_t readZipEntry(ZipHandle* handle, std::int32_t index, ZipEntry* entry)
{
    if (const std::int32_t code = checkHandle(handle))
        return remember(code);
    if (!entry)
        return remember(kZipBadArguments);
    return remember(readEntry(*handle->reader, index, *entry));
}

std::int32_t findZipItem(
    ZipHandle* handle, const std::string& name, bool ignoreCase, std::int32_t* index, ZipEntry* entry)
{
    if (const std::int32_t code = checkHandle(handle))
        return remember(code);
    ZipReader& r = *handle->reader;
    // The comparison uses names as the archive stores them, before zipNameAsUtf8 and
    // makeSafeZipName, so a name taken from a ZipEntry may not be found if those changed it.
    const std::string wanted = name.substr(0, kMaxNameBytes);
    unz64_file_pos position {};
    // minizip searches from the first item, so of duplicate names the first wins; 2 ignores case
    // and 1 respects it. When nothing matches it restores its position, so directoryIndex still
    // holds and a partial memory read is kept.
    if (unzLocateFile(r.archive, wanted.c_str(), ignoreCase ? 2 : 1) != UNZ_OK
        || unzGetFilePos64(r.archive, &position) != UNZ_OK) {
        if (index)
            *index = -1;
        if (entry) {
            *entry = ZipEntry {};
            entry->index = -1;
        }
        return remember(kZipNotFound);
    }
    closeItem(r);
    // The search moved minizip itself, so the index is taken over from it; readEntry below then
    // finds the item without walking.
    r.directoryIndex = static_cast<std::int64_t>(position.num_of_file);
    const auto found = static_cast<std::int32_t>(position.num_of_file);
    if (index)
        *index = found;
    return remember(entry ? readEntry(r, found, *entry) : kZipOk);
}

std::int32_t unzipItemToFile(ZipHandle* handle, std::int32_t index, const std::string& path)
{
    if (const std::int32_t code = checkHandle(handle))
        return remember(code);
    return remember(unzipToFileOrHandle(*handle->reader, index, Destination::File, path, -1));
}

std::int32_t unzipItemToHandle(ZipHandle* handle, std::int32_t index, int fd)
{
    if (const std::int32_t code = checkHandle(handle))
        return remember(code);
    return remember(unzipToFileOrHandle(*handle->reader, index, Destination::Handle, {}, fd));
}

std::int32_t unzipItemToMemory(ZipHandle* handle, std::int32_t index, void* buffer, std::size_t size)
{
    if (const std::int32_t code = checkHandle(handle))
        return remember(code);
    // A null buffer is accepted only together with a size of zero.
    if (!buffer && size)
        return remember(kZipBadArguments);
    return remember(unzipToMemory(*handle->reader, index, buffer, size));
}

std::int32_t setExtractBase(ZipHandle* handle, const std::string& folder)
{
    if (const std::int32_t code = checkHandle(handle))
        return remember(code);
    // "out\pack" becomes "out/pack/". Nothing is created or checked until an item is unpacked.
    handle->reader->baseFolder = withSeparator(withSlashes(folder));
    return remember(kZipOk);
}

std::int32_t closeZip(ZipHandle* handle)
{
    if (const std::int32_t code = checkHandle(handle))
        return remember(code);
    // The handle does not delete its reader by itself, so both must go here, the reader first.
    // Afterwards the pointer must not be given to any function here, zipHandleValid included,
    // since that reads kind through it.
    delete handle->reader;
    delete handle;
    return remember(kZipOk);
}

bool zipHandleValid(const ZipHandle* handle)
{
    return handle && handle->kind == kZipHandleReading;
}

int zipResultText(std::int32_t code, char* buffer, int length)
{
    if (code == kZipLastResult)
        code = lastResult.load(std::memory_order_relaxed);
    const char* message = messageOf(code);
    const int size = static_cast<int>(std::strlen(message));
    if (buffer && length > 0) {
        // One byte is reserved for the terminator. "Success" into a buffer of 5 copies "Succ" and
        // returns 7, so a result of length or more means the text was cut. A null buffer just asks
        // for the size.
        const int copied = std::min(size, length - 1);
        std::memcpy(buffer, message, static_cast<std::size_t>(copied));
        buffer[copied] = '\0';
    }
    return size;
}

bool zipItemWithinLimits(std::uint64_t packed, std::uint64_t unpacked, const ZipLimits& limits)
{
    return unpacked <= limits.itemBytes && ratioHolds(packed, unpacked, limits);
}

bool extractZipToFolder(const std::string& archivePath, const std::string& folder, const char* password,
    const ZipLimits& limits, std::string* why)
{
    std::string problem;
    std::int32_t code = kZipOk;
    // Uses the reader without a handle, so neither the outcome nor its code touches the last
    // result; the unique_ptr closes the archive on return.
    std::unique_ptr<ZipReader> r = openReader(ZipSource::openFile(archivePath), password, code);
    if (!r)
        problem = "it cannot be opened as a zip archive";
    else
        problem = beyondExtractLimits(*r, limits);
    if (problem.empty()) {
        r->baseFolder = withSeparator(withSlashes(folder));
        // Stops at the first item that fails; items unpacked before it stay on disk. The entry's
        // name serves as the path, so openDestinationFolder decides where it may land.
        for (std::int32_t i = 0; i < r->itemCount && problem.empty(); ++i) {
            ZipEntry entry;
            code = readEntry(*r, i, entry);
            if (code == kZipOk)
                code = unzipToFileOrHandle(*r, i, Destination::File, entry.name, -1);
            if (code != kZipOk)
                problem = "item " + std::to_string(i) + (entry.name.empty() ? "" : " (" + entry.name + ")") + ": "
                    + messageOf(code);
        }
    }
    // Also set on success, to an empty string, so an old message does not survive.
    if (why)
        *why = problem;
    return problem.empty();
}
