/*
 * Makes test clips whose pictures carry their own number, and decodes media into times, numbers
 * and sound a test can compare. picture() paints the number as a band of black and white blocks
 * across the middle, and readNumber() gets it back from the luma of a decoded picture. writeClip()
 * encodes such pictures with a beep and a white flash at the start of each second, so drift
 * between sound and picture can be measured. decodeMedia() reads a file back, and the DecodedMedia
 * methods find flashes, beeps and gaps in the result.
 */
#include "tests/support/NumberedMedia.h"

#include <QPainter>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace numbered_media {
namespace {

// Start block (white), ten bits of the number, four check bits, end block
// (black).
constexpr int kBlocks = 16;
// Ten bits hold 0 to 1023. With the start block, four check bits and the end block they fill the
// 16 blocks.
constexpr int kDataBits = 10;
constexpr int kCheckBits = 4;

// XOR of the number's three groups of four bits: 300 is 0x12C, so 12 ^ 2 ^ 1 = 15. Each data bit
// lies in one group, so a single misread bit always changes the check.
int checkOf(int number)
{
    return (number ^ (number >> 4) ^ (number >> 8)) & 15;
}

// Highest bit first, the order readNumber() relies on. For 5 the blocks are 1, 0000000101, 0101,
// 0.
std::vector<bool> blocksOf(int number)
{
    std::vector<bool> blocks {true};
    for (int bit = kDataBits - 1; bit >= 0; --bit)
        blocks.push_back((number >> bit) & 1);
    const int check = checkOf(number);
    for (int bit = kCheckBits - 1; bit >= 0; --bit)
        blocks.push_back((check >> bit) & 1);
    blocks.push_back(false);
    return blocks;
}

// Painter, reader and grain all take the band's height from here and must agree on it. A height of
// 720 gives 80.
int bandHeight(int height)
{
    return std::max(8, height / 9);
}

} // namespace

QImage picture(QSize size, int number, bool flash)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(flash ? QColor(255, 255, 255) : QColor(30, 30, 30));
    QPainter painter(&image);
    const int band = bandHeight(size.height());
    const int top = size.height() / 2 - band / 2;
    // Numbers wrap at 1024, so picture 1024 reads as 0 again.
    const std::vector<bool> blocks = blocksOf(number & 1023);
    for (int i = 0; i < kBlocks; ++i) {
        // Both edges come from the full width, so the blocks meet without gaps when 16 does not
        // divide it: at 854 they start at 0, 53, 106, 160.
        const int left = size.width() * i / kBlocks, right = size.width() * (i + 1) / kBlocks;
        painter.fillRect(left, top, right - left, band, blocks[std::size_t(i)] ? Qt::white : Qt::black);
    }
    return image;
}

// Returns the number, or -1 for a picture that does not carry a valid band. It works at whatever
// size the picture was scaled to, as positions are fractions of width and height.
int readNumber(const std::uint8_t* luma, int stride, int width, int height)
{
    const int band = bandHeight(height);
    // Samples only the middle half of the band and, below, of each block, since scaling and
    // compression blur the edges. At 1280x720 that is rows 340 to 379 and, in the first block,
    // columns 20 to 59.
    const int top = height / 2 - band / 4, bottom = height / 2 + band / 4;
    std::vector<bool> blocks;
    for (int i = 0; i < kBlocks; ++i) {
        const int left = width * i / kBlocks, right = width * (i + 1) / kBlocks;
        const int x0 = left + (right - left) / 4, x1 = right - (right - left) / 4;
        double sum = 0;
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = x0; x < x1; ++x, ++count)
                sum += luma[std::size_t(y) * stride + x];
        // A block without pixels, in a tiny picture, counts as black.
        const double mean = count ? sum / count : 0;
        if (mean > 90 && mean < 160)
            return -1; // neither black nor white: not one of ours
        blocks.push_back(mean >= 128);
    }
    // Rejects evenly coloured pictures. An all-black one would otherwise pass as number 0, whose
    // check bits are 0 too.
    if (!blocks.front() || blocks.back())
        return -1;
    int number = 0;
    for (int bit = 0; bit < kDataBits; ++bit)
        number = number * 2 + int(blocks[std::size_t(1 + bit)]);
    int check = 0;
    for (int bit = 0; bit < kCheckBits; ++bit)
        check = check * 2 + int(blocks[std::size_t(1 + kDataBits + bit)]);
    return check == checkOf(number) ? number : -1;
}

