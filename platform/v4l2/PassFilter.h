#pragma once

#include "platform/dshow/CBaseFilter.h"
#include "platform/dshow/CBaseInputPin.h"
#include "platform/dshow/CBaseOutputPin.h"
#include "platform/v4l2/FrameConverter.h"

#include <memory>
#include <vector>

namespace ov::v4l2 {

class PassFilter;

class PassInputPin final : public CBaseInputPin {
public:
    PassInputPin(PassFilter* filter, CCritSec* lock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT Receive(IMediaSample* sample) override;

private:
    PassFilter* owner_;
};

class PassOutputPin final : public CBaseOutputPin {
public:
    PassOutputPin(PassFilter* filter, CCritSec* lock, HRESULT* phr, const char16_t* name);
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    // An unconnected output (the tee's unused preview) has nothing to start.
    HRESULT Active() override { return IsConnected() ? CBaseOutputPin::Active() : S_OK; }
    HRESULT Inactive() override { return IsConnected() ? CBaseOutputPin::Inactive() : S_OK; }

private:
    PassFilter* owner_;
};

// The in-between filters of capture graphs: the Smart Tee (one input, a
// capture and a preview output carrying the same samples) and the colour
// converter (YUY2 or MJPG in, bottom-up RGB32 out; also serves as the AVI
// decompressor).
class PassFilter final : public CBaseFilter {
public:
    enum class Kind { SmartTee, ColourConverter };

    static HRESULT createSmartTee(IUnknown* outer, REFIID iid, void** ppv);
    static HRESULT createColourConverter(IUnknown* outer, REFIID iid, void** ppv);
    static HRESULT createAviDecompressor(IUnknown* outer, REFIID iid, void** ppv);

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

private:
    friend class PassInputPin;
    friend class PassOutputPin;
    PassFilter(Kind kind, REFCLSID clsid);
    ~PassFilter() override;
    static HRESULT create(Kind kind, REFCLSID clsid, IUnknown* outer, REFIID iid, void** ppv);

    HRESULT checkInput(const CMediaType* type) const;
    bool outputType(CMediaType* type) const;
    HRESULT process(IMediaSample* sample);

    Kind kind_;
    CCritSec lock_;
    CCritSec receiveLock_;
    std::unique_ptr<PassInputPin> input_;
    std::vector<std::unique_ptr<PassOutputPin>> outputs_;
    FrameConverter converter_;
};

} // namespace ov::v4l2
