/*
 * Ends a filter graph branch with one input pin that takes any media type and turns the end of the
 * stream into EC_COMPLETE. Instances come from create, since the constructor is private.
 */
#include "platform/dshow/CNullRenderer.h"

class CNullRenderer::InputPin final : public CBaseInputPin {
public:
    InputPin(CNullRenderer* renderer, HRESULT* phr)
        : CBaseInputPin("null renderer input", renderer, &renderer->m_lock, phr, u"In")
    {
    }
    HRESULT CheckMediaType(const CMediaType*) override { return S_OK; }
    HRESULT EndOfStream() override { return m_pFilter->NotifyEvent(EC_COMPLETE, S_OK, 0); }
};

HRESULT CNullRenderer::create(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    auto* renderer = new CNullRenderer(&hr);
    // The temporary reference keeps the renderer alive during the query. Releasing it leaves the
    // caller's reference, or destroys the object if the query failed.
    renderer->NonDelegatingAddRef();
    if (SUCCEEDED(hr))
        hr = renderer->NonDelegatingQueryInterface(iid, ppv);
    renderer->NonDelegatingRelease();
    return hr;
}

CNullRenderer::CNullRenderer(HRESULT* phr)
    : CBaseFilter("null renderer", nullptr, &m_lock, CLSID_NullRenderer)
    , input_(new InputPin(this, phr))
{
}

CNullRenderer::~CNullRenderer()
{
    delete input_;
}

CBasePin* CNullRenderer::GetPin(int n)
{
    return n == 0 ? input_ : nullptr;
}
