#pragma once

#include "platform/shm/SharedFrameArea.h"
#include "platform/com/Unknown.h"

#include <cstdint>

// {0D9218FC-FA62-4243-A5B3-E9967E392E99}
inline constexpr IID IID_TrsData_buf {0x0D9218FC, 0xFA62, 0x4243, {0xA5, 0xB3, 0xE9, 0x96, 0x7E, 0x39, 0x2E, 0x99}};

// {FD501041-8EBE-11CE-8183-00AA00577DA1}: the virtual camera filter.
inline constexpr CLSID CLSID_OvFilter {0xFD501041, 0x8EBE, 0x11CE, {0x81, 0x83, 0x00, 0xAA, 0x00, 0x57, 0x7D, 0xA1}};

// The filter's private interface through which the engine reaches the
// shared frame area. The slot order after IUnknown is fixed.
class TrsData_buf : public IUnknown {
public:
    // Bytes the engine hands over per frame: FrameHeader then the pixel room.
    static constexpr std::int32_t kRecordBytes = static_cast<std::int32_t>(SharedFrameArea::kRecordBytes);
    // GetUsedApplist fills entries of 100 UTF-16 units (200 bytes) each, at
    // most kMaxClients of them.
    static constexpr int kNameUnits = SharedFrameArea::kNameUnits;
    static constexpr int kMaxClients = SharedFrameArea::kMaxClients;

    virtual HRESULT SetFrameData(const void* record, std::int32_t length) = 0;
    virtual HRESULT GetRequestedSize(std::int32_t* width, std::int32_t* height) = 0;
    virtual HRESULT SetRequestedSize(std::int32_t width, std::int32_t height) = 0;
    virtual HRESULT GetUsedApplist(char16_t* names, std::int32_t* count) = 0;
    virtual HRESULT SetFlagA() = 0;
    virtual HRESULT ClearFlagA() = 0;
    virtual HRESULT SetFlagB() = 0;
    virtual HRESULT ClearFlagB() = 0;
    virtual HRESULT SetFlagValue(std::int32_t value) = 0;

protected:
    ~TrsData_buf() = default;
};
