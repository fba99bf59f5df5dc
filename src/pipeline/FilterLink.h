#pragma once

#include "platform/com/HResult.h"
#include "platform/shm/SharedFrameArea.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// The pipeline's hold on the virtual camera filter: the calls it makes on the
// filter's private interface, in the interface's own terms. The worker
// thread obtains one; the frame writes, size reads and client-list reads go
// through it.
class FilterLink {
public:
    // The client list: entries of 200 bytes, each a NUL-terminated UTF-16 name.
    static constexpr int kNameEntries = 260;
    static constexpr int kNameEntryBytes = 200;

    virtual ~FilterLink() = default;
    virtual HRESULT SetFrameData(const void* record, std::int32_t length) = 0;
    // Writes the rows into the filter's area in the filter's place: `bytes`
    // bytes, the rows back to back (the last one cut where the area ends).
    using RowsWriter = std::function<void(std::uint8_t* destination, std::size_t bytes)>;
    // The same write from a header and pixel rows wherever they lie, where the
    // filter can take them so; E_NOTIMPL where it cannot (the caller then
    // gathers a record). `writer` (may be empty: the filter copies the rows)
    // writes them, inside the write.
    virtual HRESULT SetFrameRows(const FrameHeader& header, const std::uint8_t* rows, std::int32_t rowBytes,
        std::int32_t rowCount, std::int32_t stride, const RowsWriter& writer)
    {
        (void)header, (void)rows, (void)rowBytes, (void)rowCount, (void)stride, (void)writer;
        return E_NOTIMPL;
    }
    virtual HRESULT GetRequestedSize(std::int32_t* width, std::int32_t* height) = 0;
    virtual HRESULT SetRequestedSize(std::int32_t width, std::int32_t height) = 0;
    virtual HRESULT GetUsedApplist(char16_t* names, std::int32_t* count) = 0;
};

// Makes the filter object and asks it for its private interface, on the
// calling thread; on failure returns null and the result code in hr.
using FilterConnector = std::function<std::unique_ptr<FilterLink>(HRESULT& hr)>;

// The real connection: the registered filter class, created in process.
std::unique_ptr<FilterLink> connectToFilter(HRESULT& hr);
