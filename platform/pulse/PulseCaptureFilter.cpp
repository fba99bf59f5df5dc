/*
 * Feeds a DirectShow graph with 16-bit PCM from a PulseRecordStream, and decides buffer by buffer
 * what to hand on while the source is away. OnThreadCreate makes the first open, then FillBuffer
 * reads sound, gives silence paced by the clock, or waits without giving anything. The choice
 * rests on awaySince_ and unplugged_: goAway sets them, tryReopen clears them. Inactive touches
 * none of that state and only interrupts the reader, so the away state needs no lock.
 */
#include "platform/pulse/PulseCaptureFilter.h"
#include "platform/threads/ThreadName.h"
#include "platform/tracewell/Logger.h"

#include <algorithm>
#include <cstring>

namespace ov::pulse {

namespace {

constexpr const char* kLogSource = "platform\\pulse\\capture";

// The derived fields follow from the clamped values: 6 channels at 48000 Hz become 2 channels, 4
// bytes a block and 192000 bytes a second. A rate of 0 or less becomes 44100.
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

// The reader gets its channels and rate from the same format the pin offers, so the bytes it hands
// over always match the negotiated type.
PulseCapturePin::PulseCapturePin(HRESULT* phr, PulseCaptureFilter* filter, const WAVEFORMATEX& format)
    : CSourceStream("pulse capture pin", phr, filter, u"Capture")
    , filter_(filter)
    , format_(format)
    , reader_(filter->sourceName(), format.nChannels, int(format.nSamplesPerSec), std::uint32_t(kBufferBytes))
{
}

PulseCapturePin::~PulseCapturePin()
{
    // Closing again after the thread has already closed the reader does no harm, since close()
    // skips what is null.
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
    // The size and pointer are checked before the copy below, which reads a full WAVEFORMATEX. A
    // longer format block passes, and only its leading part is compared.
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
    // With two buffers one can be filled while the other is still in use downstream. The size is
    // set whatever was asked for: 8192 bytes are about 43 ms of 48 kHz stereo.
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
    // An interrupt lasts until resume(), so without this the open below would give up at once
    // after an earlier stop.
    reader_.resume();
    awaySince_.reset();
    unplugged_ = false;
    if (reader_.open(kOpenWait, filter_->start() == PulseCaptureFilter::Start::MayStartServer)) {
        opened();
        return S_OK;
    }
    OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
        "sound source " << sourceText() << " is not there (no sound server?); silence until it is");
    // A missing source does not fail the start: FillBuffer begins in the away state and gives
    // silence.
    goAway(false);
    return S_OK;
}

std::string PulseCapturePin::sourceText() const
{
    return reader_.source().empty() ? std::string("(the server's default)") : reader_.source();
}

void PulseCapturePin::opened()
{
    filter_->NotifyEvent(EC_SOUND_STREAM_OPENED, 0, 0);
}

void PulseCapturePin::goAway(bool unplugged)
{
    unplugged_ = unplugged;
    awaySince_ = Clock::now();
    silentBytes_ = 0;
    // The first retry is put off too, so that a source just lost is not tried again within the
    // same call.
    nextTry_ = *awaySince_ + kReopenEvery;
}

HRESULT PulseCapturePin::OnThreadDestroy()
{
    reader_.close();
    return S_OK;
}

HRESULT PulseCapturePin::Inactive()
{
    // The streaming thread may be waiting for sound that never comes.
    reader_.interrupt();
    // The base class waits here for the streaming thread to end, so the interrupt has to come
    // first.
    return CSourceStream::Inactive();
}

void PulseCapturePin::tryReopen()
{
    const Clock::time_point now = Clock::now();
    if (now < nextTry_)
        return;
    if (!reader_.open(kReopenWait, false)) {
        // Counted from after the attempt, which may itself take up to kReopenWait; counted from
        // before it, the next try could be due at once.
        nextTry_ = Clock::now() + kReopenEvery;
        return;
    }
    const auto awayMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - *awaySince_).count();
    OV_LOG(ov::logger::kNotice, kLogSource, __LINE__,
        "sound source " << sourceText() << " is back after " << awayMs << " ms; recording it again");
    awaySince_.reset();
    unplugged_ = false;
    opened();
}

