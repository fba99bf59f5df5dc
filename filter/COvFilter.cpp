/*
 * Builds the camera's filter object with its pin and answers requests for interfaces: two go to
 * the pin, the two for exchanging frames to this object, the rest to the owner or the base class.
 * The engine's calls keep nothing here: each fetches the shared area from FilterModule and hands
 * its arguments on, or returns E_UNEXPECTED when there is no area.
 */
#include "filter/COvFilter.h"

#include "filter/COvPin.h"
#include "filter/FilterModule.h"

#include <new>

COvFilter::COvFilter(IUnknown* outer)
    : CSource(nullptr, outer, CLSID_OvFilter)
{
    CAutoLock lock(&m_cStateLock);
    HRESULT hr = S_OK;
    // The pin adds itself to the stream list; without it the list stays empty.
    auto* pin = new (std::nothrow) COvPin(&hr, this);
    // hr goes no further than this, so the filter lives on without a pin and pin() returns null.
    if (pin && FAILED(hr))
        delete pin;
}

CUnknown* COvFilter::CreateInstance(IUnknown* outer, HRESULT* phr)
{
    auto* filter = new (std::nothrow) COvFilter(outer);
    // Only a failed allocation of the filter sets *phr; a filter left without its pin still counts
    // as made.
    if (!filter && phr)
        *phr = E_OUTOFMEMORY;
    return filter;
}

COvPin* COvFilter::pin() const
{
    return m_paStreams.empty() ? nullptr : static_cast<COvPin*>(m_paStreams.front());
}

HRESULT COvFilter::QueryInterface(REFIID riid, void** ppv)
{
    // The pointer handed out here is the pin's, not the filter's. Without a pin the request goes
    // on to the owner, which is the outer object when the filter is aggregated.
    if ((riid == IID_IAMStreamConfig || riid == IID_IKsPropertySet) && pin())
        return pin()->QueryInterface(riid, ppv);
    return GetOwner()->QueryInterface(riid, ppv);
}

HRESULT COvFilter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_TrsData_buf)
        return GetInterface(static_cast<TrsData_buf*>(this), ppv);
    if (riid == IID_TrsFrameRows)
        return GetInterface(static_cast<TrsFrameRows*>(this), ppv);
    return CSource::NonDelegatingQueryInterface(riid, ppv);
}

// The engine's calls; without a mapped area there is nothing to reach.
HRESULT COvFilter::SetFrameData(const void* record, std::int32_t length)
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->setFrameData(record, length) : E_UNEXPECTED;
}

HRESULT COvFilter::SetFrameRows(const FrameHeader* header, const std::uint8_t* rows, std::int32_t rowBytes,
    std::int32_t rowCount, std::int32_t stride, FrameRowsWriter writer, void* context)
{
    SharedAreaAccess* area = FilterModule::area();
    if (!area)
        return E_UNEXPECTED;
    if (!writer)
        return area->setFrameRows(header, rows, rowBytes, rowCount, stride);
    // Turns the plain callback into a callable: the area supplies destination and size, and
    // context goes in front, unchanged.
    return area->setFrameRows(header, rows, rowBytes, rowCount, stride,
        [writer, context](std::uint8_t* destination, std::size_t bytes) { writer(context, destination, bytes); });
}

// With no area neither size is written, so the result must be checked before they are read.
HRESULT COvFilter::GetRequestedSize(std::int32_t* width, std::int32_t* height)
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->getRequestedSize(width, height) : E_UNEXPECTED;
}

HRESULT COvFilter::SetRequestedSize(std::int32_t width, std::int32_t height)
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->setRequestedSize(width, height) : E_UNEXPECTED;
}

HRESULT COvFilter::GetUsedApplist(char16_t* names, std::int32_t* count)
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->getUsedApplist(names, count) : E_UNEXPECTED;
}

// A flag change refused for want of an area is not remembered; the caller has to repeat it.
HRESULT COvFilter::SetFlagA()
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->setFlagA() : E_UNEXPECTED;
}

HRESULT COvFilter::ClearFlagA()
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->clearFlagA() : E_UNEXPECTED;
}

HRESULT COvFilter::SetFlagB()
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->setFlagB() : E_UNEXPECTED;
}

HRESULT COvFilter::ClearFlagB()
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->clearFlagB() : E_UNEXPECTED;
}

HRESULT COvFilter::SetFlagValue(std::int32_t value)
{
    SharedAreaAccess* area = FilterModule::area();
    return area ? area->setFlagValue(value) : E_UNEXPECTED;
}
