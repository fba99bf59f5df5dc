#include "platform/reelsave/reelsave.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
}

namespace {

constexpr int kAudioRate = 32000;
constexpr int kAudioChannels = 2;
constexpr int kAacFrameSamples = 1024;
// Length of a picture whose successor is not known yet: the first one.
constexpr std::int64_t kFirstPictureMs = 33;
// AudioSpecificConfig of AAC-LC, 32000 Hz, two channels.
constexpr unsigned char kAacConfig[] = {0x12, 0x90};

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

bool endsWithMp4(const std::string& path)
{
    if (path.size() < 4)
        return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tail == ".mp4";
}

} // namespace

struct reelsave::Impl {
    std::mutex mutex;
    std::string path;
    boost::function<void(record_event, boost::any)> callback;

    bool on = false;
    int width = 0;
    int height = 0;
    std::string filePath; // the file being written
    AVFormatContext* format = nullptr;
    AVStream* video = nullptr;
    AVStream* audio = nullptr;
    bool headerWritten = false;
    std::list<nal_out> parameterSets; // the latest the encoder handed over
    bool writeFailed = false;
    std::int64_t lastVideoPts = -1;
    std::int64_t lastVideoDuration = kFirstPictureMs;
    double startMs = 0; // steady-clock time at which the first picture arrived
    std::int64_t lastAudioPts = -1;
    unsigned fileTime = 0;

    void raise(record_event event, const std::string& file)
    {
        if (callback)
            callback(event, boost::any(file));
    }

    void openFile()
    {
        filePath = path;
        const char* muxer = endsWithMp4(filePath) ? "mp4" : "flv";
        if (avformat_alloc_output_context2(&format, nullptr, muxer, filePath.c_str()) < 0 || !format) {
            format = nullptr;
            raise(record_file_open_failed, filePath);
            return;
        }
        if (avio_open(&format->pb, filePath.c_str(), AVIO_FLAG_WRITE) < 0) {
            avformat_free_context(format);
            format = nullptr;
            raise(record_file_open_failed, filePath);
            return;
        }
        headerWritten = false;
        writeFailed = false;
        parameterSets.clear();
        lastVideoPts = -1;
        lastVideoDuration = kFirstPictureMs;
        lastAudioPts = -1;
        fileTime = 0;
        raise(record_file_started, filePath);
    }

    static bool setExtradata(AVCodecParameters* par, const std::string& bytes)
    {
        par->extradata = static_cast<uint8_t*>(av_mallocz(bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!par->extradata)
            return false;
        std::copy(bytes.begin(), bytes.end(), par->extradata);
        par->extradata_size = int(bytes.size());
        return true;
    }

    bool writeHeader(const std::list<nal_out>& parameterSets, double firstArrival)
    {
        std::string avc;
        for (const auto& unit : parameterSets)
            if (unit.type == 7 || unit.type == 8)
                avc += unit.data;
        if (avc.empty())
            return false;
        video = avformat_new_stream(format, nullptr);
        audio = avformat_new_stream(format, nullptr);
        if (!video || !audio)
            return fail();
        video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codecpar->codec_id = AV_CODEC_ID_H264;
        video->codecpar->width = width;
        video->codecpar->height = height;
        video->time_base = AVRational {1, 1000};
        audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        audio->codecpar->codec_id = AV_CODEC_ID_AAC;
        audio->codecpar->sample_rate = kAudioRate;
        av_channel_layout_default(&audio->codecpar->ch_layout, kAudioChannels);
        audio->codecpar->frame_size = kAacFrameSamples;
        audio->time_base = AVRational {1, kAudioRate};
        if (!setExtradata(video->codecpar, avc)
            || !setExtradata(audio->codecpar, std::string(std::begin(kAacConfig), std::end(kAacConfig))))
            return fail();
        if (avformat_write_header(format, nullptr) < 0)
            return fail();
        headerWritten = true;
        // Pictures and sound are placed by their arrival since this moment,
        // both on the steady clock, so that they stay together however
        // long they waited for the encoder.
        startMs = firstArrival > 0 ? firstArrival : double(steadyMs());
        return true;
    }

    bool fail()
    {
        if (!writeFailed) {
            writeFailed = true;
            raise(record_file_write_failed, filePath);
        }
        return false;
    }

    void write(AVPacket* packet)
    {
        if (av_interleaved_write_frame(format, packet) < 0)
            fail();
    }

    void closeFile()
    {
        if (!format)
            return;
        if (headerWritten && av_write_trailer(format) < 0)
            fail();
        avio_closep(&format->pb);
        avformat_free_context(format);
        format = nullptr;
        video = audio = nullptr;
        // A file that never received a picture holds nothing worth keeping.
        if (!headerWritten)
            std::remove(filePath.c_str());
        headerWritten = false;
        raise(record_file_finished, filePath);
    }
};

reelsave::reelsave()
    : d(std::make_unique<Impl>())
{
}

reelsave::~reelsave()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->closeFile();
}

