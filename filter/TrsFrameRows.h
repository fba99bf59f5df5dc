#pragma once

#include "platform/com/Unknown.h"
#include "platform/shm/SharedFrameArea.h"

#include <cstdint>

// {EAD99423-406F-4C71-B397-AE717D1096BB}
inline constexpr IID IID_TrsFrameRows {0xEAD99423, 0x406F, 0x4C71, {0xB3, 0x97, 0xAE, 0x71, 0x7D, 0x10, 0x96, 0xBB}};

// The filter's second private interface, for the engine in the same process:
// a frame write from a header and pixel rows wherever they lie, so that the
// engine needs not gather them into one record first. It writes what
// `TrsData_buf::SetFrameData` writes for the header followed by the rows.
class TrsFrameRows : public IUnknown {
public:
    // `rows` holds `rowCount` rows of `rowBytes` bytes each, `stride` bytes
    // apart; together they are the header's payload.
    virtual HRESULT SetFrameRows(const FrameHeader* header, const std::uint8_t* rows, std::int32_t rowBytes,
        std::int32_t rowCount, std::int32_t stride)
        = 0;

protected:
    ~TrsFrameRows() = default;
};