// Interleaved stereo with the same sample on both sides. Positions count from the clip's start,
// not from the call, so consecutive blocks join without a jump in the wave.
std::vector<std::int16_t> tone(std::int64_t first, int count)
{
    std::vector<std::int16_t> samples(std::size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        const std::int64_t n = first + i;
        const bool beep = n % kRate < std::int64_t(kRate) * kBeepMs / 1000;
        samples[std::size_t(2 * i)] = samples[std::size_t(2 * i + 1)]
            = beep ? std::int16_t(12000 * std::sin(2 * M_PI * kBeepHz * double(n) / kRate)) : 0;
    }
    return samples;
}

namespace {

// Owns the muxer, encoders, frame and packet of one clip. writeClip() can thus return at any step
// and leave the freeing to the destructor, which copes with parts never made.
struct ClipWriter {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();

    ~ClipWriter()
    {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            // avformat_free_context does not close the output file, so that happens first.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Adds one encoder and its stream to the container; null when the encoder is absent or refuses
    // the settings. setUp has to run before avcodec_open2, which fixes the settings.
    AVCodecContext* open(const AVCodec* codec, AVStream*& stream, const std::function<void(AVCodecContext*)>& setUp)
    {
        if (!codec)
            return nullptr;
        AVCodecContext* context = avcodec_alloc_context3(codec);
        setUp(context);
        // Containers such as mp4 keep the codec's headers once in the file header, not in the
        // packets, and the encoder must know this before it is opened.
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        stream = avformat_new_stream(format, nullptr);
        if (avcodec_open2(context, codec, nullptr) < 0 || !stream
            || avcodec_parameters_from_context(stream->codecpar, context) < 0) {
            avcodec_free_context(&context);
            return nullptr;
        }
        // Only a wish: avformat_write_header may choose another time base, which is why send()
        // converts the timestamps.
        stream->time_base = context->time_base;
        return context;
    }

    // Hands the encoder one frame, or null to flush it, and writes the packets that are ready. One
    // frame may yield none or several.
    bool send(AVCodecContext* context, AVStream* stream, AVFrame* input)
    {
        if (avcodec_send_frame(context, input) < 0)
            return false;
        while (avcodec_receive_packet(context, packet) == 0) {
            // At 30 pictures a second and a stream time base of 1/15360, picture 1 goes from
            // timestamp 1 to 512.
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
        return true;
    }
};

} // namespace

bool writeClip(const std::string& path, QSize size, int seconds, int perSecond, int grain)
{
    ClipWriter w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "mp4", path.c_str()) < 0 || !w.format)
        return false;
    w.video = w.open(avcodec_find_encoder_by_name("libx264"), w.videoStream, [&](AVCodecContext* c) {
        c->width = size.width();
        c->height = size.height();
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = AVRational {1, perSecond};
        c->framerate = AVRational {perSecond, 1};
        // A key picture each second, and below no B-frames, so pictures are stored in the order
        // they are shown.
        c->gop_size = perSecond;
        c->max_b_frames = 0;
        av_opt_set(c->priv_data, "preset", "veryfast", 0);
        av_opt_set(c->priv_data, "crf", "20", 0);
    });
    w.audio = w.open(avcodec_find_encoder(AV_CODEC_ID_AAC), w.audioStream, [&](AVCodecContext* c) {
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = kRate;
        av_channel_layout_default(&c->ch_layout, 2);
        c->bit_rate = 128000;
        c->time_base = AVRational {1, kRate};
    });
    // The header describes both streams, so it is written only after both encoders are open.
    if (!w.video || !w.audio || avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0
        || avformat_write_header(w.format, nullptr) < 0)
        return false;
    const std::int64_t totalSamples = std::int64_t(seconds) * kRate;
    std::int64_t samples = 0;
    // Before picture n the sound is written up to that picture's end. At 30 pictures and 48000
    // samples a second, picture 0 needs 1600 samples, hence two AAC frames of 1024.
    for (int n = 0; n < seconds * perSecond; ++n) {
        // Pictures and the sound of the same moment, side by side.
        while (samples < totalSamples && samples * perSecond < std::int64_t(n + 1) * kRate) {
            // Always a whole encoder frame, so the last one may run past the clip's nominal end.
            const int count = w.audio->frame_size;
            const std::vector<std::int16_t> pcm = tone(samples, count);
            // One AVFrame serves sound and pictures. Its old buffers are released and new ones
            // taken each time, as the encoder may still hold a reference to the last ones.
            av_frame_unref(w.frame);
            w.frame->nb_samples = count;
            w.frame->format = AV_SAMPLE_FMT_FLTP;
            av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
            w.frame->sample_rate = kRate;
            if (av_frame_get_buffer(w.frame, 0) < 0)
                return false;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < count; ++i)
                    reinterpret_cast<float*>(w.frame->data[c])[i] = float(pcm[std::size_t(2 * i + c)]) / 32768.0f;
            w.frame->pts = samples;
            samples += count;
            if (!w.send(w.audio, w.audioStream, w.frame))
                return false;
        }
        const QImage rgb = picture(size, n, n % perSecond == 0);
        av_frame_unref(w.frame);
        w.frame->width = size.width();
        w.frame->height = size.height();
        w.frame->format = AV_PIX_FMT_YUV420P;
        if (av_frame_get_buffer(w.frame, 0) < 0)
            return false;
        // Grey levels only: luma from the red channel, chroma neutral.
        const int band = bandHeight(size.height()), bandTop = size.height() / 2 - band / 2;
        // Seeded from the picture's number: the grain differs from picture to picture but is the
        // same in each run.
        std::uint32_t seed = 2463534242u + std::uint32_t(n) * 2654435761u;
        for (int y = 0; y < size.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
            // The band stays free of grain, so that readNumber() still finds clean blocks.
            const bool grainy = grain > 0 && (y < bandTop || y >= bandTop + band);
            for (int x = 0; x < size.width(); ++x) {
                // Maps 0..255 to video range 16..235: the background's 30 becomes 16 + 25 = 41,
                // white becomes 235.
                int level = 16 + qRed(row[x]) * 219 / 255;
                if (grainy) {
                    seed ^= seed << 13;
                    seed ^= seed >> 17;
                    seed ^= seed << 5;
                    // A grain of 10 adds -10 to 10 to the level, kept within video range.
                    level = std::clamp(level + int(seed % std::uint32_t(2 * grain + 1)) - grain, 16, 235);
                }
                // Rows are linesize bytes apart, which may be more than the width because of
                // padding.
                w.frame->data[0][std::size_t(y) * w.frame->linesize[0] + x] = std::uint8_t(level);
            }
        }
        for (int p = 1; p < 3; ++p)
            for (int y = 0; y < size.height() / 2; ++y)
                std::memset(w.frame->data[p] + std::size_t(y) * w.frame->linesize[p], 128, std::size_t(size.width() / 2));
        w.frame->pts = n;
        if (!w.send(w.video, w.videoStream, w.frame))
            return false;
    }
    // Null flushes what each encoder still holds back; without that the clip's end would be
    // missing. The trailer comes last, as it writes mp4's index of the packets.
    return w.send(w.video, w.videoStream, nullptr) && w.send(w.audio, w.audioStream, nullptr)
        && av_write_trailer(w.format) == 0;
}

} // namespace numbered_media

