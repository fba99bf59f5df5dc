#pragma once

#include "platform/dshow/CSource.h"
#include "filter/TrsData_buf.h"
#include "filter/TrsFrameRows.h"

class COvPin;

// The virtual camera: a source filter with one output pin, and the engine's
// way into the shared frame area.
class COvFilter final : public CSource, public TrsData_buf, public TrsFrameRows {
public:
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);

    // Capture programs ask the filter itself for the pin's stream
    // configuration and property set.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override { return GetOwner()->AddRef(); }
    ULONG Release() override { return GetOwner()->Release(); }
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT SetFrameData(const void* record, std::int32_t length) override;
    HRESULT GetRequestedSize(std::int32_t* width, std::int32_t* height) override;
    HRESULT SetRequestedSize(std::int32_t width, std::int32_t height) override;
    HRESULT GetUsedApplist(char16_t* names, std::int32_t* count) override;
    HRESULT SetFlagA() override;
    HRESULT ClearFlagA() override;
    HRESULT SetFlagB() override;
    HRESULT ClearFlagB() override;
    HRESULT SetFlagValue(std::int32_t value) override;

    HRESULT SetFrameRows(const FrameHeader* header, const std::uint8_t* rows, std::int32_t rowBytes,
        std::int32_t rowCount, std::int32_t stride, FrameRowsWriter writer, void* context) override;

private:
    explicit COvFilter(IUnknown* outer);
    COvPin* pin() const;
};
