/*
 * Collects interleaved 16-bit samples and turns them into AAC access units through libavcodec.
 * aacEncoder_SetParam only stores values; setUp, reached through aacEncEncode with four null
 * arguments, opens the codec with them, so the order is open, set parameters, set up, encode.
 * After that, an encode call adds its input to `pending`, and sendFrame moves whole frames from
 * there into the codec until a packet comes out. At the end of the input, `ending` stops further
 * input and `drained` records that the codec has been told to flush.
 */
#include "platform/aac/FdkAac.h"

#include "platform/avlog/AvLog.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

struct AacEncoder {
    unsigned maxChannels = 2;
    unsigned sampleRate = 44100;
    unsigned channelMode = 2;
    unsigned bitrate = 0;
    unsigned bitrateMode = 0;
    AVCodecContext* codec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    std::vector<std::int16_t> pending; // interleaved samples not yet encoded
    bool ending = false; // the end of the input was signalled: the rest is drained
    bool drained = false; // the encoder was told that no frame follows

    ~AacEncoder()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&codec);
    }

    // Reads the stored mode, not the open codec's layout, so the channel mode must be settled
    // before setUp.
    int channels() const { return channelMode == 1 ? 1 : 2; }

    // An explicit bitrate wins over the mode. Otherwise mode 4 in stereo gives 64000 * 2 = 128000,
    // and modes above 5 count as 5.
    int targetBitrate() const
    {
        if (bitrate)
            return int(bitrate);
        // Variable modes 1 (lowest) to 5 (highest), per channel.
        static const int perChannel[] = {48000, 32000, 40000, 48000, 64000, 96000};
        return perChannel[std::min(bitrateMode, 5u)] * channels();
    }

    AACENC_ERROR setUp()
    {
        // Comes before the codec calls so that what libav reports while opening already reaches
        // the log.
        AvLog::intoOurLog();
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac)
            return AACENC_INIT_ERROR;
        avcodec_free_context(&codec);
        pending.clear();
        ending = drained = false;
        codec = avcodec_alloc_context3(aac);
        if (!codec)
            return AACENC_MEMORY_ERROR;
        // Planar float, one plane per channel, is the layout that sendFrame fills.
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = int(sampleRate);
        av_channel_layout_default(&codec->ch_layout, channels());
        codec->bit_rate = targetBitrate();
        codec->profile = FF_PROFILE_AAC_LOW;
        // Makes the codec put its configuration bytes into extradata, where aacEncInfo picks them
        // up.
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(codec, aac, nullptr) < 0) {
            // Leaves codec null, which the other calls take as not set up.
            avcodec_free_context(&codec);
            return AACENC_INIT_ERROR;
        }
        frame = av_frame_alloc();
        packet = av_packet_alloc();
        if (!frame || !packet)
            return AACENC_MEMORY_ERROR;
        return AACENC_OK;
    }

    // Hands the encoder one frame of pending samples.
    bool sendFrame()
    {
        const int n = codec->frame_size;
        const int ch = channels();
        // `pending` counts values over all channels: a stereo frame of 1024 needs 2048 of them.
        if (int(pending.size()) < n * ch)
            return false;
        // The codec may still hold a reference to the previous frame's data, so each frame gets a
        // new buffer. The sample count, format and layout must be set before av_frame_get_buffer,
        // which sizes the planes from them.
        av_frame_unref(frame);
        frame->nb_samples = n;
        frame->format = codec->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        frame->sample_rate = codec->sample_rate;
        if (av_frame_get_buffer(frame, 0) < 0)
            return false;
        for (int c = 0; c < ch; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->data[c]);
            for (int i = 0; i < n; ++i)
                plane[i] = float(pending[std::size_t(i) * ch + c]) / 32768.0f;
        }
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(n) * ch);
        return avcodec_send_frame(codec, frame) >= 0;
    }
};

// The caller owns the handle and gives it back through aacEncClose. No codec exists yet, so
// encoding fails until the set-up call.
AACENC_ERROR aacEncOpen(HANDLE_AACENCODER* handle, unsigned, unsigned maxChannels)
{
    if (!handle)
        return AACENC_INVALID_HANDLE;
    *handle = new AacEncoder();
    (*handle)->maxChannels = maxChannels ? maxChannels : 2;
    return AACENC_OK;
}

AACENC_ERROR aacEncClose(HANDLE_AACENCODER* handle)
{
    if (!handle)
        return AACENC_INVALID_HANDLE;
    delete *handle;
    *handle = nullptr;
    return AACENC_OK;
}

AACENC_ERROR aacEncoder_SetParam(HANDLE_AACENCODER h, AACENC_PARAM param, unsigned value)
{
    if (!h)
        return AACENC_INVALID_HANDLE;
    switch (param) {
    case AACENC_SAMPLERATE:
        h->sampleRate = value;
        break;
    case AACENC_CHANNELMODE:
        // Only mono and stereo are accepted; a refused value leaves the earlier mode in place.
        if (value != 1 && value != 2)
            return AACENC_UNSUPPORTED_PARAMETER;
        h->channelMode = value;
        break;
    case AACENC_BITRATE:
        h->bitrate = value;
        break;
    case AACENC_BITRATEMODE:
        h->bitrateMode = value;
        break;
    default:
        // Object type, SBR, ordering, transport and tuning have no
        // counterpart in the low-complexity encoder underneath.
        break;
    }
    return AACENC_OK;
}

