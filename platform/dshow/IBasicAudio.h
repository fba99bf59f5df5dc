#pragma once

#include "platform/dshow/MediaTypes.h"

inline constexpr IID IID_IBasicAudio {0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

// The volume of an audio renderer in hundredths of a decibel (-10000 silent,
// 0 full) and its balance.
class IBasicAudio : public IUnknown {
public:
    virtual HRESULT put_Volume(long volume) = 0;
    virtual HRESULT get_Volume(long* volume) = 0;
    virtual HRESULT put_Balance(long balance) = 0;
    virtual HRESULT get_Balance(long* balance) = 0;

protected:
    ~IBasicAudio() = default;
};
