#pragma once

// The AAC encoder interface of fdk-aac, as far as the recorder calls it.
// fdk-aac is not part of the distribution; this layer gives the same calls on
// libavcodec's AAC encoder. That encoder knows only the low-complexity
// profile with 1024-sample frames: any object type asked for encodes as
// AAC-LC, and the configuration bytes that aacEncInfo reports say so.

typedef struct AacEncoder* HANDLE_AACENCODER;

typedef enum {
    AACENC_OK = 0x0000,
    AACENC_INVALID_HANDLE = 0x0020,
    AACENC_MEMORY_ERROR = 0x0021,
    AACENC_UNSUPPORTED_PARAMETER = 0x0022,
    AACENC_INVALID_CONFIG = 0x0023,
    AACENC_INIT_ERROR = 0x0040,
    AACENC_ENCODE_ERROR = 0x0060,
} AACENC_ERROR;

typedef enum {
    AACENC_AOT = 0x0100,
    AACENC_BITRATE = 0x0101,
    AACENC_BITRATEMODE = 0x0102,
    AACENC_SAMPLERATE = 0x0103,
    AACENC_SBR_MODE = 0x0104,
    AACENC_CHANNELMODE = 0x0106,
    AACENC_CHANNELORDER = 0x0107,
    AACENC_SBR_RATIO = 0x0108,
    AACENC_AFTERBURNER = 0x0200,
    AACENC_BANDWIDTH = 0x0203,
    AACENC_TRANSMUX = 0x0300,
    AACENC_HEADER_PERIOD = 0x0301,
    AACENC_SIGNALING_MODE = 0x0302,
} AACENC_PARAM;

enum { IN_AUDIO_DATA = 0, OUT_BITSTREAM_DATA = 3 };

typedef struct {
    int numBufs;
    void** bufs;
    int* bufferIdentifiers;
    int* bufSizes;
    int* bufElSizes;
} AACENC_BufDesc;

typedef struct {
    int numInSamples;
    int numAncBytes;
} AACENC_InArgs;

typedef struct {
    int numOutBytes;
    int numInSamples;
    int numAncBytes;
} AACENC_OutArgs;

typedef struct {
    unsigned maxOutBufBytes;
    unsigned maxAncBytes;
    unsigned inBufFillLevel;
    unsigned inputChannels;
    unsigned frameLength;
    unsigned encoderDelay;
    unsigned char confBuf[64];
    unsigned confSize;
} AACENC_InfoStruct;

AACENC_ERROR aacEncOpen(HANDLE_AACENCODER* handle, unsigned encModules, unsigned maxChannels);
AACENC_ERROR aacEncClose(HANDLE_AACENCODER* handle);
AACENC_ERROR aacEncoder_SetParam(HANDLE_AACENCODER handle, AACENC_PARAM param, unsigned value);
// With all four buffer arguments null the encoder is set up with the
// parameters given so far. Otherwise every input sample is kept (nothing is
// dropped) and at most one access unit is written to the output per call.
// numInSamples -1 ends the input: the last partial frame is completed with
// silence and later calls hand out what the encoder still holds, one unit
// each, until none is left; the encoder then takes no more input.
AACENC_ERROR aacEncEncode(HANDLE_AACENCODER handle, const AACENC_BufDesc* in, const AACENC_BufDesc* out,
    const AACENC_InArgs* inArgs, AACENC_OutArgs* outArgs);
AACENC_ERROR aacEncInfo(HANDLE_AACENCODER handle, AACENC_InfoStruct* info);
