#pragma once

#include "platform/com/Unknown.h"

inline constexpr IID IID_IAMVideoProcAmp {0xC6E13360, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_IAMCameraControl {
    0xC6E13370, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};

// Picture controls of a capture filter; properties numbered brightness 0,
// contrast 1, hue 2, saturation 3, sharpness 4, gamma 5, colour enable 6,
// white balance 7, backlight compensation 8, gain 9. Flags: 1 automatic,
// 2 manual.
class IAMVideoProcAmp : public IUnknown {
public:
    virtual HRESULT GetRange(
        long property, long* minimum, long* maximum, long* step, long* defaultValue, long* capsFlags)
        = 0;
    virtual HRESULT Set(long property, long value, long flags) = 0;
    virtual HRESULT Get(long property, long* value, long* flags) = 0;

protected:
    ~IAMVideoProcAmp() = default;
};

// Lens controls: pan 0, tilt 1, roll 2, zoom 3, exposure 4, iris 5, focus 6.
class IAMCameraControl : public IUnknown {
public:
    virtual HRESULT GetRange(
        long property, long* minimum, long* maximum, long* step, long* defaultValue, long* capsFlags)
        = 0;
    virtual HRESULT Set(long property, long value, long flags) = 0;
    virtual HRESULT Get(long property, long* value, long* flags) = 0;

protected:
    ~IAMCameraControl() = default;
};
