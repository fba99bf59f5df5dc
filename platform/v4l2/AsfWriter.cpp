/*
 * Stands in for the ASF file writer in a recording graph: it offers two input pins, one for video
 * and one for audio, and remembers a profile, but refuses to run. A caller fills an AsfProfile
 * through loadAsfSystemProfile, asks the filter for IConfigAsfWriter and hands the profile over.
 * Pause returns E_NOTIMPL, so a graph can be built and connected but this filter does not start.
 */
#include "platform/v4l2/AsfWriter.h"

namespace ov::v4l2 {

namespace {
// Windows Media 8 offers this many system profiles.
constexpr int kProfileCountV8 = 27;
constexpr int kProfileVersion8 = 0x00080000;
} // namespace

class AsfWriterPin final : public CBaseInputPin {
public:
    AsfWriterPin(AsfWriter* filter, CCritSec* lock, HRESULT* phr, const char16_t* name, const GUID& major)
        : CBaseInputPin("asf writer input", filter, lock, phr, name)
        , major_(major)
    {
    }
    // Only the major type is compared; subtype and format block are left open.
    HRESULT CheckMediaType(const CMediaType* type) override { return type->majortype == major_ ? S_OK : E_INVALIDARG; }

private:
    GUID major_;
};

int asfSystemProfileCount(int version)
{
    return version == kProfileVersion8 ? kProfileCountV8 : 0;
}

HRESULT loadAsfSystemProfile(int version, int index, AsfProfile* profile)
{
    if (!profile)
        return E_POINTER;
    // Valid indexes run from 0 to 26 for version 8; any other version counts 0 profiles, so every
    // index fails.
    if (index < 0 || index >= asfSystemProfileCount(version))
        return E_INVALIDARG;
    *profile = AsfProfile {};
    profile->version = version;
    profile->index = index;
    return S_OK;
}

IBaseFilter* AsfWriter::make(const char16_t* file)
{
    auto* writer = new AsfWriter(file);
    // This is the reference the caller receives and must release.
    writer->NonDelegatingAddRef();
    return writer;
}

AsfWriter::AsfWriter(const char16_t* file)
    : CBaseFilter("ASF writer", nullptr, &lock_, GUID_NULL)
    , file_(file)
{
    HRESULT hr = S_OK;
    video_ = std::make_unique<AsfWriterPin>(this, &lock_, &hr, u"Video Input 01", MEDIATYPE_Video);
    audio_ = std::make_unique<AsfWriterPin>(this, &lock_, &hr, u"Audio Input 01", MEDIATYPE_Audio);
}

AsfWriter::~AsfWriter() = default;

HRESULT AsfWriter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IConfigAsfWriter)
        return GetInterface(static_cast<IConfigAsfWriter*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* AsfWriter::GetPin(int n)
{
    return n == 0 ? video_.get() : n == 1 ? audio_.get() : nullptr;
}

HRESULT AsfWriter::Pause()
{
    return E_NOTIMPL;
}

HRESULT AsfWriter::ConfigureFilterUsingProfile(const AsfProfile& profile)
{
    // A default AsfProfile has index -1, so one that was never loaded is refused here.
    if (profile.index < 0)
        return E_INVALIDARG;
    profile_ = profile;
    return S_OK;
}

} // namespace ov::v4l2
