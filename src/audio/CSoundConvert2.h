#pragma once

#include "src/audio/CSys_LockSection.h"
#include "src/audio/SoundFormat.h"

struct SpeexResamplerState_;

// Converts PCM blocks from one format to another in a fixed chain: 8-bit
// samples widened to 16, the channel count changed, the rate resampled, and
// narrowed to 8 bits at the end for an 8-bit target.
class CSoundConvert2 {
public:
    CSoundConvert2();
    virtual ~CSoundConvert2();
    CSoundConvert2(const CSoundConvert2&) = delete;
    CSoundConvert2& operator=(const CSoundConvert2&) = delete;

    // True when the resampler was made; false (changing nothing) while one
    // exists from an earlier init.
    bool init(const SoundFormat* source, const SoundFormat* target);
    // On entry *inLength is the input and *outLength the room of out; on
    // return the bytes taken and the bytes written. 1 converted, 0 failed.
    int convert(const char* in, int* inLength, char* out, unsigned* outLength);
    void reset();

    float ratio() const { return ratio_; }

private:
    struct WorkBuffer {
        char* bytes = nullptr;
        int capacity = 0;
        char* reserve(int needed);
        void release();
    };
    int resample(const char* in, int n, char* out, int room);

    SoundFormat source_;
    SoundFormat target_;
    WorkBuffer widen_;
    WorkBuffer channel_;
    WorkBuffer narrow_;
    SpeexResamplerState_* resampler_ = nullptr;
    CSys_LockSection lock_;
    float ratio_ = 0.f;
};