bool PulseCapturePin::fillSilence(BYTE* data, long size, Clock::time_point& taken)
{
    // Times are worked out from the total since awaySince_, not added up buffer by buffer, so
    // rounding does not build up. At 192000 bytes a second the first 8192 bytes are stamped
    // awaySince_ and released about 42.7 ms later. After a slow reopen attempt the release times
    // have already passed, so the missed silence follows without waiting.
    const auto after = [&](long long bytes) {
        return *awaySince_
            + std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(double(bytes) / format_.nAvgBytesPerSec));
    };
    taken = after(silentBytes_);
    if (!reader_.waitUntil(after(silentBytes_ + size)))
        return false;
    std::memset(data, 0, std::size_t(size));
    silentBytes_ += size;
    return true;
}

HRESULT PulseCapturePin::FillBuffer(IMediaSample* sample)
{
    BYTE* data = nullptr;
    if (FAILED(sample->GetPointer(&data)) || !data)
        return E_POINTER;
    // Cut down to whole blocks: room for 1001 bytes with 4-byte blocks gives 1000.
    const long size = std::min<long>(sample->GetSize(), kBufferBytes) / format_.nBlockAlign * format_.nBlockAlign;
    bool filled = false;
    Clock::time_point taken {};
    // Only the unplugged state goes round again, pausing until the next try. A lost server leaves
    // the loop unfilled and gets silence below.
    for (;;) {
        if (awaySince_)
            tryReopen();
        if (!awaySince_) {
            switch (reader_.read(data, std::size_t(size), taken)) {
            case PulseRecordStream::Read::Done:
                filled = true;
                break;
            case PulseRecordStream::Read::Interrupted:
                // S_FALSE makes the base class's streaming loop end instead of delivering this
                // sample.
                return S_FALSE;
            case PulseRecordStream::Read::Lost:
                OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                    "sound source " << sourceText() << " went away (sound server gone?); silence until it is back");
                goAway(false);
                break;
            case PulseRecordStream::Read::Moved:
                OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                    "sound source " << sourceText() << " went away (unplugged?): the server moved its capture to "
                                    << reader_.movedTo() << "; nothing is recorded of it until it is back");
                goAway(true);
                break;
            }
        }
        if (filled || !unplugged_)
            break;
        if (!reader_.waitUntil(nextTry_))
            return S_FALSE;
    }
    if (!filled && !fillSilence(data, size, taken))
        return S_FALSE;
    sample->SetActualDataLength(size);
    // Each buffer is stamped with when its sound was taken: the steady
    // clock in 100-ns units, as the engine's sources stamp what they take.
    REFERENCE_TIME start
        = REFERENCE_TIME(std::chrono::duration_cast<std::chrono::nanoseconds>(taken.time_since_epoch()).count() / 100);
    // The product is formed in 64 bits: 8192 * 10000000 does not fit in 32. At 192000 bytes a
    // second the buffer lasts 426666 units.
    REFERENCE_TIME end = start + REFERENCE_TIME(std::int64_t(size) * 10000000 / format_.nAvgBytesPerSec);
    sample->SetTime(&start, &end);
    sample->SetSyncPoint(TRUE);
    return S_OK;
}

PulseCaptureFilter::PulseCaptureFilter(
    const std::string& sourceName, int channels, int rate, HRESULT* phr, Start start)
    : CSource("pulse capture", nullptr, CLSID_PulseCaptureFilter, phr)
    , sourceName_(sourceName)
    , start_(start)
{
    // Created in the body because the pin's constructor reads sourceName(), which must be set by
    // then. The pointer is not kept: the CSourceStream constructor adds the pin to its filter.
    new PulseCapturePin(phr, this, pcmFormat(channels, rate));
}

} // namespace ov::pulse
