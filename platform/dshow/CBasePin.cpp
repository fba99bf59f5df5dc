/*
 * Carries a pin's connection from the choice of a media type to its end. Connect passes through
 * AgreeMediaType and, unless the type is complete, TryMediaTypes to AttemptConnection, which calls
 * ReceiveConnection on the other pin. Both sides run CheckConnect, CheckMediaType, SetMediaType
 * and CompleteConnect in that order, and BreakConnect undoes a failed attempt; derived pins
 * override these steps. While connected, each side holds a counted reference to the other in
 * m_Connected.
 */
#include "platform/dshow/CBasePin.h"

#include <algorithm>
#include <atomic>

namespace {

// Walks a pin's proposals through its GetMediaType, holding the pin.
class MediaTypeEnumerator final : public IEnumMediaTypes {
public:
    MediaTypeEnumerator(CBasePin* pin, int position)
        : pin_(pin)
        , position_(position)
    {
        pin_->AddRef();
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IEnumMediaTypes)
            return GetInterface(this, ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because no member may be read after the delete.
        const ULONG left = --refs_;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override
    {
        if (!types)
            return E_POINTER;
        ULONG n = 0;
        // The position moves only past types actually handed out, and the caller has to free each
        // of them. With two types left, Next for three sets fetched to 2 and returns S_FALSE.
        while (n < count) {
            CMediaType type;
            if (pin_->GetMediaType(position_, &type) != S_OK)
                break;
            types[n] = CreateMediaType(&type);
            if (!types[n])
                break;
            ++position_;
            ++n;
        }
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override
    {
        // Tests the last type skipped: from position 1, Skip(2) moves to 3 and asks for type 2.
        // The position stays moved even when the answer is S_FALSE.
        position_ += int(count);
        CMediaType type;
        return pin_->GetMediaType(position_ - 1, &type) == S_OK ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        position_ = 0;
        return S_OK;
    }
    HRESULT Clone(IEnumMediaTypes** copy) override
    {
        if (!copy)
            return E_POINTER;
        *copy = new MediaTypeEnumerator(pin_, position_);
        (*copy)->AddRef();
        return S_OK;
    }

private:
    ~MediaTypeEnumerator() { pin_->Release(); }
    CBasePin* pin_;
    int position_;
    // Starts at zero; EnumMediaTypes and Clone add the first reference right after construction.
    std::atomic<ULONG> refs_ {0};
};

// Tells a plain "no" from an error worth reporting. Success codes are included because callers ask
// only after a result other than S_OK, so S_FALSE from CheckMediaType is a refusal.
bool isRefusal(HRESULT hr)
{
    return SUCCEEDED(hr) || hr == E_FAIL || hr == E_INVALIDARG;
}

} // namespace

CBasePin::CBasePin(const char* objectName, CBaseFilter* filter, CCritSec* lock, HRESULT*, const char16_t* pinName,
    PIN_DIRECTION direction)
    : CUnknown(objectName, nullptr)
    , m_pFilter(filter)
    , m_pLock(lock)
    , m_pName(pinName ? pinName : u"")
    , m_dir(direction)
{
}

CBasePin::~CBasePin()
{
    if (m_Connected)
        m_Connected->Release();
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IPin)
        return GetInterface(static_cast<IPin*>(this), ppv);
    if (riid == IID_IQualityControl)
        return GetInterface(static_cast<IQualityControl*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// A pin has no count of its own: references to it are counted on its filter, so holding a pin
// keeps the filter alive.
ULONG CBasePin::NonDelegatingAddRef()
{
    return m_pFilter->AddRef();
}

ULONG CBasePin::NonDelegatingRelease()
{
    return m_pFilter->Release();
}

HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type)
{
    if (!receivePin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    if (!type)
        return AgreeMediaType(receivePin, nullptr);
    const CMediaType wanted(*type);
    return AgreeMediaType(receivePin, &wanted);
}

HRESULT CBasePin::AgreeMediaType(IPin* receivePin, const CMediaType* type)
{
    // A complete type is tried once, with no fallback to the types either pin proposes.
    if (type && !type->IsPartiallySpecified())
        return AttemptConnection(receivePin, type);
    HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
    for (int round = 0; round < 2; ++round) {
        // With m_bTryMyTypesFirst set, round 0 uses this pin's types and round 1 the other pin's;
        // otherwise the order is reversed.
        const bool mine = (round == 0) == m_bTryMyTypesFirst;
        IEnumMediaTypes* types = nullptr;
        const HRESULT hr = mine ? EnumMediaTypes(&types) : receivePin->EnumMediaTypes(&types);
        if (FAILED(hr) || !types)
            continue;
        const HRESULT tried = TryMediaTypes(receivePin, type, types);
        types->Release();
        if (SUCCEEDED(tried))
            return S_OK;
        // Ordinary refusals leave the general answer in place. Another error replaces it, so the
        // caller learns the more telling cause; the later round wins.
        if (!isRefusal(tried) && tried != VFW_E_TYPE_NOT_ACCEPTED && tried != VFW_E_NO_ACCEPTABLE_TYPES)
            failure = tried;
    }
    return failure;
}

HRESULT CBasePin::TryMediaTypes(IPin* receivePin, const CMediaType* type, IEnumMediaTypes* types)
{
    HRESULT failure = VFW_E_NO_ACCEPTABLE_TYPES;
    types->Reset();
    for (;;) {
        AM_MEDIA_TYPE* proposed = nullptr;
        ULONG fetched = 0;
        if (types->Next(1, &proposed, &fetched) != S_OK || fetched != 1)
            return failure;
        // Copied so that the proposal can be freed at once, whichever way the loop goes on.
        const CMediaType candidate(*proposed);
        DeleteMediaType(proposed);
        // A partly specified type acts as a filter: proposals that do not fit it are never offered
        // to the other pin.
        if (type && !candidate.MatchesPartial(type))
            continue;
        const HRESULT hr = AttemptConnection(receivePin, &candidate);
        if (SUCCEEDED(hr))
            return hr;
        if (!isRefusal(hr) && hr != VFW_E_TYPE_NOT_ACCEPTED)
            failure = hr;
    }
}

HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* type)
{
    HRESULT hr = CheckConnect(receivePin);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    hr = CheckMediaType(type);
    if (hr == S_OK) {
        // Set before the other pin is called, so a call back from its ReceiveConnection already
        // finds this pin connected.
        m_Connected = receivePin;
        m_Connected->AddRef();
        hr = SetMediaType(type);
        if (SUCCEEDED(hr)) {
            hr = receivePin->ReceiveConnection(this, type);
            if (SUCCEEDED(hr)) {
                hr = CompleteConnect(receivePin);
                if (SUCCEEDED(hr))
                    return hr;
                // The other pin has already accepted and would stay connected on its own. When
                // ReceiveConnection itself fails, that pin has undone its side already.
                receivePin->Disconnect();
            }
        }
    } else if (isRefusal(hr)) {
        hr = VFW_E_TYPE_NOT_ACCEPTED;
    }
    // Needed even if the type was refused and m_Connected never set, because CheckConnect may have
    // acquired something, as CBaseOutputPin does.
    BreakConnect();
    if (m_Connected) {
        m_Connected->Release();
        m_Connected = nullptr;
    }
    return hr;
}

HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (!connector || !type)
        return E_POINTER;
    // When called from AttemptConnection, the connecting pin's lock is already held, so this lock
    // is taken inside it.
    CAutoLock lock(m_pLock);
    if (m_Connected)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    if (FAILED(hr)) {
        BreakConnect();
        return hr;
    }
    const CMediaType offered(*type);
    hr = CheckMediaType(&offered);
    // Only S_OK accepts the type; S_FALSE counts as a refusal although it is a success code.
    if (hr != S_OK) {
        BreakConnect();
        return isRefusal(hr) ? VFW_E_TYPE_NOT_ACCEPTED : hr;
    }
    m_Connected = connector;
    m_Connected->AddRef();
    hr = SetMediaType(&offered);
    if (SUCCEEDED(hr)) {
        hr = CompleteConnect(connector);
        if (SUCCEEDED(hr))
            return S_OK;
    }
    // Here m_Connected is already null when BreakConnect runs, while Disconnect and
    // AttemptConnection clear it afterwards. Overrides must work in both cases.
    m_Connected->Release();
    m_Connected = nullptr;
    BreakConnect();
    return hr;
}

// Undoes this side only; the other pin needs its own Disconnect. A pin without a connection
// answers S_FALSE, which is not an error.
HRESULT CBasePin::Disconnect()
{
    CAutoLock lock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    if (!m_Connected)
        return S_FALSE;
    BreakConnect();
    m_Connected->Release();
    m_Connected = nullptr;
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin)
{
    if (!pin)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    *pin = m_Connected;
    if (!m_Connected)
        return VFW_E_NOT_CONNECTED;
    m_Connected->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (!m_Connected) {
        CMediaType empty;
        *type = empty;
        // The assignment copied the pointers of empty, which is destroyed on return, so the caller
        // must not be left with them.
        type->cbFormat = 0;
        type->pbFormat = nullptr;
        type->pUnk = nullptr;
        return VFW_E_NOT_CONNECTED;
    }
    // The caller gets its own copy, including the format block, and has to free it.
    return CopyMediaType(type, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info)
{
    if (!info)
        return E_POINTER;
    info->pFilter = m_pFilter;
    // The caller has to release the filter handed out in info.
    m_pFilter->AddRef();
    info->dir = m_dir;
    const std::size_t n = std::min<std::size_t>(m_pName.size(), std::size(info->achName) - 1);
    m_pName.copy(info->achName, n);
    info->achName[n] = 0;
    return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (!direction)
        return E_POINTER;
    *direction = m_dir;
    return S_OK;
}

HRESULT CBasePin::QueryId(std::u16string* id)
{
    if (!id)
        return E_POINTER;
    *id = m_pName;
    return S_OK;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (!type)
        return E_POINTER;
    const CMediaType candidate(*type);
    // Errors from CheckMediaType become S_FALSE as well, so the caller sees only yes or no.
    return CheckMediaType(&candidate) == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types)
{
    if (!types)
        return E_POINTER;
    *types = new MediaTypeEnumerator(this, 0);
    (*types)->AddRef();
    return S_OK;
}

HRESULT CBasePin::EndOfStream()
{
    return S_OK;
}

HRESULT CBasePin::BeginFlush()
{
    return S_OK;
}

HRESULT CBasePin::EndFlush()
{
    return S_OK;
}

HRESULT CBasePin::Notify(IBaseFilter*, Quality)
{
    return E_NOTIMPL;
}

HRESULT CBasePin::SetSink(IQualityControl* sink)
{
    m_pQSink = sink;
    return S_OK;
}

// The failure ends an enumeration at its first step: a pin without an override proposes nothing,
// and the connection depends on the other pin's types or a complete type from the caller.
HRESULT CBasePin::GetMediaType(int, CMediaType*)
{
    return E_UNEXPECTED;
}

HRESULT CBasePin::SetMediaType(const CMediaType* type)
{
    return m_mt.Set(*type);
}

HRESULT CBasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION direction;
    pin->QueryDirection(&direction);
    // A connection needs one input and one output, so equal directions are refused.
    return direction == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}

// Overrides must bear a call when nothing was acquired, since it also follows a failed
// CheckConnect.
HRESULT CBasePin::BreakConnect()
{
    return S_OK;
}

HRESULT CBasePin::CompleteConnect(IPin*)
{
    return S_OK;
}

// CBaseFilter::Pause calls this on connected pins when leaving the stopped state; an error from an
// override keeps the filter from pausing.
HRESULT CBasePin::Active()
{
    return S_OK;
}

HRESULT CBasePin::Inactive()
{
    return S_OK;
}

HRESULT CBasePin::Run(REFERENCE_TIME)
{
    return S_OK;
}
