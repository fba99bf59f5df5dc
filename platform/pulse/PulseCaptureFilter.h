#pragma once

#include "platform/dshow/CSource.h"
#include "platform/dshow/CSourceStream.h"
#include "platform/dshow/WaveFormat.h"
#include "platform/pulse/PulseRecordStream.h"

#include <chrono>
#include <optional>
#include <string>

namespace ov::pulse {

// {3C8D2A61-5B0E-4F47-A1D9-6E2F8B4C7A13}: the class of our PulseAudio capture filter.
inline constexpr CLSID CLSID_PulseCaptureFilter {
    0x3C8D2A61, 0x5B0E, 0x4F47, {0xA1, 0xD9, 0x6E, 0x2F, 0x8B, 0x4C, 0x7A, 0x13}};

class PulseCaptureFilter;

// Raised to the graph whenever the pin's stream opens, at the start and
// again after its source was away: its first sound may take a second or two
// (a server hands a new stream its first sound late), which is no stall.
inline constexpr long EC_SOUND_STREAM_OPENED = EC_USER + 1;

// The capture pin: 16-bit PCM in the source's rate and channel count (at
// most 2), read from the server in buffers of kBufferBytes on the streaming
// thread ("pulse-capture"), each stamped with when its sound was taken (the
// steady clock in 100-ns units). When the server (or the source) goes away,
// or is not there when the capture starts, the pin goes on with silence at
// the pace of the clock, so that the sound of a recording keeps its length,
// and opens the source as soon as it is there. A source unplugged while the
// server stays (which moves the stream to another source) hands nothing
// until it is back: the sound of another source is not the microphone's,
// and its owner tells the user that the microphone hands no sound. Stopping
// interrupts a read that waits: a source that stopped delivering does not
// hold the stop.
class PulseCapturePin final : public CSourceStream {
public:
    static constexpr long kBufferBytes = 8192;
    // How long the first open may wait for the server, and each later try.
    static constexpr std::chrono::milliseconds kOpenWait {5000};
    static constexpr std::chrono::milliseconds kReopenWait {1000};
    // Between tries to open the source again.
    static constexpr std::chrono::milliseconds kReopenEvery {250};

    PulseCapturePin(HRESULT* phr, PulseCaptureFilter* filter, const WAVEFORMATEX& format);
    ~PulseCapturePin() override;

    HRESULT GetMediaType(CMediaType* type) override;
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
    HRESULT FillBuffer(IMediaSample* sample) override;
    HRESULT OnThreadCreate() override;
    HRESULT OnThreadDestroy() override;
    HRESULT Inactive() override;

private:
    using Clock = std::chrono::steady_clock;
    // Fills the sample with silence once its time has come; false when
    // interrupted first.
    bool fillSilence(BYTE* data, long size, Clock::time_point& taken);
    void tryReopen();
    // Silence from now on (none while `unplugged`: nothing at all), until
    // the source can be opened again.
    void goAway(bool unplugged);
    // The stream opened: the graph learns that its first sound may be late.
    void opened();
    // The source as the log names it.
    std::string sourceText() const;

    PulseCaptureFilter* filter_;
    WAVEFORMATEX format_;
    PulseRecordStream reader_;
    // While the source is away: since when, the silence given since then,
    // and when to try it again.
    std::optional<Clock::time_point> awaySince_;
    bool unplugged_ = false; // away while the server stays: no silence either
    long long silentBytes_ = 0;
    Clock::time_point nextTry_ {};
};

// An audio capture source over one PulseAudio source (an empty name: the
// server's default source).
class PulseCaptureFilter final : public CSource {
public:
    // Whether the first open may have the client library start a server
    // where it would (a device the server just listed), or only waits for
    // one (a server that is away).
    enum class Start { MayStartServer, WaitForServer };
    // channels above 2 are captured as 2 (the server mixes them down).
    PulseCaptureFilter(const std::string& sourceName, int channels, int rate, HRESULT* phr,
        Start start = Start::MayStartServer);
    const std::string& sourceName() const { return sourceName_; }
    Start start() const { return start_; }

private:
    std::string sourceName_;
    Start start_;
};

} // namespace ov::pulse
