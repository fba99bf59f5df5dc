// A video input device for tests: a registered in-process filter whose pin
// offers two sizes through its stream configuration and paints a pattern
// that names the pixel and the frame.
#include "platform/dshow/CFactoryTemplate.h"
#include "platform/com/ComRuntime.h"
#include "platform/dshow/CSource.h"
#include "platform/dshow/CSourceStream.h"
#include "platform/dshow/DllRegistration.h"
#include "platform/dshow/IAMStreamConfig.h"

#include <chrono>
#include <cstring>
#include <thread>

// C linkage keeps the names unmangled, so that dlsym finds "DllRegisterServer"; the visibility
// attribute exports them even if the module is built with hidden symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr CLSID CLSID_SyntheticCamera {0x7A1E0004, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
constexpr char16_t kName[] = u"Synthetic Camera";
// GetMediaType and GetStreamCaps index this table, and their bounds (position 2, index 1) and the
// count of 2 in GetNumberOfCapabilities are written out by hand. A new size needs all three
// changed.
constexpr SIZE kSizes[] = {{64, 48}, {32, 24}};

// Builds each format the pin holds or offers, so equal arguments give types that CheckMediaType
// can match.
CMediaType typeFor(const GUID& subtype, LONG width, LONG height)
{
    CMediaType type(&MEDIATYPE_Video);
    type.SetSubtype(&subtype);
    type.SetFormatType(&FORMAT_VideoInfo);
    auto* info = reinterpret_cast<VIDEOINFOHEADER*>(type.AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
    // In units of 100 ns, which is one thirtieth of a second.
    info->AvgTimePerFrame = 333333;
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = subtype == MEDIASUBTYPE_I420 ? 12 : subtype == MEDIASUBTYPE_RGB32 ? 32 : 24;
    header.biCompression = subtype == MEDIASUBTYPE_I420 ? MAKEFOURCC('I', '4', '2', '0') : BI_RGB;
    // Computed from the width, height and bit count, so those must be set first. 32x24 gives 2304
    // bytes in RGB24 and 32 * 24 * 12 / 8 = 1152 in I420.
    header.biSizeImage = GetBitmapSize(&header);
    type.SetSampleSize(header.biSizeImage);
    return type;
}

// An output pin whose m_mt is the one format in force: SetFormat replaces it, CheckMediaType
// accepts nothing else, and DecideBufferSize and FillBuffer take their sizes from it.
class SyntheticPin final : public CSourceStream, public IAMStreamConfig {
public:
    SyntheticPin(HRESULT* phr, CSource* filter)
        : CSourceStream("synthetic pin", phr, filter, u"Capture")
    {
        m_mt = typeFor(MEDIASUBTYPE_RGB24, 64, 48);
    }

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // The base class does not answer for this interface, so without the branch a client could
        // not reach SetFormat.
        if (riid == IID_IAMStreamConfig)
            return GetInterface(static_cast<IAMStreamConfig*>(this), ppv);
        return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }

    // Position 0 is the format in force, and 1 and 2 are kSizes[0] and kSizes[1] in RGB24. After
    // SetFormat to 32x24 RGB32, position 0 is that type while the other two stay as they were.
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position < 0)
            return E_INVALIDARG;
        if (position > 2)
            return VFW_S_NO_MORE_ITEMS;
        *type = position == 0 ? m_mt : typeFor(MEDIASUBTYPE_RGB24, kSizes[position - 1].cx, kSizes[position - 1].cy);
        return S_OK;
    }
    // The comparison covers the format block too, so a listed type that is not in force is refused
    // until SetFormat selects it.
    HRESULT CheckMediaType(const CMediaType* type) override { return *type == m_mt ? S_OK : E_INVALIDARG; }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        request->cBuffers = 2;
        request->cbBuffer = long(m_mt.lSampleSize);
        ALLOCATOR_PROPERTIES actual {};
        const HRESULT hr = allocator->SetProperties(request, &actual);
        // The allocator may grant other values than requested; a buffer smaller than one frame
        // would let FillBuffer write past its end.
        return FAILED(hr) ? hr : actual.cbBuffer < request->cbBuffer ? E_FAIL : S_OK;
    }
    HRESULT OnThreadCreate() override
    {
        // Each new streaming thread starts again at frame 0, so the pattern and the time stamps do
        // not depend on earlier runs.
        frame_ = 0;
        return S_OK;
    }
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(m_mt.Format());
        const int w = info->bmiHeader.biWidth, h = info->bmiHeader.biHeight;
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // Wraps at 256: frame 25 gives 250, frame 26 gives 4.
        const BYTE f = BYTE(frame_ * 10);
        if (*m_mt.Subtype() == MEDIASUBTYPE_I420) {
            // Luma from the top row down, then the two chroma planes.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    data[y * w + x] = BYTE(16 + x + y);
            // The first chroma plane follows the w * h luma bytes and the second follows a quarter
            // of that later. For 32x24 they start at 768 and 960, 192 bytes each, ending at 1152.
            std::memset(data + w * h, 128 + f % 64, w * h / 4);
            std::memset(data + w * h * 5 / 4, 128, w * h / 4);
        } else {
            const int bytes = info->bmiHeader.biBitCount / 8;
            // Rounds a row up to a multiple of 4 bytes: 15 would become 16, while 32 * 3 = 96
            // stays.
            const int stride = (w * bytes + 3) & ~3;
            for (int row = 0; row < h; ++row) {
                const int y = h - 1 - row; // rows bottom-up
                for (int x = 0; x < w; ++x) {
                    BYTE* pixel = data + row * stride + x * bytes;
                    // With x up to 63 and y up to 47 the products reach 252 and 188, so neither
                    // wraps in a byte.
                    pixel[0] = BYTE(x * 4);
                    pixel[1] = BYTE(y * 4);
                    pixel[2] = f;
                    if (bytes == 4)
                        pixel[3] = 255;
                }
            }
        }
        sample->SetActualDataLength(long(m_mt.lSampleSize));
        // Stamps follow the frame number, not the clock: frame 2 runs from 666666 to 999999. The 5
        // ms sleep below sets the real pace, which is faster than the stamps say.
        REFERENCE_TIME start = frame_ * 333333, end = start + 333333;
        sample->SetTime(&start, &end);
        sample->SetSyncPoint(TRUE);
        ++frame_;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return S_OK;
    }

    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        const CMediaType wanted(*type);
        if (wanted.formattype != FORMAT_VideoInfo || wanted.cbFormat < sizeof(VIDEOINFOHEADER))
            return VFW_E_INVALIDMEDIATYPE;
        const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(wanted.Format());
        bool known = false;
        // The signed height is compared, so a top-down type with a height of -48 does not match.
        for (const SIZE& size : kSizes)
            known = known || (size.cx == info->bmiHeader.biWidth && size.cy == info->bmiHeader.biHeight);
        const GUID& subtype = wanted.subtype;
        if (!known || (subtype != MEDIASUBTYPE_RGB24 && subtype != MEDIASUBTYPE_RGB32 && subtype != MEDIASUBTYPE_I420))
            return VFW_E_INVALIDMEDIATYPE;
        // Only the subtype and size are taken over; the frame time goes back to 333333 whatever
        // the caller asked. This comes before the reconnection, which has to negotiate with the
        // new format.
        m_mt = typeFor(subtype, info->bmiHeader.biWidth, info->bmiHeader.biHeight);
        if (IsConnected())
            m_pFilter->ReconnectPin(this);
        return S_OK;
    }
    HRESULT GetFormat(AM_MEDIA_TYPE** type) override
    {
        *type = CreateMediaType(&m_mt);
        return *type ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT GetNumberOfCapabilities(int* count, int* size) override
    {
        *count = 2;
        *size = sizeof(VIDEO_STREAM_CONFIG_CAPS);
        return S_OK;
    }
    // Offers the two sizes in RGB24, though SetFormat also takes RGB32 and I420. The caller's caps
    // buffer must hold the size GetNumberOfCapabilities reports; it is zeroed, so the format is
    // found in the media type alone.
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        if (index < 0 || index > 1)
            return S_FALSE;
        const CMediaType made = typeFor(MEDIASUBTYPE_RGB24, kSizes[index].cx, kSizes[index].cy);
        *type = CreateMediaType(&made);
        std::memset(caps, 0, sizeof(VIDEO_STREAM_CONFIG_CAPS));
        return S_OK;
    }

