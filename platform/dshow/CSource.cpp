/*
 * Keeps the list of a filter's output streams under the state lock. A pin's number is its place in
 * that list, in the order the streams registered, and removing one moves the later ones down.
 * Streams register and unregister themselves through AddPin and RemovePin.
 */
#include "platform/dshow/CSource.h"

#include "platform/dshow/CSourceStream.h"

#include <algorithm>

CSource::CSource(const char* objectName, IUnknown* outer, REFCLSID clsid, HRESULT*)
    : CBaseFilter(objectName, outer, &m_cStateLock, clsid)
{
}

CSource::~CSource()
{
    // Each stream's destructor removes it from the list.
    while (!m_paStreams.empty())
        delete m_paStreams.back();
}

int CSource::GetPinCount()
{
    CAutoLock lock(&m_cStateLock);
    return int(m_paStreams.size());
}

CBasePin* CSource::GetPin(int n)
{
    CAutoLock lock(&m_cStateLock);
    if (n < 0 || n >= int(m_paStreams.size()))
        return nullptr;
    return m_paStreams[n];
}

HRESULT CSource::AddPin(CSourceStream* stream)
{
    CAutoLock lock(&m_cStateLock);
    m_paStreams.push_back(stream);
    return S_OK;
}

HRESULT CSource::RemovePin(CSourceStream* stream)
{
    CAutoLock lock(&m_cStateLock);
    const auto it = std::find(m_paStreams.begin(), m_paStreams.end(), stream);
    if (it == m_paStreams.end())
        return S_FALSE;
    m_paStreams.erase(it);
    return S_OK;
}

int CSource::FindPinNumber(IPin* pin)
{
    CAutoLock lock(&m_cStateLock);
    // The cast matters: the IPin part of a stream may lie at another address than the stream
    // itself.
    for (std::size_t i = 0; i < m_paStreams.size(); ++i)
        if (static_cast<IPin*>(m_paStreams[i]) == pin)
            return int(i);
    return -1;
}
