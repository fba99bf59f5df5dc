#pragma once

#include "platform/com/Unknown.h"
#include "platform/shm/SharedFrameArea.h"

#include <cstddef>
#include <cstdint>

// {6DEED099-FB13-4C2D-BBED-4B9AC3E14B35}
inline constexpr IID IID_TrsFrameRows {0x6DEED099, 0xFB13, 0x4C2D, {0xBB, 0xED, 0x4B, 0x9A, 0xC3, 0xE1, 0x4B, 0x35}};

// Writes the rows of a rows write into the area in the filter's place:
// `bytes` bytes, the rows back to back (the last one cut where the area's
// pixel room ends). The caller can then make something else of each row
// while it has it at hand (the engine fits its preview so). It runs inside
// the write and must not call the filter.
using FrameRowsWriter = void (*)(void* context, std::uint8_t* destination, std::size_t bytes);

// The filter's second private interface, for the engine in the same process:
// a frame write from a header and pixel rows wherever they lie, so that the
// engine needs not gather them into one record first. It writes what
// `TrsData_buf::SetFrameData` writes for the header followed by the rows.
class TrsFrameRows : public IUnknown {
public:
    // `rows` holds `rowCount` rows of `rowBytes` bytes each, `stride` bytes
    // apart; together they are the header's payload. `writer` (may be null:
    // the filter copies them) writes them, given `context`.
    virtual HRESULT SetFrameRows(const FrameHeader* header, const std::uint8_t* rows, std::int32_t rowBytes,
        std::int32_t rowCount, std::int32_t stride, FrameRowsWriter writer, void* context)
        = 0;

protected:
    ~TrsFrameRows() = default;
};