private:
    REFERENCE_TIME frame_ = 0;
};

class SyntheticCamera final : public CSource {
public:
    SyntheticCamera(IUnknown* outer, HRESULT* phr)
        : CSource("synthetic camera", outer, CLSID_SyntheticCamera)
    {
        // The pin adds itself to the filter it is given, and the CSource base deletes it, so no
        // pointer is kept here.
        new SyntheticPin(phr, this);
    }
};

CUnknown* createCamera(IUnknown* outer, HRESULT* phr)
{
    return new SyntheticCamera(outer, phr);
}

const REGPINTYPES kPinType {&MEDIATYPE_Video, &GUID_NULL};
const REGFILTERPINS kPin {u"Output", FALSE, TRUE, FALSE, FALSE, &GUID_NULL, nullptr, 1, &kPinType};
// This general entry carries MERIT_DO_NOT_USE; DllRegisterServer adds the device entry with its
// own merit.
const AMOVIESETUP_FILTER kSetup {&CLSID_SyntheticCamera, kName, MERIT_DO_NOT_USE, 1, &kPin};
const CFactoryTemplate kTemplates[] = {{kName, &CLSID_SyntheticCamera, &createCamera, nullptr, &kSetup}};

} // namespace

EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** ppv)
{
    return DllGetClassObjectFromTemplates(kTemplates, 1, clsid, iid, ppv);
}

EXPORT HRESULT DllCanUnloadNow()
{
    return DllCanUnloadNowFromKit();
}

// Registers in two steps: first the class, so that it can be created by its CLSID, then an entry
// in the video input category, where device enumeration finds it by name. Without the second step
// the camera would not be listed as a capture device.
EXPORT HRESULT DllRegisterServer()
{
    HRESULT hr = AMovieDllRegisterServer2(TRUE, kTemplates, 1, kTemplates);
    if (FAILED(hr))
        return hr;
    IFilterMapper2* mapper = nullptr;
    hr = CoCreateInstance(
        CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2, reinterpret_cast<void**>(&mapper));
    if (FAILED(hr))
        return hr;
    const REGFILTER2 data {1, MERIT_NORMAL, 1, &kPin};
    hr = mapper->RegisterFilter(CLSID_SyntheticCamera, kName, nullptr, &CLSID_VideoInputDeviceCategory, kName, &data);
    // Released before the result is looked at, so a failed registration does not leak the mapper.
    mapper->Release();
    return hr;
}