AACENC_ERROR aacEncEncode(HANDLE_AACENCODER h, const AACENC_BufDesc* in, const AACENC_BufDesc* out,
    const AACENC_InArgs* inArgs, AACENC_OutArgs* outArgs)
{
    if (!h)
        return AACENC_INVALID_HANDLE;
    if (!in && !out && !inArgs && !outArgs)
        return h->setUp();
    if (!h->codec || !out || !outArgs)
        return AACENC_ENCODE_ERROR;
    *outArgs = AACENC_OutArgs {0, 0, 0};

    if (inArgs && inArgs->numInSamples == -1 && !h->ending) {
        // End of the input: the last partial frame is filled up with
        // silence, and the encoder gives up what it still holds.
        h->ending = true;
        // Rounds up to whole frames: with 2048 values per frame, 3000 pending become 4096, while 0
        // or 2048 stay as they are.
        const std::size_t frame = std::size_t(h->codec->frame_size) * std::size_t(h->channels());
        if (frame > 0)
            h->pending.resize((h->pending.size() + frame - 1) / frame * frame, 0);
    }
    if (!h->ending && in && inArgs && inArgs->numInSamples > 0) {
        for (int b = 0; b < in->numBufs; ++b) {
            if (in->bufferIdentifiers[b] != IN_AUDIO_DATA || !in->bufs[b])
                continue;
            // bufSizes is in bytes, two per sample, so 4096 bytes yield at most 2048 samples
            // whatever numInSamples says.
            const int count = std::min(inArgs->numInSamples, in->bufSizes[b] / 2);
            const auto* samples = static_cast<const std::int16_t*>(in->bufs[b]);
            h->pending.insert(h->pending.end(), samples, samples + count);
            outArgs->numInSamples = count;
        }
    }

    void* dest = nullptr;
    int capacity = 0;
    for (int b = 0; b < out->numBufs; ++b)
        if (out->bufferIdentifiers[b] == OUT_BITSTREAM_DATA) {
            dest = out->bufs[b];
            capacity = out->bufSizes[b];
        }
    if (!dest)
        return AACENC_ENCODE_ERROR;

    // The encoder holds back one frame: feed frames until a unit comes out
    // or no whole frame is left.
    for (;;) {
        // Asking for a packet before feeding keeps it to one unit per call; whatever else is ready
        // waits in the codec for the next call.
        const int got = avcodec_receive_packet(h->codec, h->packet);
        if (got == 0) {
            if (h->packet->size <= capacity) {
                std::memcpy(dest, h->packet->data, std::size_t(h->packet->size));
                outArgs->numOutBytes = h->packet->size;
            }
            av_packet_unref(h->packet);
            return AACENC_OK;
        }
        if (got == AVERROR_EOF && h->drained)
            return AACENC_OK; // nothing more comes
        // EAGAIN means the codec wants more input; other results are real errors.
        if (got != AVERROR(EAGAIN))
            return AACENC_ENCODE_ERROR;
        if (h->sendFrame())
            continue;
        // Without an end signal, a partial frame stays in `pending` for the next call, and the
        // caller sees success with numOutBytes 0.
        if (!h->ending || h->drained)
            return AACENC_OK;
        // Set first so that the null frame, which starts the flush, is sent only once. The loop
        // then collects the held packets until AVERROR_EOF.
        h->drained = true;
        avcodec_send_frame(h->codec, nullptr);
    }
}

AACENC_ERROR aacEncInfo(HANDLE_AACENCODER h, AACENC_InfoStruct* info)
{
    if (!h || !info)
        return AACENC_INVALID_HANDLE;
    if (!h->codec)
        return AACENC_INIT_ERROR;
    std::memset(info, 0, sizeof(*info));
    // 768 bytes per channel, so 1536 for stereo.
    info->maxOutBufBytes = 6144 / 8 * unsigned(h->channels());
    info->inputChannels = unsigned(h->channels());
    info->frameLength = unsigned(h->codec->frame_size);
    info->encoderDelay = unsigned(h->codec->initial_padding);
    // Per channel, unlike `pending` itself: 3000 stereo values are reported as 1500.
    info->inBufFillLevel = unsigned(h->pending.size()) / unsigned(h->channels());
    // Capped at the 64 bytes of confBuf; confSize tells how many were copied.
    const int size = std::min(h->codec->extradata_size, int(sizeof(info->confBuf)));
    if (size > 0)
        std::memcpy(info->confBuf, h->codec->extradata, std::size_t(size));
    info->confSize = unsigned(std::max(size, 0));
    return AACENC_OK;
}
