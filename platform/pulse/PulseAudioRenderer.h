#pragma once

#include "platform/dshow/CBaseInputPin.h"
#include "platform/dshow/IBasicAudio.h"

#include <atomic>
#include <mutex>

struct pa_simple;

namespace ov::pulse {

// {8E5B3F27-14C6-4A0D-9B72-5D1E6C3A8F04}: the class of our audio renderer.
inline constexpr CLSID CLSID_PulseAudioRenderer {
    0x8E5B3F27, 0x14C6, 0x4A0D, {0x9B, 0x72, 0x5D, 0x1E, 0x6C, 0x3A, 0x8F, 0x04}};

// Plays 16-bit PCM (1 or 2 channels) on the default PulseAudio sink, with
// its volume in hundredths of a decibel applied to the samples.
class PulseAudioRenderer final : public CBaseFilter, public IBasicAudio {
public:
    static HRESULT create(IUnknown* outer, REFIID iid, void** ppv);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    HRESULT Stop() override;

    HRESULT put_Volume(long volume) override;
    HRESULT get_Volume(long* volume) override;
    HRESULT put_Balance(long balance) override;
    HRESULT get_Balance(long* balance) override;

    // The factor a volume gives each sample.
    static double gainOfVolume(long volume);

private:
    class InputPin;
    PulseAudioRenderer(HRESULT* phr);
    ~PulseAudioRenderer() override;
    HRESULT play(IMediaSample* sample);
    void closeStream();

    CCritSec m_lock;
    InputPin* input_;
    std::mutex streamMutex_;
    pa_simple* stream_ = nullptr;
    std::atomic<long> volume_ {0};
    std::atomic<long> balance_ {0};
};

} // namespace ov::pulse
