#pragma once

#include "platform/dshow/IFilterGraph.h"

inline constexpr IID IID_ICaptureGraphBuilder2 {
    0x93E5A4E0, 0x2D50, 0x11D2, {0xAB, 0xFA, 0x00, 0xA0, 0xC9, 0xC6, 0xE3, 0x8D}};
inline constexpr CLSID CLSID_CaptureGraphBuilder2 {
    0xBF87B6E1, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr CLSID CLSID_SmartTee {0xCC58E280, 0x8AA1, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr CLSID CLSID_AVIDec {0xCF49D4E0, 0x1115, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr CLSID CLSID_Colour {0x1643E180, 0x90F5, 0x11CE, {0x97, 0xD5, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr CLSID CLSID_VideoRenderer {
    0x70E102B0, 0x5556, 0x11CE, {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID MEDIASUBTYPE_Asf {0x3DB80F90, 0x9412, 0x11D1, {0xAD, 0xED, 0x00, 0x00, 0xF8, 0x75, 0x4B, 0x99}};

// Builds capture graphs: finds a filter's pin (or interface) by pin category
// and media type, connects a source's stream to a sink, adds a file writer.
class ICaptureGraphBuilder2 : public IUnknown {
public:
    virtual HRESULT SetFiltergraph(IGraphBuilder* graph) = 0;
    virtual HRESULT GetFiltergraph(IGraphBuilder** graph) = 0;
    // Adds a writer for `type` (ASF) writing `file`; the writer comes back
    // with a reference in `writer`.
    virtual HRESULT SetOutputFileName(const GUID* type, const char16_t* file, IBaseFilter** writer, IUnknown** sink)
        = 0;
    // The interface `iid` of the first output pin of `filter` that matches
    // `category` and `type` (either may be null), or of the filter itself.
    virtual HRESULT FindInterface(
        const GUID* category, const GUID* type, IBaseFilter* filter, REFIID iid, void** object)
        = 0;
    virtual HRESULT RenderStream(
        const GUID* category, const GUID* type, IUnknown* source, IBaseFilter* intermediate, IBaseFilter* sink)
        = 0;

protected:
    ~ICaptureGraphBuilder2() = default;
};
