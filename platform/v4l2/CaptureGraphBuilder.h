#pragma once

#include "platform/dshow/ICaptureGraphBuilder2.h"

#include <atomic>

namespace ov::v4l2 {

// The capture graph builder. Streams connect directly (capture pins offer
// the RGB32 their grabbers ask for), else through an intermediate filter.
class CaptureGraphBuilder final : public ICaptureGraphBuilder2 {
public:
    static HRESULT create(IUnknown* outer, REFIID iid, void** ppv);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetFiltergraph(IGraphBuilder* graph) override;
    HRESULT GetFiltergraph(IGraphBuilder** graph) override;
    HRESULT SetOutputFileName(const GUID* type, const char16_t* file, IBaseFilter** writer, IUnknown** sink) override;
    HRESULT FindInterface(
        const GUID* category, const GUID* type, IBaseFilter* filter, REFIID iid, void** object) override;
    HRESULT RenderStream(const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate,
        IBaseFilter* sink) override;

private:
    CaptureGraphBuilder() = default;
    ~CaptureGraphBuilder();
    std::atomic<ULONG> refs_ {0};
    IGraphBuilder* graph_ = nullptr;
};

// Pins of a filter in order, each with a reference the caller releases.
std::vector<IPin*> filterPins(IBaseFilter* filter);
// The n-th pin of a direction (0 first), with a reference; null when absent.
IPin* filterPin(IBaseFilter* filter, PIN_DIRECTION direction, int n);

} // namespace ov::v4l2