std::vector<double> DecodedMedia::flashes(double level) const
{
    std::vector<double> times;
    for (const Picture& p : pictures)
        if (p.luma > level)
            times.push_back(p.time);
    return times;
}

std::vector<double> DecodedMedia::beepOnsets(float loud, double quiet) const
{
    std::vector<double> onsets;
    // Far enough in the past that the first loud sample counts as an onset.
    double lastLoud = -1e9;
    for (const auto& [time, sample] : sound) {
        if (std::fabs(sample) <= loud)
            continue;
        // A wave passes through zero many times within one beep, so a new onset needs at least
        // `quiet` seconds since the last loud sample. With 0.5, a beep from 1.0 to 1.1 and another
        // at 2.0 give two onsets.
        if (time - lastLoud >= quiet)
            onsets.push_back(time);
        lastLoud = time;
    }
    return onsets;
}

double DecodedMedia::longestSilence(float loud) const
{
    double longest = 0;
    // Silence before the first loud sample counts from the first sample's time; without sound the
    // result is 0.
    double since = sound.empty() ? 0 : sound.front().first;
    for (const auto& [time, sample] : sound) {
        if (std::fabs(sample) > loud)
            since = time;
        longest = std::max(longest, time - since);
    }
    return longest;
}

// A file that cannot be opened gives an empty result, not an error.
DecodedMedia decodeMedia(const std::string& path)
{
    DecodedMedia result;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return result;
    avformat_find_stream_info(format, nullptr);
    // An unknown duration is negative in libavformat and becomes 0 here.
    result.duration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
    // One slot for each stream; it stays null where no decoder exists, and that stream's packets
    // are skipped.
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodec* codec = avcodec_find_decoder(format->streams[i]->codecpar->codec_id);
        if (!codec)
            continue;
        decoders[i] = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoders[i], format->streams[i]->codecpar);
        decoders[i]->pkt_timebase = format->streams[i]->time_base;
        avcodec_open2(decoders[i], codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes the frames the decoder has ready. Called after each accepted packet and once more
    // after the flush.
    const auto drain = [&](unsigned index) {
        AVCodecContext* decoder = decoders[index];
        const double unit = av_q2d(format->streams[index]->time_base);
        while (avcodec_receive_frame(decoder, frame) == 0) {
            const double time = double(frame->best_effort_timestamp) * unit;
            if (decoder->codec_type == AVMEDIA_TYPE_VIDEO) {
                double sum = 0;
                for (int y = 0; y < frame->height; ++y)
                    for (int x = 0; x < frame->width; ++x)
                        sum += frame->data[0][std::size_t(y) * frame->linesize[0] + x];
                result.pictures.push_back({time, sum / (double(frame->width) * frame->height),
                    numbered_media::readNumber(frame->data[0], frame->linesize[0], frame->width, frame->height)});
            } else if (frame->format == AV_SAMPLE_FMT_FLTP || frame->format == AV_SAMPLE_FMT_FLT) {
                const float* samples = reinterpret_cast<const float*>(frame->data[0]);
                // Only the first channel is kept. Interleaved formats hold the channels in turn,
                // so the step is their number; planar ones have the first channel alone in
                // data[0].
                const int step = frame->format == AV_SAMPLE_FMT_FLT ? frame->ch_layout.nb_channels : 1;
                for (int i = 0; i < frame->nb_samples; ++i)
                    result.sound.emplace_back(time + double(i) / frame->sample_rate, samples[i * step]);
            } else if (frame->format == AV_SAMPLE_FMT_S16P || frame->format == AV_SAMPLE_FMT_S16) {
                const auto* samples = reinterpret_cast<const std::int16_t*>(frame->data[0]);
                const int step = frame->format == AV_SAMPLE_FMT_S16 ? frame->ch_layout.nb_channels : 1;
                for (int i = 0; i < frame->nb_samples; ++i)
                    result.sound.emplace_back(time + double(i) / frame->sample_rate, samples[i * step] / 32768.0f);
            }
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        const unsigned index = unsigned(packet->stream_index);
        // Some containers reveal streams only while being read; an index beyond the slots made
        // above is passed over.
        if (index < decoders.size() && decoders[index]) {
            // Taken from the packet before decoding, so these are the times stored in the file.
            if (decoders[index]->codec_type == AVMEDIA_TYPE_AUDIO && packet->pts != AV_NOPTS_VALUE)
                result.soundPacketTimes.push_back(double(packet->pts) * av_q2d(format->streams[index]->time_base));
            if (avcodec_send_packet(decoders[index], packet) == 0)
                drain(index);
        }
        av_packet_unref(packet);
    }
    for (unsigned i = 0; i < decoders.size(); ++i) {
        if (!decoders[i])
            continue;
        // The null packet makes the decoder give up the frames it still holds, which would
        // otherwise be missing at the end.
        avcodec_send_packet(decoders[i], nullptr);
        drain(i);
        avcodec_free_context(&decoders[i]);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    // Closed last, because drain() reads the streams' time bases from it.
    avformat_close_input(&format);
    return result;
}