void reelsave::set_record_file_path(std::string path)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->path = std::move(path);
}

void reelsave::set_event_callback(boost::function<void(record_event, boost::any)> callback)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    d->callback = std::move(callback);
}

void reelsave::setFlvStatus(bool on, int width, int height)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (on == d->on)
        return;
    d->on = on;
    if (on) {
        d->width = width;
        d->height = height;
        d->openFile();
    } else {
        d->closeFile();
    }
}

void reelsave::add_video_data_thread(
    const boost::shared_ptr<flv_video_data>& frame, std::list<int>, bool key, std::list<nal_out> parameterSets)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->on || !d->format || !frame || frame->size <= 0 || d->writeFailed)
        return;
    if (!parameterSets.empty())
        d->parameterSets = std::move(parameterSets);
    if (!d->headerWritten) {
        // Players need the parameter sets and a key frame first.
        if (!key || !d->writeHeader(d->parameterSets, frame->arrival))
            return;
    }
    std::int64_t pts = 0;
    if (d->lastVideoPts >= 0)
        pts = frame->arrival > 0 ? std::llround(frame->arrival - d->startMs)
                                 : d->lastVideoPts + std::llround(std::max(frame->time, 0.0));
    if (pts <= d->lastVideoPts)
        pts = d->lastVideoPts + 1;
    // Each picture lasts until the next one; that is not known yet, so the
    // last interval stands in for it. Without a duration an MP4's edit list
    // ends before the last picture and players never show it.
    if (d->lastVideoPts >= 0)
        d->lastVideoDuration = pts - d->lastVideoPts;
    d->lastVideoPts = pts;
    d->fileTime = unsigned(pts);

    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, frame->size) < 0) {
        av_packet_free(&packet);
        d->fail();
        return;
    }
    std::copy(frame->data.begin(), frame->data.begin() + frame->size, packet->data);
    packet->stream_index = d->video->index;
    packet->pts = packet->dts = av_rescale_q(pts, AVRational {1, 1000}, d->video->time_base);
    packet->duration = av_rescale_q(d->lastVideoDuration, AVRational {1, 1000}, d->video->time_base);
    if (key)
        packet->flags |= AV_PKT_FLAG_KEY;
    d->write(packet);
    av_packet_free(&packet);
}

void reelsave::add_audio_data_thread(void* aac, int length, double timeMs)
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->on || !d->headerWritten || !aac || length <= 0 || d->writeFailed)
        return;
    const double relative = timeMs - d->startMs;
    if (relative < 0)
        return; // sound from before the first picture
    std::int64_t pts = std::llround(relative * kAudioRate / 1000.0);
    if (pts <= d->lastAudioPts)
        pts = d->lastAudioPts + 1;
    d->lastAudioPts = pts;

    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, length) < 0) {
        av_packet_free(&packet);
        d->fail();
        return;
    }
    std::copy_n(static_cast<const uint8_t*>(aac), length, packet->data);
    packet->stream_index = d->audio->index;
    packet->pts = packet->dts = av_rescale_q(pts, AVRational {1, kAudioRate}, d->audio->time_base);
    packet->duration = av_rescale_q(kAacFrameSamples, AVRational {1, kAudioRate}, d->audio->time_base);
    packet->flags |= AV_PKT_FLAG_KEY;
    d->write(packet);
    av_packet_free(&packet);
}

unsigned reelsave::GetFileTime()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->fileTime;
}
