#pragma once

#include "platform/aac/FdkAac.h"

// The recorder's AAC encoder: 16-bit interleaved PCM in, raw AAC frames out.
class CCodec_FdkaacEnc {
public:
    CCodec_FdkaacEnc() = default;
    virtual ~CCodec_FdkaacEnc();
    CCodec_FdkaacEnc(const CCodec_FdkaacEnc&) = delete;
    CCodec_FdkaacEnc& operator=(const CCodec_FdkaacEnc&) = delete;

    // The channel mode is fixed to stereo and the bit rate is left to the
    // variable mode; channels and bitrate are not applied.
    bool Open(int sampleRate, int channels, int bitrate);
    // Takes length bytes of PCM (null and 0 to take none) and returns the
    // byte count of at most one AAC frame written to out, 0 when none is
    // ready. Samples not yet encoded stay for the next call.
    int Encode(const void* pcm, int length, void* out, int outSize);
    // Ends the input: each call returns one of the frames the encoder still
    // holds (the last one completed with silence), 0 when none is left. Open
    // again before encoding more.
    int Flush(void* out, int outSize);
    // Samples of silence the encoder puts before the first input sample.
    int Delay();
    void Close();

private:
    HANDLE_AACENCODER handle_ = nullptr;
};
