/*
 * Turns the audio stream of a media file into interleaved 16-bit stereo in small pieces through
 * FFmpeg. A successful open sets up demuxer, codec and resampler; each next then pulls a decoded
 * frame, feeding packets only when the codec asks for more, and converts it onto the caller's
 * vector. At the end of the file the codec is emptied first and the resampler after it, tracked by
 * flags that only move forward.
 */
#include "src/media/SoundFileDecoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// FFmpeg's free functions take the address of the pointer and null it. The deleter's parameter is
// its own copy, so that address can be handed over.
struct FormatCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct ResamplerCloser {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct PacketCloser {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameCloser {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace

struct SoundFileDecoder::Impl {
    std::unique_ptr<AVFormatContext, FormatCloser> format;
    std::unique_ptr<AVCodecContext, CodecCloser> codec;
    std::unique_ptr<SwrContext, ResamplerCloser> resampler;
    std::unique_ptr<AVPacket, PacketCloser> packet {av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameCloser> frame {av_frame_alloc()};
    int stream = -1;
    bool draining = false; // the file is read; the decoder gives what it holds
    bool flushed = false; // and the resampler what it holds
    bool ended = false;

    // Converts what the decoder gave (or, with no frame, what the resampler
    // still holds) and appends it.
    bool convert(const AVFrame* from, std::vector<std::int16_t>& out)
    {
        const int inSamples = from ? from->nb_samples : 0;
        // This is an upper bound that counts samples the resampler still holds: 1152 samples at
        // 44100 Hz become about 1254 at 48000 Hz, plus what was held back.
        const int room = swr_get_out_samples(resampler.get(), inSamples);
        if (room <= 0)
            return false;
        const std::size_t before = out.size();
        out.resize(before + static_cast<std::size_t>(room) * kChannels);
        auto* target = reinterpret_cast<std::uint8_t*>(out.data() + before);
        const int made = swr_convert(resampler.get(), &target, room,
            from ? const_cast<const std::uint8_t**>(from->extended_data) : nullptr, inSamples);
        // Cuts the vector back from the bound to what was really made. An error counts as zero, so
        // `out` is then as long as before.
        out.resize(before + static_cast<std::size_t>(std::max(made, 0)) * kChannels);
        return made > 0;
    }
};

SoundFileDecoder::SoundFileDecoder()
    : impl_(std::make_unique<Impl>())
{
}

SoundFileDecoder::~SoundFileDecoder() = default;

// Each step stores its result in impl_ at once, so an early return frees what was made so far. The
// log level set here is global to FFmpeg in this process.
bool SoundFileDecoder::open(const std::string& path, std::string& error)
{
    // Failures are reported through `error`; FFmpeg's own chatter about
    // damaged frames stays out of the program's output.
    av_log_set_level(AV_LOG_FATAL);
    // avformat_open_input frees the context itself when it fails, so impl_ takes ownership only
    // after success.
    AVFormatContext* format = nullptr;
    if (const int code = avformat_open_input(&format, path.c_str(), nullptr, nullptr); code < 0) {
        error = "cannot open " + path + ": " + avError(code);
        return false;
    }
    impl_->format.reset(format);
    if (const int code = avformat_find_stream_info(format, nullptr); code < 0) {
        error = "cannot read " + path + ": " + avError(code);
        return false;
    }
    const AVCodec* decoder = nullptr;
    // Picks the stream and its decoder together; a negative index means there is no usable audio
    // stream.
    impl_->stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (impl_->stream < 0 || !decoder) {
        error = path + " holds no sound";
        return false;
    }
    impl_->codec.reset(avcodec_alloc_context3(decoder));
    if (!impl_->codec
        || avcodec_parameters_to_context(impl_->codec.get(), format->streams[impl_->stream]->codecpar) < 0
        || avcodec_open2(impl_->codec.get(), decoder, nullptr) < 0) {
        error = "cannot decode the sound of " + path;
        return false;
    }
    AVCodecContext* c = impl_->codec.get();
    AVChannelLayout inLayout {};
    // Some files give only a channel count, or none. The resampler needs a real layout, so the
    // default for that count is used, with at least one channel.
    if (c->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || c->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(c->ch_layout.nb_channels, 1));
    else
        av_channel_layout_copy(&inLayout, &c->ch_layout);
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* resampler = nullptr;
    const int made = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, kRate, &inLayout, c->sample_fmt,
        c->sample_rate, 0, nullptr);
    // Read before the layout is uninitialised, which resets its channel count.
    const bool mono = inLayout.nb_channels == 1;
    av_channel_layout_uninit(&inLayout);
    impl_->resampler.reset(resampler);
    // A mono sound plays at its own level on both sides, not 3 dB lower.
    if (resampler && mono)
        av_opt_set_double(resampler, "center_mix_level", 1.0, 0);
    // Options must be set before swr_init, which works out the mixing from them.
    if (made < 0 || !resampler || swr_init(resampler) < 0) {
        error = "cannot convert the sound of " + path;
        return false;
    }
    // Only the sound is read.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (static_cast<int>(i) != impl_->stream)
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    return true;
}

// Loops until some samples are appended or the sound ends; once `ended` is set, later calls return
// false at once.
bool SoundFileDecoder::next(std::vector<std::int16_t>& out)
{
    Impl& d = *impl_;
    if (!d.codec || d.ended)
        return false;
    for (;;) {
        const int received = avcodec_receive_frame(d.codec.get(), d.frame.get());
        if (received == 0) {
            const bool appended = d.convert(d.frame.get(), out);
            av_frame_unref(d.frame.get());
            if (appended)
                return true;
            // The resampler may keep a short frame entirely to itself, so no output here does not
            // mean the end.
            continue;
        }
        if (received == AVERROR_EOF) {
            // The resampler keeps a little of the end back until asked.
            if (!d.flushed) {
                d.flushed = true;
                if (d.convert(nullptr, out))
                    return true;
            }
            d.ended = true;
            return false;
        }
        if (received != AVERROR(EAGAIN)) {
            d.ended = true;
            return false;
        }
        // A draining codec has no more input to ask for; stopping here rules out an endless loop.
        if (d.draining) {
            d.ended = true;
            return false;
        }
        const int read = av_read_frame(d.format.get(), d.packet.get());
        // Any read failure, not only the end of the file, starts draining. The null packet tells
        // the codec to give out its delayed frames.
        if (read < 0) {
            d.draining = true;
            avcodec_send_packet(d.codec.get(), nullptr);
            continue;
        }
        if (d.packet->stream_index == d.stream) {
            // A damaged packet is skipped; the rest of the file still plays.
            avcodec_send_packet(d.codec.get(), d.packet.get());
        }
        // av_read_frame hands over a reference each time, so packets of other streams are released
        // too.
        av_packet_unref(d.packet.get());
    }
}
