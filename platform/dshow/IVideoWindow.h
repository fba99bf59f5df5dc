#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/WinWindow.h"

inline constexpr IID IID_IVideoWindow {0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

inline constexpr long WS_CHILD = 0x40000000L;
inline constexpr long WS_CLIPSIBLINGS = 0x04000000L;

// The window a video renderer shows its pictures in: made a child of an
// owner window (a QWidget*), placed and shown.
class IVideoWindow : public IUnknown {
public:
    virtual HRESULT put_Owner(HWND owner) = 0;
    virtual HRESULT get_Owner(HWND* owner) = 0;
    virtual HRESULT put_Left(long left) = 0;
    virtual HRESULT put_Top(long top) = 0;
    virtual HRESULT put_Width(long width) = 0;
    virtual HRESULT put_Height(long height) = 0;
    virtual HRESULT put_Visible(long visible) = 0;
    virtual HRESULT get_Visible(long* visible) = 0;
    virtual HRESULT put_WindowStyle(long style) = 0;

protected:
    ~IVideoWindow() = default;
};
