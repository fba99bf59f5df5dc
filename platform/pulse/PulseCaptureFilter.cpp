#include "platform/pulse/PulseCaptureFilter.h"
#include "platform/threads/ThreadName.h"

#include <pulse/error.h>
#include <pulse/simple.h>


#include <algorithm>
#include <cstring>

namespace ov::pulse {

namespace {

WAVEFORMATEX pcmFormat(int channels, int rate)
{
    WAVEFORMATEX format {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = std::uint16_t(std::clamp(channels, 1, 2));
    format.nSamplesPerSec = std::uint32_t(rate > 0 ? rate : 44100);
    format.wBitsPerSample = 16;
    format.nBlockAlign = std::uint16_t(format.nChannels * 2);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.cbSize = 0;
    return format;
}

} // namespace

PulseCapturePin::PulseCapturePin(HRESULT* phr, PulseCaptureFilter* filter, const WAVEFORMATEX& format)
    : CSourceStream("pulse capture pin", phr, filter, u"Capture")
    , filter_(filter)
    , format_(format)
{
}

PulseCapturePin::~PulseCapturePin()
{
    OnThreadDestroy();
}

HRESULT PulseCapturePin::GetMediaType(CMediaType* type)
{
    type->SetType(&MEDIATYPE_Audio);
    type->SetSubtype(&MEDIASUBTYPE_PCM);
    type->SetFormatType(&FORMAT_WaveFormatEx);
    auto* format = reinterpret_cast<WAVEFORMATEX*>(type->AllocFormatBuffer(sizeof(WAVEFORMATEX)));
    if (!format)
        return E_OUTOFMEMORY;
    std::memcpy(format, &format_, sizeof(WAVEFORMATEX));
    type->SetSampleSize(format_.nBlockAlign);
    return S_OK;
}

HRESULT PulseCapturePin::CheckMediaType(const CMediaType* type)
{
    if (!type || type->majortype != MEDIATYPE_Audio || type->subtype != MEDIASUBTYPE_PCM
        || type->formattype != FORMAT_WaveFormatEx || type->cbFormat < sizeof(WAVEFORMATEX) || !type->pbFormat)
        return E_INVALIDARG;
    WAVEFORMATEX offered {};
    std::memcpy(&offered, type->pbFormat, sizeof(WAVEFORMATEX));
    return offered.nChannels == format_.nChannels && offered.nSamplesPerSec == format_.nSamplesPerSec
            && offered.wBitsPerSample == 16
        ? S_OK
        : E_INVALIDARG;
}

HRESULT PulseCapturePin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request)
{
    request->cBuffers = std::max(request->cBuffers, 2L);
    request->cbBuffer = kBufferBytes;
    ALLOCATOR_PROPERTIES actual {};
    const HRESULT hr = allocator->SetProperties(request, &actual);
    if (FAILED(hr))
        return hr;
    return actual.cbBuffer < kBufferBytes ? E_FAIL : S_OK;
}

HRESULT PulseCapturePin::OnThreadCreate()
{
    setThreadName("pulse-capture");
    pa_sample_spec sampleFormat {};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.channels = std::uint8_t(format_.nChannels);
    sampleFormat.rate = format_.nSamplesPerSec;
    // Fragments of one buffer keep the latency at one buffer's length.
    pa_buffer_attr attributes {};
    attributes.maxlength = std::uint32_t(-1);
    attributes.fragsize = std::uint32_t(kBufferBytes);
    int error = 0;
    stream_ = pa_simple_new(nullptr, "vantiro", PA_STREAM_RECORD, filter_->sourceName().c_str(), "capture", &sampleFormat,
        nullptr, &attributes, &error);
    bytesRead_ = 0;
    return stream_ ? S_OK : E_FAIL;
}

HRESULT PulseCapturePin::OnThreadDestroy()
{
    if (stream_) {
        pa_simple_free(stream_);
        stream_ = nullptr;
    }
    return S_OK;
}

HRESULT PulseCapturePin::FillBuffer(IMediaSample* sample)
{
    if (!stream_)
        return E_FAIL;
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || !data)
        return E_POINTER;
    const long size = std::min<long>(sample->GetSize(), kBufferBytes) / format_.nBlockAlign * format_.nBlockAlign;
    int error = 0;
    if (pa_simple_read(stream_, data, std::size_t(size), &error) < 0)
        return E_FAIL;
    sample->SetActualDataLength(size);
    REFERENCE_TIME start = REFERENCE_TIME(bytesRead_ * 10000000 / format_.nAvgBytesPerSec);
    bytesRead_ += size;
    REFERENCE_TIME end = REFERENCE_TIME(bytesRead_ * 10000000 / format_.nAvgBytesPerSec);
    sample->SetTime(&start, &end);
    sample->SetSyncPoint(TRUE);
    return S_OK;
}

PulseCaptureFilter::PulseCaptureFilter(const std::string& sourceName, int channels, int rate, HRESULT* phr)
    : CSource("pulse capture", nullptr, CLSID_PulseCaptureFilter, phr)
    , sourceName_(sourceName)
{
    new PulseCapturePin(phr, this, pcmFormat(channels, rate));
}

} // namespace ov::pulse
