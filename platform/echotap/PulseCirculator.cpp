#include "platform/echotap/PulseCirculator.h"

#include "platform/pulse/PulseServer.h"
#include "platform/threads/ThreadName.h"

#include <pulse/simple.h>


#include <algorithm>
#include <vector>

namespace ov::echotap {

PulseCirculator::~PulseCirculator()
{
    Stop();
}

void PulseCirculator::Release()
{
    delete this;
}

void PulseCirculator::SetEventSink(ILoopBackAudioEvent* sink)
{
    sink_ = sink;
}

bool PulseCirculator::GetFormat(WAVEFORMATEX* format)
{
    if (!format)
        return false;
    const std::optional<ov::pulse::SourceInfo> monitor = ov::pulse::defaultSinkMonitor();
    if (!monitor || monitor->channels <= 0 || monitor->rate <= 0)
        return false;
    monitor_ = monitor->name;
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = std::uint16_t(monitor->channels);
    format->nSamplesPerSec = std::uint32_t(monitor->rate);
    format->wBitsPerSample = 16;
    format->nBlockAlign = std::uint16_t(format->nChannels * 2);
    format->nAvgBytesPerSec = format->nSamplesPerSec * format->nBlockAlign;
    format->cbSize = 0;
    return true;
}

bool PulseCirculator::Init(int channels, int sampleRate, int bitsPerSample)
{
    if (channels <= 0 || sampleRate <= 0 || bitsPerSample != 16)
        return false;
    if (monitor_.empty()) {
        const std::optional<ov::pulse::SourceInfo> monitor = ov::pulse::defaultSinkMonitor();
        if (!monitor)
            return false;
        monitor_ = monitor->name;
    }
    channels_ = std::min(channels, 2);
    rate_ = sampleRate;
    return true;
}

int PulseCirculator::Start()
{
    if (running_ || rate_ <= 0)
        return -1;
    running_ = true;
    thread_ = std::thread([this] { run(); });
    return 0;
}

void PulseCirculator::run()
{
    setThreadName("echotap");
    pa_sample_spec sampleFormat {};
    sampleFormat.format = PA_SAMPLE_S16LE;
    sampleFormat.channels = std::uint8_t(channels_);
    sampleFormat.rate = std::uint32_t(rate_);
    pa_buffer_attr attributes {};
    attributes.maxlength = std::uint32_t(-1);
    attributes.fragsize = kBlockBytes;
    int error = 0;
    pa_simple* stream = pa_simple_new(
        nullptr, "vantiro", PA_STREAM_RECORD, monitor_.c_str(), "loop-back", &sampleFormat, nullptr, &attributes, &error);
    if (!stream)
        return;
    const int frame = channels_ * 2;
    std::vector<std::uint8_t> buffer(std::size_t(kBlockBytes / frame * frame));
    while (running_) {
        if (pa_simple_read(stream, buffer.data(), buffer.size(), &error) < 0)
            break;
        LoopBackBlock block {std::int32_t(buffer.size()), channels_, rate_, 0, buffer.data()};
        if (ILoopBackAudioEvent* sink = sink_)
            sink->onLoopBackAudio(&block);
    }
    pa_simple_free(stream);
}

void PulseCirculator::Stop()
{
    running_ = false;
    if (thread_.joinable())
        thread_.join();
}

void PulseCirculator::Uninit()
{
    Stop();
    channels_ = 0;
    rate_ = 0;
}

} // namespace ov::echotap
