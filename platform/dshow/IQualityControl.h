/*
 * Declares the message by which a filter reports famine or flood, with its proportion and timing,
 * and the interface that receives it or is given another sink.
 */
#pragma once

#include "platform/dshow/MediaTypes.h"

inline constexpr IID IID_IQualityControl {0x56A868A5, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

class IBaseFilter;

enum QualityMessageType { Famine = 0, Flood = 1 };

struct Quality {
    QualityMessageType Type;
    long Proportion;
    REFERENCE_TIME Late;
    REFERENCE_TIME TimeStamp;
};

class IQualityControl : public IUnknown {
public:
    virtual HRESULT Notify(IBaseFilter* self, Quality q) = 0;
    virtual HRESULT SetSink(IQualityControl* sink) = 0;

protected:
    ~IQualityControl() = default;
};
