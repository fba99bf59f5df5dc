#pragma once

#include "platform/dshow/IBaseFilter.h"

inline constexpr IID IID_IFilterGraph {0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IGraphBuilder {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

// The set of filters of one graph and their connections.
class IFilterGraph : public IUnknown {
public:
    // Adds a reference to the filter and tells it its name in the graph.
    virtual HRESULT AddFilter(IBaseFilter* filter, const char16_t* name) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
    virtual HRESULT FindFilterByName(const char16_t* name, IBaseFilter** filter) = 0;
    // Connects exactly these two pins with this type (null: any type both accept).
    virtual HRESULT ConnectDirect(IPin* output, IPin* input, const AM_MEDIA_TYPE* type) = 0;
    // Breaks a pin's connection and makes it again with the pins' current types.
    virtual HRESULT Reconnect(IPin* pin) = 0;
    virtual HRESULT Disconnect(IPin* pin) = 0;

protected:
    ~IFilterGraph() = default;
};

class IGraphBuilder : public IFilterGraph {
public:
    // Connects an output pin to an input pin, trying the pins' media types.
    virtual HRESULT Connect(IPin* output, IPin* input) = 0;

protected:
    ~IGraphBuilder() = default;
};
