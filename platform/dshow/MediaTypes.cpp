/*
 * Sizes and classifies bitmap headers, and copies and frees media types. A successful copy has its
 * own malloc'ed format block and its own reference on pUnk; FreeMediaType gives up both, and
 * DeleteMediaType also frees the struct that CreateMediaType allocated.
 */
#include "platform/dshow/MediaTypes.h"

#include <cstdlib>
#include <cstring>

DWORD GetBitmapSize(const BITMAPINFOHEADER* header)
{
    // Widened to 64 bits before negating, since the lowest LONG has no positive counterpart in 32
    // bits.
    const std::uint64_t rowBits
        = std::uint64_t(header->biWidth < 0 ? -std::int64_t(header->biWidth) : header->biWidth) * header->biBitCount;
    // Three pixels of 24 bits make 72 bits, which round up to 96, so 12 bytes.
    const std::uint64_t rowBytes = ((rowBits + 31) / 32) * 4;
    const std::uint64_t rows = header->biHeight < 0 ? -std::int64_t(header->biHeight) : header->biHeight;
    return DWORD(rowBytes * rows);
}

GUID GetBitmapSubtype(const BITMAPINFOHEADER* header)
{
    if (header->biCompression == BI_RGB) {
        switch (header->biBitCount) {
        case 32:
            return MEDIASUBTYPE_RGB32;
        case 24:
            return MEDIASUBTYPE_RGB24;
        case 16:
            // Plain 16-bit pixels count as 5-5-5; 5-6-5 is reported only with BI_BITFIELDS.
            return MEDIASUBTYPE_RGB555;
        case 8:
            return MEDIASUBTYPE_RGB8;
        default:
            return GUID_NULL;
        }
    }
    if (header->biCompression == BI_BITFIELDS)
        return header->biBitCount == 16 ? MEDIASUBTYPE_RGB565
            : header->biBitCount == 32  ? MEDIASUBTYPE_RGB32
                                        : GUID_NULL;
    return fourccSubtype(header->biCompression);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source)
{
    if (!target || !source)
        return E_POINTER;
    *target = *source;
    // The assignment copied the source's pointer; left in place, both types would free one block.
    target->pbFormat = nullptr;
    if (source->cbFormat && source->pbFormat) {
        target->pbFormat = static_cast<BYTE*>(std::malloc(source->cbFormat));
        if (!target->pbFormat) {
            target->cbFormat = 0;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    } else {
        target->cbFormat = 0;
    }
    if (target->pUnk)
        target->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source)
{
    auto* type = static_cast<AM_MEDIA_TYPE*>(std::malloc(sizeof(AM_MEDIA_TYPE)));
    if (!type)
        return nullptr;
    // A null source fails here too, so the caller gets null.
    if (FAILED(CopyMediaType(type, source))) {
        std::free(type);
        return nullptr;
    }
    return type;
}

void FreeMediaType(AM_MEDIA_TYPE& type)
{
    std::free(type.pbFormat);
    // Cleared so that a second call finds nothing to free or release.
    type.pbFormat = nullptr;
    type.cbFormat = 0;
    if (type.pUnk) {
        type.pUnk->Release();
        type.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return;
    FreeMediaType(*type);
    std::free(type);
}
