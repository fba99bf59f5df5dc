#pragma once

#include "platform/dshow/WaveFormat.h"

#include <cstddef>
#include <cstdint>

// The loop-back library's interfaces: what it hands to its receiver and the
// circulator object the receiver drives. Made by the library's exported
// CreateACirculator (no arguments; a new object or null).

// One block of captured sound. Receivers read the byte count, the bytes and
// when the sound was heard; the rest is the library's own.
struct LoopBackBlock {
    std::int32_t bytes;
    std::int32_t channels;
    std::int32_t rate;
    // How long before the call the block's first sample was heard at the
    // least (it may have been heard earlier), in microseconds; -1 when the
    // library cannot tell.
    std::int32_t heardAgoUs;
    const std::uint8_t* pcm;
};
static_assert(offsetof(LoopBackBlock, bytes) == 0);
static_assert(offsetof(LoopBackBlock, pcm) == 16);

// Implemented by the receiver; called on the library's own thread.
class ILoopBackAudioEvent {
public:
    virtual void onLoopBackAudio(const LoopBackBlock* block) = 0;
    virtual void onLoopBackNotify(std::int32_t a, std::int32_t b) = 0;

protected:
    ~ILoopBackAudioEvent() = default;
};

class ILoopBackCirculator {
public:
    // Destroys the object.
    virtual void Release() = 0;
    virtual void SetEventSink(ILoopBackAudioEvent* sink) = 0;
    virtual bool Init(int channels, int sampleRate, int bitsPerSample) = 0;
    // The format of the playback device.
    virtual bool GetFormat(WAVEFORMATEX* format) = 0;
    // -1 on failure.
    virtual int Start() = 0;
    virtual void Stop() = 0;
    virtual void Uninit() = 0;

protected:
    ~ILoopBackCirculator() = default;
};

using CreateACirculatorFn = ILoopBackCirculator* (*)();
