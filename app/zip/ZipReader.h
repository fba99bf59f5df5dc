#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/zip/ZipResult.h"
#include "app/zip/ZipTimes.h"

// Reading zip archives: the packages the installers unpack and single items
// read into memory. Paths and names are UTF-8. Every operation on a handle
// returns a result code (ZipResult.h) and keeps it as the last result, which
// zipResultText(kZipLastResult, ...) describes.

struct ZipReader;

// The only kind of handle: one that reads.
constexpr std::int32_t kZipHandleReading = 1;

struct ZipHandle {
    std::int32_t kind = kZipHandleReading;
    ZipReader* reader = nullptr; // owned by the handle
};

// Win32-style attribute bits, as the archive's writer recorded them.
constexpr std::uint32_t kZipAttributeReadOnly = 0x01;
constexpr std::uint32_t kZipAttributeHidden = 0x02;
constexpr std::uint32_t kZipAttributeSystem = 0x04;
constexpr std::uint32_t kZipAttributeDirectory = 0x10;
constexpr std::uint32_t kZipAttributeArchive = 0x20;

struct ZipEntry {
    std::int32_t index = 0; // for the index -1 request: the number of items
    std::string name; // the stored path, made safe (at most 259 bytes of it)
    std::uint32_t attributes = 0;
    ZipFileTime accessTime = 0;
    ZipFileTime creationTime = 0;
    ZipFileTime modificationTime = 0;
    std::int64_t compressedSize = 0;
    std::int64_t uncompressedSize = 0;
};

// Open an archive; null on failure (the last result says why). The password
// (null for none) opens encrypted items. A descriptor or memory block is
// borrowed and must outlive the handle; a descriptor is read from its
// current position on.
ZipHandle* openZipFile(const std::string& path, const char* password);
ZipHandle* openZipHandle(int fd, const char* password);
ZipHandle* openZipMemory(const void* data, std::size_t length, const char* password);

// Index -1 gives the number of items in entry->index.
std::int32_t readZipEntry(ZipHandle* handle, std::int32_t index, ZipEntry* entry);
// Byte-wise name match; ignoreCase folds ASCII letters. index and entry may be null.
std::int32_t findZipItem(
    ZipHandle* handle, const std::string& name, bool ignoreCase, std::int32_t* index, ZipEntry* entry);

// A relative path lands below the extract base (the current folder unless
// setExtractBase said otherwise) and may not climb out of it; an absolute
// path is taken as it stands.
std::int32_t unzipItemToFile(ZipHandle* handle, std::int32_t index, const std::string& path);
// Writes to the caller's descriptor, which stays open.
std::int32_t unzipItemToHandle(ZipHandle* handle, std::int32_t index, int fd);
// Fills the buffer from its start: kZipMoreData while the item has more
// (call again with the same index for the next part), kZipOk with its last bytes.
std::int32_t unzipItemToMemory(ZipHandle* handle, std::int32_t index, void* buffer, std::size_t size);

std::int32_t setExtractBase(ZipHandle* handle, const std::string& folder);
std::int32_t closeZip(ZipHandle* handle);
bool zipHandleValid(const ZipHandle* handle);

// The message of a result code (kZipLastResult: of the last result). Copies at
// most length-1 characters and a terminating 0 into buffer (when given);
// returns the message's full length.
int zipResultText(std::int32_t code, char* buffer, int length);

// Limits of one extraction, against archives built to fill the disk: the
// archive's directory is checked against them before anything is written;
// every item is then held to the sizes its directory entry declares, packed
// and unpacked, and the bytes really unpacked and packed so far to the
// limits, before each part is written.
struct ZipLimits {
    std::uint64_t totalBytes; // all items unpacked together
    std::uint64_t itemBytes; // any one item
    std::int64_t items;
    // Unpacked size over packed size of an item larger than ratioFloor bytes,
    // and of the whole archive when it unpacks to more than that; real
    // pictures, sounds and models stay far below it, bombs far above.
    std::uint64_t ratio;
    std::uint64_t ratioFloor;
};

constexpr std::uint64_t kZipMaxExtractBytes = 4ull << 30;
constexpr std::int64_t kZipMaxExtractItems = 65536;
// Anything unpacked without a kind of its own (the face model archive).
constexpr ZipLimits kZipDefaultLimits {kZipMaxExtractBytes, kZipMaxExtractBytes, kZipMaxExtractItems, 200, 1u << 20};
// A whole library: the effect catalogue package, the live-sound package.
constexpr ZipLimits kZipLibraryLimits {1ull << 30, 256ull << 20, 65536, 100, 1u << 20};
// One effect or one pendant.
constexpr ZipLimits kZipPackageLimits {256ull << 20, 128ull << 20, 4096, 100, 1u << 20};

// Whether an item of these sizes passes the limits' per-item checks.
bool zipItemWithinLimits(std::uint64_t packed, std::uint64_t unpacked, const ZipLimits& limits);

// Unpacks every item below `folder`. True only when every item was unpacked;
// an item that would land outside the folder, a damaged item, or an archive
// past the limits makes it false, and `why` (when given) then says why in a
// line for the log (the archive's own item names in it as they are stored).
bool extractZipToFolder(const std::string& archivePath, const std::string& folder, const char* password,
    const ZipLimits& limits = kZipDefaultLimits, std::string* why = nullptr);
