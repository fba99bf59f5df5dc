/*
 * A DirectShow filter that plays 16-bit PCM, mono or stereo, through PulseAudio's simple API.
 * Samples arrive at the input pin, which passes them to play(); that opens the stream on the first
 * one, scales a copy by the volume and writes it out. Stop closes the stream, so the next sample
 * opens a new one in the format then connected. stream_ is shared between play() and closeStream()
 * and is touched only under streamMutex_.
 */
#include "platform/pulse/PulseAudioRenderer.h"

#include "platform/dshow/WaveFormat.h"

#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ov::pulse {

namespace {

bool playable(const CMediaType* type, WAVEFORMATEX* format)
{
    if (!type || type->majortype != MEDIATYPE_Audio || type->subtype != MEDIASUBTYPE_PCM
        || type->formattype != FORMAT_WaveFormatEx || !type->pbFormat || type->cbFormat < sizeof(WAVEFORMATEX))
        return false;
    WAVEFORMATEX wave {};
    std::memcpy(&wave, type->pbFormat, sizeof(wave));
    // Filled in even when the format is then refused, so callers must go by the return value.
    if (format)
        *format = wave;
    return wave.wBitsPerSample == 16 && (wave.nChannels == 1 || wave.nChannels == 2) && wave.nSamplesPerSec > 0;
}

} // namespace

class PulseAudioRenderer::InputPin final : public CBaseInputPin {
public:
    InputPin(PulseAudioRenderer* renderer, HRESULT* phr)
        : CBaseInputPin("pulse renderer input", renderer, &renderer->m_lock, phr, u"Audio Input pin (rendered)")
        , renderer_(renderer)
    {
    }
    HRESULT CheckMediaType(const CMediaType* type) override { return playable(type, nullptr) ? S_OK : E_INVALIDARG; }
    HRESULT Receive(IMediaSample* sample) override
    {
        // Only a plain S_OK means the sample is to be played; other results, such as S_FALSE while
        // the pin is flushing, go back to the sender unplayed.
        const HRESULT hr = CBaseInputPin::Receive(sample);
        return hr == S_OK ? renderer_->play(sample) : hr;
    }
    HRESULT EndOfStream() override { return m_pFilter->NotifyEvent(EC_COMPLETE, S_OK, 0); }

private:
    PulseAudioRenderer* renderer_;
};

HRESULT PulseAudioRenderer::create(IUnknown* outer, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    HRESULT hr = S_OK;
    auto* renderer = new PulseAudioRenderer(&hr);
    // A new object starts with no references, so one is held across the query. Releasing it
    // deletes the renderer when construction or the query failed, and otherwise leaves the
    // caller's reference as the only one.
    renderer->NonDelegatingAddRef();
    if (SUCCEEDED(hr))
        hr = renderer->NonDelegatingQueryInterface(iid, ppv);
    renderer->NonDelegatingRelease();
    return hr;
}

PulseAudioRenderer::PulseAudioRenderer(HRESULT* phr)
    : CBaseFilter("pulse audio renderer", nullptr, &m_lock, CLSID_PulseAudioRenderer)
    , input_(new InputPin(this, phr))
{
}

PulseAudioRenderer::~PulseAudioRenderer()
{
    closeStream();
    delete input_;
}

HRESULT PulseAudioRenderer::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IBasicAudio)
        return GetInterface(static_cast<IBasicAudio*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

CBasePin* PulseAudioRenderer::GetPin(int n)
{
    return n == 0 ? input_ : nullptr;
}

HRESULT PulseAudioRenderer::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    closeStream();
    return hr;
}

void PulseAudioRenderer::closeStream()
{
    std::lock_guard lock(streamMutex_);
    if (stream_) {
        pa_simple_free(stream_);
        stream_ = nullptr;
    }
}

double PulseAudioRenderer::gainOfVolume(long volume)
{
    if (volume <= -10000)
        return 0.0;
    // Volume counts hundredths of a decibel, and 20 dB is a factor of ten in amplitude, hence
    // 2000: -2000 gives 0.1 and 0 gives 1. The lowest setting is handled above as true silence,
    // where the formula would still give 0.00001.
    return std::pow(10.0, double(std::min(volume, 0L)) / 2000.0);
}

HRESULT PulseAudioRenderer::play(IMediaSample* sample)
{
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || !data)
        return E_POINTER;
    // Cut to whole 16-bit samples: 1001 bytes become 1000, so the copy below fits the vector
    // exactly.
    const long length = sample->GetActualDataLength() & ~1L;
    std::lock_guard lock(streamMutex_);
    if (!stream_) {
        WAVEFORMATEX format {};
        if (!playable(&input_->CurrentMediaType(), &format))
            return VFW_E_INVALIDMEDIATYPE;
        pa_sample_spec sampleFormat {PA_SAMPLE_S16LE, format.nSamplesPerSec, std::uint8_t(format.nChannels)};
        int error = 0;
        stream_ = pa_simple_new(
            nullptr, "vantiro", PA_STREAM_PLAYBACK, nullptr, "playback", &sampleFormat, nullptr, nullptr, &error);
        // stream_ stays null here, so each following sample tries to connect again and sound
        // starts once a server answers.
        if (!stream_)
            return S_OK; // no server: the sound is dropped, the stream goes on
    }
    const double gain = gainOfVolume(volume_);
    // Scaled in a copy, which leaves the sender's buffer as it was.
    std::vector<std::int16_t> scaled(std::size_t(length / 2));
    std::memcpy(scaled.data(), data, std::size_t(length));
    // The gain never exceeds 1, so the product stays within 16 bits; the cast cuts toward zero, -3
    // at half gain becoming -1.
    if (gain != 1.0)
        for (std::int16_t& s : scaled)
            s = std::int16_t(double(s) * gain);
    int error = 0;
    pa_simple_write(stream_, scaled.data(), std::size_t(length), &error);
    return S_OK;
}

HRESULT PulseAudioRenderer::put_Volume(long volume)
{
    if (volume < -10000 || volume > 0)
        return E_INVALIDARG;
    volume_ = volume;
    return S_OK;
}

HRESULT PulseAudioRenderer::get_Volume(long* volume)
{
    if (!volume)
        return E_POINTER;
    *volume = volume_;
    return S_OK;
}

HRESULT PulseAudioRenderer::put_Balance(long balance)
{
    if (balance < -10000 || balance > 10000)
        return E_INVALIDARG;
    balance_ = balance;
    return S_OK;
}

HRESULT PulseAudioRenderer::get_Balance(long* balance)
{
    if (!balance)
        return E_POINTER;
    *balance = balance_;
    return S_OK;
}

} // namespace ov::pulse
