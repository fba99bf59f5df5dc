#pragma once

#include "platform/dshow/CBaseInputPin.h"

// A sink that accepts any type and drops every sample; it reports
// EC_COMPLETE when the stream ends.
class CNullRenderer final : public CBaseFilter {
public:
    static HRESULT create(IUnknown* outer, REFIID iid, void** ppv);

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;

private:
    class InputPin;
    CNullRenderer(HRESULT* phr);
    ~CNullRenderer() override;

    CCritSec m_lock;
    InputPin* input_;
};
