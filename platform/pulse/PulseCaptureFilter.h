#pragma once

#include "platform/dshow/CSource.h"
#include "platform/dshow/CSourceStream.h"
#include "platform/dshow/WaveFormat.h"

#include <string>

struct pa_simple;

namespace ov::pulse {

// {3C8D2A61-5B0E-4F47-A1D9-6E2F8B4C7A13}: the class of our PulseAudio capture filter.
inline constexpr CLSID CLSID_PulseCaptureFilter {
    0x3C8D2A61, 0x5B0E, 0x4F47, {0xA1, 0xD9, 0x6E, 0x2F, 0x8B, 0x4C, 0x7A, 0x13}};

class PulseCaptureFilter;

// The capture pin: 16-bit PCM in the source's rate and channel count (at
// most 2), read from the server in buffers of kBufferBytes on the streaming
// thread ("pulse-capture").
class PulseCapturePin final : public CSourceStream {
public:
    static constexpr long kBufferBytes = 8192;

    PulseCapturePin(HRESULT* phr, PulseCaptureFilter* filter, const WAVEFORMATEX& format);
    ~PulseCapturePin() override;

    HRESULT GetMediaType(CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;

private:
    PulseCaptureFilter* filter_;
    WAVEFORMATEX format_;
    pa_simple* stream_ = nullptr;
    long long bytesRead_ = 0;
};

// An audio capture source over one PulseAudio source.
class PulseCaptureFilter final : public CSource {
public:
    // channels above 2 are captured as 2 (the server mixes them down).
    PulseCaptureFilter(const std::string& sourceName, int channels, int rate, HRESULT* phr);
    const std::string& sourceName() const { return sourceName_; }

private:
    std::string sourceName_;
};

} // namespace ov::pulse
