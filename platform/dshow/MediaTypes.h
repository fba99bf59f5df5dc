#pragma once

#include "platform/com/FilterMapper.h"
#include "platform/com/Unknown.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>

// The value types of DirectShow media negotiation, laid out as the clients of
// a capture filter expect them (sizes are fixed by the format blocks that
// travel inside AM_MEDIA_TYPE).

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression; // BI_RGB, BI_BITFIELDS or a FOURCC
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
};
static_assert(sizeof(VIDEOINFOHEADER) == 88);

struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat;
};

struct VIDEO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG VideoStandard;
    SIZE InputSize;
    SIZE MinCroppingSize;
    SIZE MaxCroppingSize;
    int CropGranularityX;
    int CropGranularityY;
    int CropAlignX;
    int CropAlignY;
    SIZE MinOutputSize;
    SIZE MaxOutputSize;
    int OutputGranularityX;
    int OutputGranularityY;
    int StretchTapsX;
    int StretchTapsY;
    int ShrinkTapsX;
    int ShrinkTapsY;
    LONGLONG MinFrameInterval;
    LONGLONG MaxFrameInterval;
    LONG MinBitsPerSecond;
    LONG MaxBitsPerSecond;
};
static_assert(sizeof(VIDEO_STREAM_CONFIG_CAPS) == 128);

inline constexpr DWORD BI_RGB = 0;
inline constexpr DWORD BI_BITFIELDS = 3;

constexpr DWORD MAKEFOURCC(char a, char b, char c, char d)
{
    return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

// Subtypes named by a FOURCC share one GUID pattern; the code is Data1.
constexpr GUID fourccSubtype(DWORD fourcc)
{
    return GUID {fourcc, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

inline constexpr GUID MEDIATYPE_Video = fourccSubtype(MAKEFOURCC('v', 'i', 'd', 's'));
inline constexpr GUID MEDIATYPE_Audio = fourccSubtype(MAKEFOURCC('a', 'u', 'd', 's'));
inline constexpr GUID MEDIASUBTYPE_RGB8 {0xE436EB7A, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB565 {
    0xE436EB7B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB555 {
    0xE436EB7C, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB24 {0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_RGB32 {0xE436EB7E, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_I420 = fourccSubtype(MAKEFOURCC('I', '4', '2', '0'));
inline constexpr GUID MEDIASUBTYPE_YUY2 = fourccSubtype(MAKEFOURCC('Y', 'U', 'Y', '2'));
inline constexpr GUID MEDIASUBTYPE_MJPG = fourccSubtype(MAKEFOURCC('M', 'J', 'P', 'G'));
inline constexpr GUID MEDIASUBTYPE_PCM = fourccSubtype(1);
inline constexpr GUID FORMAT_VideoInfo {0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_WaveFormatEx {
    0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID FORMAT_None {0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

inline constexpr GUID AMPROPSETID_Pin {0x9B00F101, 0x1567, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr GUID PIN_CATEGORY_CAPTURE {
    0xFB6C4281, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr GUID PIN_CATEGORY_PREVIEW {
    0xFB6C4282, 0x0353, 0x11D1, {0x90, 0x5F, 0x00, 0x00, 0xC0, 0xCC, 0x16, 0xBA}};
inline constexpr DWORD AMPROPERTY_PIN_CATEGORY = 0;
inline constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
inline constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

inline constexpr GUID CLSID_AudioInputDeviceCategory {
    0x33D9A762, 0x90C8, 0x11D0, {0xBD, 0x43, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID CLSID_AudioRendererCategory {
    0xE0F158E1, 0xCB04, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

inline constexpr GUID CLSID_FilterGraph {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID CLSID_SystemDeviceEnum {
    0x62BE5D10, 0x60EB, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr GUID CLSID_SampleGrabber {
    0xC1F400A0, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};
inline constexpr GUID CLSID_NullRenderer {0xC1F400A4, 0x3F08, 0x11D3, {0x9F, 0x0B, 0x00, 0x60, 0x08, 0x03, 0x9E, 0x37}};

// Result codes of media negotiation and streaming.
inline constexpr HRESULT VFW_S_NO_MORE_ITEMS = 0x00040103;
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = HR_CODE(0x80040200);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = HR_CODE(0x80040204);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = HR_CODE(0x80040207);
inline constexpr HRESULT VFW_E_INVALID_DIRECTION = HR_CODE(0x80040208);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = HR_CODE(0x80040209);
inline constexpr HRESULT VFW_E_NO_ALLOCATOR = HR_CODE(0x8004020A);
inline constexpr HRESULT VFW_E_NOT_COMMITTED = HR_CODE(0x80040211);
inline constexpr HRESULT VFW_E_SIZENOTSET = HR_CODE(0x80040212);
inline constexpr HRESULT VFW_E_ALREADY_COMMITTED = HR_CODE(0x80040215);
inline constexpr HRESULT VFW_E_NOT_FOUND = HR_CODE(0x80040216);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = HR_CODE(0x80040217);
inline constexpr HRESULT VFW_E_NOT_STOPPED = HR_CODE(0x80040224);
inline constexpr HRESULT VFW_E_BUFFERS_OUTSTANDING = HR_CODE(0x80040225);
inline constexpr HRESULT VFW_E_WRONG_STATE = HR_CODE(0x80040227);
inline constexpr HRESULT VFW_E_TYPE_NOT_ACCEPTED = HR_CODE(0x8004022A);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = HR_CODE(0x8004025F);
inline constexpr HRESULT E_PROP_SET_UNSUPPORTED = HR_CODE(0x80070492);
inline constexpr HRESULT E_PROP_ID_UNSUPPORTED = HR_CODE(0x80070490);

// Event codes a filter raises through the graph's event sink.
inline constexpr long EC_COMPLETE = 0x01;
inline constexpr long EC_USERABORT = 0x02;
inline constexpr long EC_ERRORABORT = 0x03;
// Codes from here on are a filter's own.
inline constexpr long EC_USER = 0x8000;

// Bytes of one picture: rows of width × bit count rounded up to 4 bytes,
// times the number of rows (the height's sign only gives the row order).
DWORD GetBitmapSize(const BITMAPINFOHEADER* header);

// The subtype a bitmap header describes: uncompressed 32/24/16/8 bits map to
// the RGB subtypes, anything else to the FOURCC subtype of biCompression.
GUID GetBitmapSubtype(const BITMAPINFOHEADER* header);

// Media types handed across an interface are allocated here and freed by the
// receiver with DeleteMediaType (the format block with FreeMediaType).
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source);
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);
void FreeMediaType(AM_MEDIA_TYPE& type);
void DeleteMediaType(AM_MEDIA_TYPE* type);
