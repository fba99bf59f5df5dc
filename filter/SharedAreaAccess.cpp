#include "filter/SharedAreaAccess.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Another process writes the area while we read it: every word is read once
// into a local and judged there.
std::int32_t load(const std::int32_t& word)
{
    return std::atomic_ref<const std::int32_t>(word).load(std::memory_order_acquire);
}

void store(std::int32_t& word, std::int32_t value)
{
    std::atomic_ref<std::int32_t>(word).store(value, std::memory_order_release);
}

// The writer's monotonic time lives in the first eight reserved header bytes.
std::int64_t* monotonicStamp(SharedFrameArea& area)
{
    static_assert(offsetof(FrameHeader, reserved) == 0 && alignof(SharedFrameArea) >= 8);
    return reinterpret_cast<std::int64_t*>(area.header.reserved);
}

// The next eight reserved bytes count writes: odd while a write is under way,
// even once it is whole. Readers in other processes hold none of our locks;
// they compare the count before and after their read to know that no write
// overlapped it.
std::atomic_ref<std::uint64_t> writeSequence(SharedFrameArea& area)
{
    static_assert(sizeof(FrameHeader::reserved) >= 16);
    return std::atomic_ref<std::uint64_t>(*reinterpret_cast<std::uint64_t*>(area.header.reserved + 8));
}

// The count's low half, which every write changes: readers in any process
// that maps the area sleep on it until a write ends (a futex word is 32 bits).
std::uint32_t* countWord(SharedFrameArea& area)
{
    static_assert(std::endian::native == std::endian::little);
    return reinterpret_cast<std::uint32_t*>(area.header.reserved + 8);
}

// Bytes 0 to 27 of the area's header are the area's own (the stamp and the
// count); the record's first 28 bytes carry nothing and are not copied.
constexpr std::size_t kOwnHeaderBytes = offsetof(FrameHeader, payloadBytes);

std::size_t entryLength(const char16_t* entry)
{
    std::size_t n = 0;
    while (n < std::size_t(SharedFrameArea::kNameUnits) && entry[n] != u'\0')
        ++n;
    return n;
}

std::int32_t listedCount(const SharedFrameArea& area)
{
    return std::clamp(load(area.clientCount), 0, SharedFrameArea::kMaxClients);
}

} // namespace

SharedAreaAccess::SharedAreaAccess(
    SharedFrameArea& area, std::mutex& frameLock, std::mutex& flagLock, const FilterClock& clock)
    : area_(area)
    , frameLock_(frameLock)
    , flagLock_(flagLock)
    , clock_(clock)
{
}

