/*
 * Ties an AM_MEDIA_TYPE to the heap block behind its pbFormat. Constructors lay down defaults and
 * then go through Set, which drops the old block before copying the new one. The format methods
 * replace pbFormat and cbFormat together, and the comparisons depend on the two agreeing.
 */
#include "platform/dshow/CMediaType.h"

#include <cstdlib>
#include <cstring>

CMediaType::CMediaType()
{
    InitMediaType();
}

CMediaType::CMediaType(const GUID* majorType)
{
    InitMediaType();
    majortype = *majorType;
}

CMediaType::CMediaType(const AM_MEDIA_TYPE& type)
{
    // Set frees the current format block first, so the fields must hold a null pointer rather than
    // garbage by then.
    InitMediaType();
    Set(type);
}

CMediaType::CMediaType(const CMediaType& type)
    : AM_MEDIA_TYPE()
{
    InitMediaType();
    Set(type);
}

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& type)
{
    Set(type);
    return *this;
}

CMediaType& CMediaType::operator=(const CMediaType& type)
{
    Set(type);
    return *this;
}

CMediaType::~CMediaType()
{
    FreeMediaType(*this);
}

void CMediaType::InitMediaType()
{
    std::memset(static_cast<AM_MEDIA_TYPE*>(this), 0, sizeof(AM_MEDIA_TYPE));
    lSampleSize = 1;
    bFixedSizeSamples = TRUE;
}

HRESULT CMediaType::Set(const CMediaType& type)
{
    // The cast selects the AM_MEDIA_TYPE overload; without it this method would call itself
    // forever.
    return Set(static_cast<const AM_MEDIA_TYPE&>(type));
}

HRESULT CMediaType::Set(const AM_MEDIA_TYPE& type)
{
    if (&type == this)
        return S_OK;
    FreeMediaType(*this);
    const HRESULT hr = CopyMediaType(this, &type);
    // The old content is already gone, so a failed copy leaves the defaults. The assignment
    // operators drop the result, but IsValid() then returns false.
    if (FAILED(hr))
        InitMediaType();
    return hr;
}

bool CMediaType::operator==(const CMediaType& other) const
{
    return majortype == other.majortype && subtype == other.subtype && formattype == other.formattype
        && cbFormat == other.cbFormat && (cbFormat == 0 || std::memcmp(pbFormat, other.pbFormat, cbFormat) == 0);
}

void CMediaType::SetSampleSize(ULONG size)
{
    if (size == 0) {
        // lSampleSize keeps its old value here, yet GetSampleSize reports 0 once the fixed-size
        // flag is off.
        SetVariableSize();
    } else {
        bFixedSizeSamples = TRUE;
        lSampleSize = size;
    }
}

bool CMediaType::SetFormat(const BYTE* format, ULONG length)
{
    if (!AllocFormatBuffer(length))
        return false;
    if (length)
        std::memcpy(pbFormat, format, length);
    return true;
}

BYTE* CMediaType::AllocFormatBuffer(ULONG length)
{
    if (length == 0) {
        ResetFormatBuffer();
        return nullptr;
    }
    if (cbFormat == length)
        return pbFormat;
    // The old block stays in place until the new one exists, so a failed allocation loses nothing.
    // Growing from 40 to 60 bytes keeps 40 and leaves 20 zero; shrinking to 30 keeps the first 30.
    auto* block = static_cast<BYTE*>(std::calloc(length, 1));
    if (!block)
        return nullptr;
    if (pbFormat)
        std::memcpy(block, pbFormat, cbFormat < length ? cbFormat : length);
    std::free(pbFormat);
    pbFormat = block;
    cbFormat = length;
    return pbFormat;
}

void CMediaType::ResetFormatBuffer()
{
    std::free(pbFormat);
    pbFormat = nullptr;
    cbFormat = 0;
}

bool CMediaType::MatchesPartial(const CMediaType* partial) const
{
    if (partial->majortype != GUID_NULL && partial->majortype != majortype)
        return false;
    if (partial->subtype != GUID_NULL && partial->subtype != subtype)
        return false;
    // A given format type also brings the format bytes into the comparison, so a partial type with
    // cbFormat 0 does not match a type that has a block.
    if (partial->formattype != GUID_NULL) {
        if (partial->formattype != formattype || partial->cbFormat != cbFormat)
            return false;
        if (cbFormat && std::memcmp(pbFormat, partial->pbFormat, cbFormat) != 0)
            return false;
    }
    return true;
}

bool CMediaType::IsPartiallySpecified() const
{
    return majortype == GUID_NULL || subtype == GUID_NULL || formattype == GUID_NULL;
}
