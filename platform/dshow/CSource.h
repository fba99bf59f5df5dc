#pragma once

#include "platform/dshow/CBaseFilter.h"

#include <vector>

class CSourceStream;

// A source filter: a set of output streams (pins) that push samples on
// threads of their own. Streams add themselves when they are made and are
// deleted with the filter.
class CSource : public CBaseFilter {
public:
    CSource(const char* objectName, IUnknown* outer, REFCLSID clsid, HRESULT* phr = nullptr);
    ~CSource() override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;

    HRESULT AddPin(CSourceStream* stream);
    HRESULT RemovePin(CSourceStream* stream);
    int FindPinNumber(IPin* pin);
    CCritSec* pStateLock() { return &m_cStateLock; }

protected:
    CCritSec m_cStateLock;
    std::vector<CSourceStream*> m_paStreams;
};