// One write under the frame lock: the area is marked as being written
// (odd write count) while `copy` fills it, then stamped and marked done.
template <typename Copy> HRESULT SharedAreaAccess::writeFrame(Copy&& copy)
{
    std::lock_guard<std::mutex> lock(frameLock_);
    auto sequence = writeSequence(area_);
    // Odd while writing. A count left odd by a writer that died mid-write
    // moves on by two, so that readers that judged that count dead see this
    // write as a new one.
    const std::uint64_t last = sequence.load(std::memory_order_relaxed);
    const std::uint64_t before = (last & 1u) ? last + 2 : last + 1;
    sequence.store(before, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    copy(reinterpret_cast<std::uint8_t*>(&area_));
    std::atomic_ref<std::int64_t>(*monotonicStamp(area_)).store(clock_.monotonicNs(), std::memory_order_release);
    store(area_.payloadBytes, area_.header.payloadBytes);
    store(area_.writeTimeMs, clock_.msWithinHour());
    store(area_.frameValid, 1);
    sequence.store(before + 1, std::memory_order_release);
    syscall(SYS_futex, countWord(area_), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
    return S_OK;
}

HRESULT SharedAreaAccess::setFrameData(const void* record, std::int32_t length)
{
    if (!record && length > 0)
        return E_POINTER;
    // The area holds the header and 1920 × 1080 pixels; a longer record is cut.
    const std::size_t n = std::min<std::size_t>(std::max(length, 0), SharedFrameArea::kRecordBytes);
    const auto* bytes = static_cast<const std::uint8_t*>(record);
    return writeFrame([&](std::uint8_t* area) {
        // Copying the record's bytes 0 to 27 as well would zero the write
        // time for a moment, and a reader in that gap would judge the frame
        // stale.
        if (n > kOwnHeaderBytes)
            std::memcpy(area + kOwnHeaderBytes, bytes + kOwnHeaderBytes, n - kOwnHeaderBytes);
    });
}

HRESULT SharedAreaAccess::setFrameRows(const FrameHeader* header, const std::uint8_t* rows, std::int32_t rowBytes,
    std::int32_t rowCount, std::int32_t stride, const RowsWriter& writer)
{
    if (!header || rowBytes < 0 || rowCount < 0 || (!rows && rowBytes > 0 && rowCount > 0))
        return E_POINTER;
    const std::size_t room = SharedFrameArea::kPixelRoom;
    const std::size_t payload = std::min(std::size_t(rowBytes) * std::size_t(rowCount), room);
    return writeFrame([&](std::uint8_t* area) {
        std::memcpy(area + kOwnHeaderBytes, reinterpret_cast<const std::uint8_t*>(header) + kOwnHeaderBytes,
            SharedFrameArea::kHeaderBytes - kOwnHeaderBytes);
        std::uint8_t* pixels = area + SharedFrameArea::kHeaderBytes;
        if (writer) {
            writer(pixels, payload);
            return;
        }
        if (std::size_t(stride) == std::size_t(rowBytes)) {
            std::memcpy(pixels, rows, payload);
            return;
        }
        // Rows that would run past the pixel room are cut, as a long record is.
        for (std::size_t done = 0, y = 0; done < payload; done += std::size_t(rowBytes), ++y) {
            std::memcpy(
                pixels + done, rows + std::ptrdiff_t(y) * stride, std::min(std::size_t(rowBytes), payload - done));
        }
    });
}

HRESULT SharedAreaAccess::getRequestedSize(std::int32_t* width, std::int32_t* height)
{
    if (!width || !height)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(frameLock_);
    *width = load(area_.requestedWidth);
    *height = load(area_.requestedHeight);
    return S_OK;
}

HRESULT SharedAreaAccess::setRequestedSize(std::int32_t width, std::int32_t height)
{
    std::lock_guard<std::mutex> lock(frameLock_);
    store(area_.requestedWidth, width);
    store(area_.requestedHeight, height);
    return S_OK;
}

HRESULT SharedAreaAccess::getUsedApplist(char16_t* names, std::int32_t* count)
{
    if (!count)
        return E_POINTER;
    if (load(area_.clientCount) == 0) {
        *count = 0;
        return S_OK;
    }
    if (!names)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(frameLock_);
    const std::int32_t listed = listedCount(area_);
    for (std::int32_t i = 0; i < listed; ++i) {
        char16_t* out = names + std::size_t(i) * SharedFrameArea::kNameUnits;
        const std::size_t n = std::min<std::size_t>(entryLength(area_.clientNames[i]), SharedFrameArea::kNameUnits - 1);
        std::memcpy(out, area_.clientNames[i], n * sizeof(char16_t));
        out[n] = u'\0';
    }
    *count = listed;
    store(area_.clientCount, 0);
    return S_OK;
}

HRESULT SharedAreaAccess::setFlagA()
{
    std::lock_guard<std::mutex> frame(frameLock_);
    std::lock_guard<std::mutex> flags(flagLock_);
    store(area_.flagA, 1);
    return S_OK;
}

HRESULT SharedAreaAccess::clearFlagA()
{
    std::lock_guard<std::mutex> frame(frameLock_);
    std::lock_guard<std::mutex> flags(flagLock_);
    store(area_.flagA, 0);
    if (load(area_.flagB) == 0)
        store(area_.flagsIdle, 0);
    return S_OK;
}

HRESULT SharedAreaAccess::setFlagB()
{
    std::lock_guard<std::mutex> flags(flagLock_);
    store(area_.flagB, 1);
    return S_OK;
}

HRESULT SharedAreaAccess::clearFlagB()
{
    std::lock_guard<std::mutex> flags(flagLock_);
    store(area_.flagB, 0);
    if (load(area_.flagA) == 0)
        store(area_.flagsIdle, 0);
    return S_OK;
}

HRESULT SharedAreaAccess::setFlagValue(std::int32_t value)
{
    std::lock_guard<std::mutex> frame(frameLock_);
    store(area_.flagValue, value);
    return S_OK;
}

void SharedAreaAccess::setClientFormat(std::int32_t width, std::int32_t height, const std::u16string& clientName)
{
    std::lock_guard<std::mutex> lock(frameLock_);
    store(area_.requestedWidth, width);
    store(area_.requestedHeight, height);
    if (clientName.empty())
        return;
    std::u16string name = clientName.substr(0, SharedFrameArea::kNameUnits - 1);
    // Never leave half of a surrogate pair at the cut.
    if (name.size() < clientName.size() && !name.empty() && name.back() >= 0xD800 && name.back() <= 0xDBFF)
        name.pop_back();
    const std::int32_t listed = listedCount(area_);
    for (std::int32_t i = 0; i < listed; ++i) {
        const char16_t* entry = area_.clientNames[i];
        if (entryLength(entry) == name.size() && std::equal(name.begin(), name.end(), entry))
            return;
    }
    if (listed >= SharedFrameArea::kMaxClients)
        return;
    char16_t* entry = area_.clientNames[listed];
    std::memcpy(entry, name.data(), name.size() * sizeof(char16_t));
    entry[name.size()] = u'\0';
    store(area_.clientCount, listed + 1);
}

bool SharedAreaAccess::takeFreshFrame(Frame* frame)
{
    if (load(area_.frameValid) == 0)
        return false;
    const std::uint64_t sequence = writeSequence(area_).load(std::memory_order_acquire);
    const std::int64_t written = std::atomic_ref<std::int64_t>(*monotonicStamp(area_)).load(std::memory_order_acquire);
    if (!stillFresh(written)) {
        store(area_.frameValid, 0);
        return false;
    }
    const std::int32_t width = area_.header.width;
    const std::int32_t height = area_.header.height;
    const std::int64_t payload = load(area_.payloadBytes);
    // The header is the writer's word only: a size the pixel room cannot hold
    // is no frame, nor is a side too long for the scaler's 16.16 steps.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide
        || std::int64_t(width) * height * 4 > std::int64_t(SharedFrameArea::kPixelRoom))
        return false;
    if (frame) {
        frame->pixels = area_.pixels;
        frame->width = width;
        frame->height = height;
        frame->payloadBytes = std::size_t(std::clamp<std::int64_t>(payload, 0, SharedFrameArea::kPixelRoom));
        frame->sequence = sequence;
        frame->writtenNs = written;
    }
    return true;
}

bool SharedAreaAccess::stillFresh(std::int64_t writtenNs) const
{
    const std::int64_t now = clock_.monotonicNs();
    // Any process that maps the area can set the stamp: it is compared
    // before anything is subtracted from it, so no value overflows.
    return writtenNs > 0 && writtenNs <= now && now - writtenNs <= kFreshNs;
}

std::uint64_t SharedAreaAccess::writeCount() const
{
    return writeSequence(area_).load(std::memory_order_acquire);
}

void SharedAreaAccess::waitForWrite(std::uint64_t count, std::int64_t timeoutNs) const
{
    if (timeoutNs <= 0)
        return;
    const timespec timeout {time_t(timeoutNs / 1000000000), long(timeoutNs % 1000000000)};
    // Returns at once when the count already differs; a signal may end the
    // wait early, which callers take as they take a time-out.
    syscall(SYS_futex, countWord(area_), FUTEX_WAIT, std::uint32_t(count), &timeout, nullptr, 0);
}

bool SharedAreaAccess::writeUnderWay() const
{
    return writeSequence(area_).load(std::memory_order_acquire) & 1u;
}

bool SharedAreaAccess::unchangedSince(const Frame& frame) const
{
    // Orders the reads of the frame before the second look at the count.
    std::atomic_thread_fence(std::memory_order_acquire);
    const std::uint64_t now = writeSequence(area_).load(std::memory_order_relaxed);
    return (frame.sequence & 1u) == 0 && now == frame.sequence;
}
