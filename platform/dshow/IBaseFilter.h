/*
 * Declares the contracts through which a graph drives a filter: finding its pins, moving it
 * between states and telling it which graph it belongs to. The interfaces are abstract and
 * reference counted; their protected destructors stop callers from deleting through them, so
 * objects are let go with Release.
 */
#pragma once

#include "platform/dshow/IPin.h"

inline constexpr IID IID_IMediaFilter {0x56A86899, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IBaseFilter {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IEnumPins {0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

// Forward declared because IFilterGraph.h includes this header.
class IFilterGraph;

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct FILTER_INFO {
    char16_t achName[128];
    IFilterGraph* pGraph; // with a reference for the caller, or null
};

class IEnumPins : public IUnknown {
public:
    // Each pin returned carries a reference that the caller must release.
    virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** copy) = 0;

protected:
    ~IEnumPins() = default;
};

class IMediaFilter : public IUnknown {
public:
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // `start` is the reference clock time at which stream time is zero.
    virtual HRESULT Run(REFERENCE_TIME start) = 0;
    virtual HRESULT GetState(DWORD timeoutMs, FILTER_STATE* state) = 0;

protected:
    ~IMediaFilter() = default;
};

// A filter as the graph sees it: its pins, its name in the graph, its state.
class IBaseFilter : public IMediaFilter {
public:
    virtual HRESULT EnumPins(IEnumPins** pins) = 0;
    virtual HRESULT FindPin(const char16_t* id, IPin** pin) = 0;
    virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
    virtual HRESULT JoinFilterGraph(IFilterGraph* graph, const char16_t* name) = 0;

protected:
    ~IBaseFilter() = default;
};
