#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

#include <atomic>

// Filter categories and the filter mapper: where filters are registered so
// that graphs and device lists find them.

// {083863F1-70DE-11D0-BD40-00A0C911CE86}: the default category of filters.
inline constexpr GUID CLSID_LegacyAmFilterCategory {
    0x083863F1, 0x70DE, 0x11D0, {0xBD, 0x40, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// {860BB310-5D01-11D0-BD3B-00A0C911CE86}: video input devices.
inline constexpr GUID CLSID_VideoInputDeviceCategory {
    0x860BB310, 0x5D01, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// {CDA42200-BD88-11D0-BD4E-00A0C911CE86}
inline constexpr CLSID CLSID_FilterMapper2 {
    0xCDA42200, 0xBD88, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// {B79BB0B0-33C1-11D1-ABE1-00A0C905F375}
inline constexpr IID IID_IFilterMapper2 {0xB79BB0B0, 0x33C1, 0x11D1, {0xAB, 0xE1, 0x00, 0xA0, 0xC9, 0x05, 0xF3, 0x75}};

inline constexpr DWORD MERIT_PREFERRED = 0x800000;
inline constexpr DWORD MERIT_NORMAL = 0x600000;
inline constexpr DWORD MERIT_UNLIKELY = 0x400000;
inline constexpr DWORD MERIT_DO_NOT_USE = 0x200000;

struct REGPINTYPES {
    const CLSID* clsMajorType;
    const CLSID* clsMinorType;
};

struct REGFILTERPINS {
    const char16_t* strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter;
    const char16_t* strConnectsToPin;
    UINT nMediaTypes;
    const REGPINTYPES* lpMediaType;
};

// Version 1 registration data: merit and pins.
struct REGFILTER2 {
    DWORD dwVersion;
    DWORD dwMerit;
    ULONG cPins;
    const REGFILTERPINS* rgPins;
};

class IFilterMapper2 : public IUnknown {
public:
    virtual HRESULT CreateCategory(REFCLSID category, DWORD merit, const char16_t* description) = 0;
    // A null category is the default category; a null instance key is the
    // filter's class identifier in braces.
    virtual HRESULT UnregisterFilter(const CLSID* category, const char16_t* instance, REFCLSID filter) = 0;
    virtual HRESULT RegisterFilter(REFCLSID filter, const char16_t* name, void** moniker, const CLSID* category,
        const char16_t* instance, const REGFILTER2* data)
        = 0;

protected:
    ~IFilterMapper2() = default;
};

// The mapper over the class registry: an instance key per registration under
// "CLSID\{category}\Instance" with "FriendlyName", "CLSID", "Merit" and the
// pins in "FilterData".
class FilterMapper final : public IFilterMapper2 {
public:
    static HRESULT create(IUnknown* outer, REFIID iid, void** ppv);

    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateCategory(REFCLSID category, DWORD merit, const char16_t* description) override;
    HRESULT UnregisterFilter(const CLSID* category, const char16_t* instance, REFCLSID filter) override;
    HRESULT RegisterFilter(REFCLSID filter, const char16_t* name, void** moniker, const CLSID* category,
        const char16_t* instance, const REGFILTER2* data) override;

private:
    FilterMapper() = default;
    ~FilterMapper() = default;
    std::atomic<ULONG> refs_ {1};
};
