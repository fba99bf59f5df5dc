/*
 * Wraps one fdk-aac encoder handle, which all methods share. Open configures it, Encode feeds it
 * PCM, and Flush drains it once the input has ended. While the handle is null, Encode, Flush and
 * Delay return 0.
 */
#include "src/recorder/CCodec_FdkaacEnc.h"

CCodec_FdkaacEnc::~CCodec_FdkaacEnc()
{
    Close();
}

bool CCodec_FdkaacEnc::Open(int sampleRate, int, int)
{
    // Frees an earlier encoder first, since aacEncOpen overwrites the handle.
    Close();
    if (aacEncOpen(&handle_, 7, 2) != AACENC_OK)
        return false;
    aacEncoder_SetParam(handle_, AACENC_AOT, 29);
    aacEncoder_SetParam(handle_, AACENC_SBR_MODE, 1);
    aacEncoder_SetParam(handle_, AACENC_SBR_RATIO, 2);
    aacEncoder_SetParam(handle_, AACENC_SAMPLERATE, unsigned(sampleRate));
    aacEncoder_SetParam(handle_, AACENC_CHANNELMODE, 2);
    aacEncoder_SetParam(handle_, AACENC_CHANNELORDER, 0);
    aacEncoder_SetParam(handle_, AACENC_BITRATEMODE, 1);
    aacEncoder_SetParam(handle_, AACENC_TRANSMUX, 0);
    aacEncoder_SetParam(handle_, AACENC_HEADER_PERIOD, 0);
    aacEncoder_SetParam(handle_, AACENC_SIGNALING_MODE, 0);
    aacEncoder_SetParam(handle_, AACENC_AFTERBURNER, 1);
    aacEncoder_SetParam(handle_, AACENC_BANDWIDTH, 0);
    // A call with null arguments encodes nothing; it makes the library apply the parameters set
    // above and reports whether they fit together. On failure the handle stays allocated until
    // Close or the next Open.
    if (aacEncEncode(handle_, nullptr, nullptr, nullptr, nullptr) != AACENC_OK)
        return false;
    AACENC_InfoStruct info;
    return aacEncInfo(handle_, &info) == AACENC_OK;
}

int CCodec_FdkaacEnc::Encode(const void* pcm, int length, void* out, int outSize)
{
    if (!handle_)
        return 0;
    void* inBuffer = const_cast<void*>(pcm);
    int inIdentifier = IN_AUDIO_DATA;
    int inSize = length;
    int inElementSize = 2;
    AACENC_BufDesc in {1, &inBuffer, &inIdentifier, &inSize, &inElementSize};

    void* outBuffer = out;
    int outIdentifier = OUT_BITSTREAM_DATA;
    int outBytes = outSize;
    int outElementSize = 1;
    AACENC_BufDesc outDesc {1, &outBuffer, &outIdentifier, &outBytes, &outElementSize};

    // The library counts samples over both channels: 4096 bytes are 2048 samples, 1024 for each
    // channel. Null pcm offers none.
    AACENC_InArgs inArgs {pcm ? length / 2 : 0, 0};
    AACENC_OutArgs outArgs {0, 0, 0};
    aacEncEncode(handle_, &in, &outDesc, &inArgs, &outArgs);
    // The call's error code is not looked at; outArgs starts at zero, so a call that fills nothing
    // in returns 0.
    return outArgs.numOutBytes > 0 ? outArgs.numOutBytes : 0;
}

int CCodec_FdkaacEnc::Flush(void* out, int outSize)
{
    if (!handle_)
        return 0;
    void* outBuffer = out;
    int outIdentifier = OUT_BITSTREAM_DATA;
    int outBytes = outSize;
    int outElementSize = 1;
    AACENC_BufDesc outDesc {1, &outBuffer, &outIdentifier, &outBytes, &outElementSize};
    AACENC_BufDesc in {0, nullptr, nullptr, nullptr, nullptr};
    // A sample count of -1 tells the library that the input has ended.
    AACENC_InArgs inArgs {-1, 0};
    AACENC_OutArgs outArgs {0, 0, 0};
    aacEncEncode(handle_, &in, &outDesc, &inArgs, &outArgs);
    return outArgs.numOutBytes > 0 ? outArgs.numOutBytes : 0;
}

int CCodec_FdkaacEnc::Delay()
{
    AACENC_InfoStruct info;
    if (!handle_ || aacEncInfo(handle_, &info) != AACENC_OK)
        return 0;
    return int(info.encoderDelay);
}

void CCodec_FdkaacEnc::Close()
{
    // aacEncClose also nulls the handle, so closing twice does no harm.
    if (handle_)
        aacEncClose(&handle_);
}
