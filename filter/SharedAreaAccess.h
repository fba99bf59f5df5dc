#pragma once

#include "filter/FilterClock.h"
#include "platform/com/HResult.h"
#include "platform/shm/SharedFrameArea.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// Every read and write of the shared frame area made by one process: the
// engine's `TrsData_buf` calls, the client pin's format setting and the
// frame test of frame delivery. The two locks order the threads of this
// process only; between processes the area is read and written unlocked,
// so nothing read from it is trusted to stay inside it.
class SharedAreaAccess {
public:
    static constexpr std::int64_t kFreshNs = 2000LL * 1000000; // a frame older than this is stale
    static constexpr std::int32_t kMaxSide = 8192;

    SharedAreaAccess(SharedFrameArea& area, std::mutex& frameLock, std::mutex& flagLock,
        const FilterClock& clock = FilterClock::system());

    SharedFrameArea& area() const { return area_; }
    std::mutex& frameLock() const { return frameLock_; }
    const FilterClock& clock() const { return clock_; }

    // The engine's side (the slots of `TrsData_buf`).
    HRESULT setFrameData(const void* record, std::int32_t length);
    // The same write from a header and `rowCount` rows of `rowBytes` bytes,
    // `stride` bytes apart (`TrsFrameRows`): what setFrameData writes for
    // the header followed by the rows.
    // `writer`, when given, writes the rows in the copy's place: the payload's
    // bytes, rows back to back, to the destination it is given.
    using RowsWriter = std::function<void(std::uint8_t* destination, std::size_t bytes)>;
    HRESULT setFrameRows(const FrameHeader* header, const std::uint8_t* rows, std::int32_t rowBytes,
        std::int32_t rowCount, std::int32_t stride, const RowsWriter& writer = {});
    HRESULT getRequestedSize(std::int32_t* width, std::int32_t* height);
    HRESULT setRequestedSize(std::int32_t width, std::int32_t height);
    HRESULT getUsedApplist(char16_t* names, std::int32_t* count);
    HRESULT setFlagA();
    HRESULT clearFlagA();
    HRESULT setFlagB();
    HRESULT clearFlagB();
    HRESULT setFlagValue(std::int32_t value);

    // A client chose a format: the size the engine should produce, and the
    // client's program name into the list the engine drains (once while
    // listed; names longer than an entry are cut to 99 units).
    void setClientFormat(std::int32_t width, std::int32_t height, const std::u16string& clientName);

    // The newest engine frame, when it is fresh and its size fits the pixel
    // room. A frame found stale by its age is marked invalid so that it stays
    // stale until the next write. The caller holds the frame lock.
    struct Frame {
        const std::uint8_t* pixels; // width × height × 4 bytes, rows bottom-up
        std::int32_t width;
        std::int32_t height;
        std::size_t payloadBytes; // never more than the pixel room
        std::uint64_t sequence; // the area's write count when the frame was taken
        std::int64_t writtenNs; // when the engine wrote it, on the monotonic clock
    };
    bool takeFreshFrame(Frame* frame);
    // Whether a frame written at `writtenNs` is still fresh now.
    bool stillFresh(std::int64_t writtenNs) const;

    // Writers in other processes take none of our locks. A reader takes the
    // frame, reads its pixels and then asks whether a write began or ended
    // meanwhile: if so, what it read may mix two frames.
    bool writeUnderWay() const;
    // The area's write count: odd while a write is under way.
    std::uint64_t writeCount() const;
    // Sleeps until a write that ends changes the count from `count`, at most
    // `timeoutNs`; returns at once when the count is no longer `count`.
    void waitForWrite(std::uint64_t count, std::int64_t timeoutNs) const;
    bool unchangedSince(const Frame& frame) const;

private:
    template <typename Copy> HRESULT writeFrame(Copy&& copy);

    SharedFrameArea& area_;
    std::mutex& frameLock_;
    std::mutex& flagLock_;
    const FilterClock& clock_;
};
