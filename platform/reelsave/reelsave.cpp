#include "platform/reelsave/reelsave.h"

#include "platform/avlog/AvLog.h"
#include "platform/tracewell/Logger.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>

#include <fcntl.h>
#include <libgen.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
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
// How much may lie between two whole states of the file, in the pictures'
// time, the sound's, and by the clock (a busy machine hands them slowly, or
// in bursts): an MP4 fragment is closed (also at every key frame), an FLV's
// tags are written out and its header told the length, at least this often.
// What a kill loses is this much at the most, besides how late the pictures
// and the sound reach the writer; the whole state costs little (a fragment's
// index, a write of the buffered bytes).
constexpr std::int64_t kWholeEveryMs = 250;
constexpr int kIoBufferSize = 64 * 1024;
// An MP4 written as fragments behind an empty index: each fragment carries
// the index of its own samples, so the file plays as far as it is written.
// The fragments are closed by the writer itself (frag_custom); the finished
// file gets the fragments' random-access index at its end (mfra), which is
// only added, so finishing never rewrites what is already on the disk.
constexpr const char* kMp4Flags = "frag_custom+empty_moov+default_base_moof";

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteBytes = const uint8_t*;
#else
using WriteBytes = uint8_t*;
#endif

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

// The recording file as libavformat writes it, through the two callbacks
// below: the descriptor this writer created.
struct FileSink {
    int fd = -1;
    int error = 0; // errno of the first write or seek that failed
};

int writeToFile(void* opaque, WriteBytes bytes, int size)
{
    auto* sink = static_cast<FileSink*>(opaque);
    const uint8_t* at = bytes;
    std::size_t left = std::size_t(std::max(size, 0));
    while (left > 0) {
        const ssize_t n = ::write(sink->fd, at, left);
        if (n > 0) {
            at += n;
            left -= std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        const int error = n < 0 ? errno : EIO;
        if (!sink->error)
            sink->error = error;
        return AVERROR(error);
    }
    return size;
}

int64_t seekInFile(void* opaque, int64_t offset, int whence)
{
    auto* sink = static_cast<FileSink*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat st { };
        return fstat(sink->fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(sink->fd, off_t(offset), whence & ~AVSEEK_FORCE);
    if (at < 0) {
        const int error = errno;
        if (!sink->error)
            sink->error = error;
        return AVERROR(error);
    }
    return at;
}

// No room left for the file: the disk or the user's quota is full, or the
// file reached the largest size allowed to it.
bool noRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// What a file that could not be made tells the user: no room, a folder
// that takes no new file (its mode, an immutable folder, a read-only disk),
// or another cause (the name is taken, the folder is missing).
bool notWritable(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// The nearest folder on the way to `path` that exists.
std::string nearestFolder(const std::string& path)
{
    std::string at = path;
    for (;;) {
        std::string copy = at;
        std::string parent = dirname(copy.data());
        struct stat st { };
        if (parent == at || (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
            return parent;
        at = parent;
    }
}

reelsave::record_event openFailure(int error, const std::string& path)
{
    if (noRoom(error))
        return reelsave::record_disk_full;
    if (notWritable(error))
        return reelsave::record_folder_not_writable;
    // The folder is missing, and the folder it would be made in takes no
    // new one (a read-only disk, say): the folder cannot be written either.
    if (error == ENOENT) {
        const std::string folder = nearestFolder(path);
        if (access(folder.c_str(), W_OK) != 0 && notWritable(errno))
            return reelsave::record_folder_not_writable;
    }
    return reelsave::record_file_open_failed;
}

const char* const kLogSource = "platform\\reelsave";

// Where the value of an FLV header's "duration" lies (an AMF name followed
// by the number marker and eight bytes); -1 when the header has none.
std::int64_t flvDurationOffset(int fd, std::int64_t headerEnd)
{
    std::string head(std::size_t(std::clamp<std::int64_t>(headerEnd, 0, 4096)), '\0');
    const ssize_t n = pread(fd, head.data(), head.size(), 0);
    if (n <= 0)
        return -1;
    head.resize(std::size_t(n));
    static const char kKey[] = "\x00\x08"
                               "duration"
                               "\x00";
    const std::string key(kKey, sizeof kKey - 1);
    const std::size_t at = head.find(key);
    if (at == std::string::npos || at + key.size() + 8 > head.size())
        return -1;
    return std::int64_t(at + key.size());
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
    bool mp4 = false;
    FileSink sink;
    struct stat created { }; // the file this writer made, so that only it is ever removed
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
    // The file's last whole state: where it ends, where its header ended,
    // and the picture time at which it was reached.
    std::int64_t wholeEnd = 0;
    std::int64_t headerEnd = 0;
    std::int64_t wholeAtMs = 0;
    std::int64_t wholeAtClockMs = 0; // and when, on the steady clock
    bool pendingMedia = false; // packets handed over since the last whole state
    // How far the last whole state reaches in each stream (wholeUntil()),
    // for readers that must not wait for a write.
    std::atomic<double> wholePictureMs {-1};
    std::atomic<double> wholeSoundMs {-1};
    std::int64_t flvDurationAt = -1;
    // Each stream's newest packet waits for the next one, which tells how
    // long it lasts: a guessed length could reach past its successor where
    // an MP4 fragment ends, and the muxer would move that one.
    AVPacket* heldVideo = nullptr;
    AVPacket* heldAudio = nullptr;
    bool videoWritten = false;
    bool soundWritten = false;
    bool pictureWhole = false; // a whole state holds a picture
    bool refusalLogged = false;

    void raise(record_event event, const std::string& file)
    {
        if (callback)
            callback(event, boost::any(file));
    }

    void openFile()
    {
        filePath = path;
        mp4 = endsWithMp4(filePath);
        sink = FileSink {};
        headerWritten = false;
        writeFailed = false;
        parameterSets.clear();
        lastVideoPts = -1;
        lastVideoDuration = kFirstPictureMs;
        lastAudioPts = -1;
        fileTime = 0;
        wholeEnd = headerEnd = wholeAtMs = 0;
        wholeAtClockMs = steadyMs();
        wholePictureMs = wholeSoundMs = -1;
        pendingMedia = false;
        flvDurationAt = -1;
        av_packet_free(&heldVideo);
        av_packet_free(&heldAudio);
        videoWritten = soundWritten = pictureWhole = false;
        refusalLogged = false;
        // A new file only: whatever holds the name, a dangling link too, is
        // left alone, and the descriptor goes to the muxer as it is.
        sink.fd = ::open(filePath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (sink.fd < 0) {
            const int error = errno;
            const record_event why = openFailure(error, filePath);
            if (why == record_file_open_failed)
                OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                    "recording file not made: " << std::strerror(error) << ": " << filePath);
            raise(why, filePath);
            return;
        }
        fstat(sink.fd, &created);
        AVIOContext* io = nullptr;
        AvLog::intoOurLog();
        if (avformat_alloc_output_context2(&format, nullptr, mp4 ? "mp4" : "flv", filePath.c_str()) >= 0 && format) {
            auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
            io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 1, &sink, nullptr, writeToFile, seekInFile)
                        : nullptr;
            if (!io)
                av_free(buffer);
        }
        if (!io) {
            avformat_free_context(format);
            format = nullptr;
            removeCreatedFile();
            closeDescriptor();
            OV_LOG(ov::logger::kWarning, kLogSource, __LINE__, "recording file writer not made: " << filePath);
            raise(record_file_open_failed, filePath);
            return;
        }
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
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
        AVDictionary* options = nullptr;
        if (mp4)
            av_dict_set(&options, "movflags", kMp4Flags, 0);
        const int written = avformat_write_header(format, &options);
        av_dict_free(&options);
        if (written < 0)
            return fail();
        headerWritten = true;
        if (!reachWholeState(0))
            return false;
        headerEnd = wholeEnd;
        if (!mp4)
            flvDurationAt = flvDurationOffset(sink.fd, headerEnd);
        // Pictures and sound are placed by their arrival since this moment,
        // both on the steady clock, so that they stay together however
        // long they waited for the encoder.
        startMs = firstArrival > 0 ? firstArrival : double(steadyMs());
        // Nothing before the start belongs to the file.
        wholePictureMs = wholeSoundMs = startMs;
        return true;
    }

    // Brings everything handed over so far to the disk as a whole state:
    // the MP4 fragment is closed, the buffered bytes are written, an FLV's
    // header learns the length. `pictureMs` is where the picture stands.
    bool reachWholeState(std::int64_t pictureMs)
    {
        if (mp4 && pendingMedia && av_write_frame(format, nullptr) < 0)
            return fail();
        avio_flush(format->pb);
        if (format->pb->error < 0 || sink.error)
            return fail();
        wholeEnd = avio_tell(format->pb);
        wholeAtMs = pictureMs;
        wholeAtClockMs = steadyMs();
        pendingMedia = false;
        // Everything before the packets that wait for their successors.
        pictureWhole = videoWritten;
        if (videoWritten)
            wholePictureMs = startMs
                + (heldVideo ? 1000.0 * double(heldVideo->pts) * av_q2d(video->time_base)
                             : double(lastVideoPts + lastVideoDuration));
        if (soundWritten)
            wholeSoundMs = startMs
                + (heldAudio ? 1000.0 * double(heldAudio->pts) * av_q2d(audio->time_base)
                             : double(lastAudioPts + kAacFrameSamples) * 1000.0 / kAudioRate);
        if (flvDurationAt >= 0) {
            // The header's length so far, so that a file cut short still
            // says how long it is.
            const double seconds = double(pictureMs) / 1000.0;
            std::uint64_t bits = 0;
            std::memcpy(&bits, &seconds, sizeof bits);
            unsigned char bigEndian[8];
            for (int i = 0; i < 8; ++i)
                bigEndian[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
            (void)!pwrite(sink.fd, bigEndian, sizeof bigEndian, flvDurationAt);
        }
        // A file deleted while it is written (with its folder, say) keeps
        // taking room until it is closed, and nobody will ever see it.
        struct stat st { };
        if (fstat(sink.fd, &st) == 0 && st.st_nlink == 0)
            return stopWriting(record_file_removed);
        return true;
    }

    // The file takes nothing more: it is cut back to its last whole state
    // and kept with what it holds (removed at the finish only when that is
    // nothing playable).
    bool fail()
    {
        if (headerWritten && !writeFailed) {
            // What follows the last whole state may be cut in the middle of
            // a fragment or a tag: players would stumble over it.
            (void)!ftruncate(sink.fd, off_t(wholeEnd));
        }
        if (noRoom(sink.error))
            return stopWriting(record_disk_full);
        if (notWritable(sink.error))
            return stopWriting(record_folder_not_writable);
        if (!writeFailed)
            OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                "recording file not written: "
                    << (sink.error ? std::strerror(sink.error) : "the file writer failed") << ": " << filePath);
        return stopWriting(record_file_write_failed);
    }

    bool stopWriting(record_event why)
    {
        // Nothing waits for a file that takes nothing more.
        wholePictureMs = wholeSoundMs = std::numeric_limits<double>::infinity();
        if (!writeFailed) {
            writeFailed = true;
            raise(why, filePath);
        }
        return false;
    }

    void removeCreatedFile()
    {
        struct stat now { };
        if (lstat(filePath.c_str(), &now) == 0 && now.st_dev == created.st_dev && now.st_ino == created.st_ino)
            ::unlink(filePath.c_str());
    }

    void closeDescriptor()
    {
        if (sink.fd >= 0)
            ::close(sink.fd);
        sink.fd = -1;
    }

    // Writes the held packet of a stream, lasting until `next` begins, or
    // for `fallback` (in the stream's time base) when no successor comes,
    // and holds `next` (which may be null) in its place.
    bool release(AVPacket*& held, AVPacket* next, std::int64_t fallback)
    {
        AVPacket* packet = held;
        held = next;
        if (!packet)
            return true;
        packet->duration = next ? std::max<std::int64_t>(next->pts - packet->pts, 1) : fallback;
        // Straight to the muxer: packets come in the order they were taken,
        // and a queue that waited for the other stream (a sound that never
        // comes) would keep them off the disk. The MP4 muxer keeps a
        // fragment's samples until the fragment is closed.
        const int written = av_write_frame(format, packet);
        const int stream = packet->stream_index;
        const std::int64_t at = packet->dts;
        av_packet_free(&packet);
        if (sink.error || format->pb->error < 0)
            return fail();
        if (written < 0) {
            // The muxer refused this one packet (its time, say): the disk
            // took everything, so the recording goes on without it.
            if (!refusalLogged) {
                refusalLogged = true;
                OV_LOG(ov::logger::kWarning, kLogSource, __LINE__,
                    "recording: a packet of stream " << stream << " at " << at << " was refused and left out: "
                                                      << filePath);
            }
            return true;
        }
        pendingMedia = true;
        if (stream == video->index)
            videoWritten = true;
        else
            soundWritten = true;
        return true;
    }

    void closeFile()
    {
        if (!format)
            return;
        if (headerWritten && !writeFailed) {
            // The last picture lasts as long as the one before it.
            const bool released
                = release(heldVideo, nullptr, av_rescale_q(lastVideoDuration, AVRational {1, 1000}, video->time_base))
                && release(
                    heldAudio, nullptr, av_rescale_q(kAacFrameSamples, AVRational {1, kAudioRate}, audio->time_base));
            // The last fragment first: should the index at the end not fit
            // any more, the file still plays to its end.
            if (released && reachWholeState(lastVideoPts + lastVideoDuration)) {
                // (An FLV's trailer ends with the header's figures: where
                // it stops writing is not the file's end.)
                struct stat st { };
                if (av_write_trailer(format) < 0 || sink.error)
                    fail();
                else if (avio_flush(format->pb), fstat(sink.fd, &st) == 0)
                    wholeEnd = std::max<std::int64_t>(wholeEnd, st.st_size);
            }
        }
        av_packet_free(&heldVideo);
        av_packet_free(&heldAudio);
        if (format->pb) {
            av_freep(&format->pb->buffer);
            avio_context_free(&format->pb);
        }
        avformat_free_context(format);
        format = nullptr;
        video = audio = nullptr;
        // A file without a picture that plays holds nothing worth keeping.
        if (!headerWritten || wholeEnd <= headerEnd)
            removeCreatedFile();
        closeDescriptor();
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
    // The last picture of a file lasts as long as the one before it:
    // without a duration an MP4's edit list ends before it and players
    // never show it.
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
    if (key)
        packet->flags |= AV_PKT_FLAG_KEY;
    if (!d->release(d->heldVideo, packet, 0))
        return;
    // A fragment begins at each key frame, so that a seek finds one at the
    // start of a fragment, and after kWholeEveryMs at the latest; the first
    // picture is on the disk at once.
    if (d->pendingMedia
        && (key || !d->pictureWhole || pts - d->wholeAtMs >= kWholeEveryMs
            || steadyMs() - d->wholeAtClockMs >= kWholeEveryMs))
        d->reachWholeState(pts);
}

void reelsave::add_audio_data_thread(const void* aac, int length, double timeMs)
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
    packet->flags |= AV_PKT_FLAG_KEY;
    // An FLV's clock starts at the first packet written, and the muxer
    // refuses any earlier one: the first picture (at 0) goes before any
    // sound. On a busy machine the sound reaches here before the second
    // picture, which would otherwise let the first one go. (An FLV tag has
    // no length to guess.)
    if (!d->mp4 && !d->videoWritten && d->heldVideo && !d->release(d->heldVideo, nullptr, 0)) {
        av_packet_free(&packet);
        return;
    }
    if (!d->release(d->heldAudio, packet, 0))
        return;
    // Pictures that come slowly, or stop coming while the sound goes on,
    // keep no sound off the disk.
    const std::int64_t soundMs = std::llround(relative);
    if (d->pendingMedia
        && (soundMs - d->wholeAtMs >= kWholeEveryMs || steadyMs() - d->wholeAtClockMs >= kWholeEveryMs))
        d->reachWholeState(soundMs);
}

double reelsave::pictureStartMs()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->headerWritten ? d->startMs : -1;
}

double reelsave::pictureEndMs()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    if (!d->headerWritten || d->lastVideoPts < 0)
        return -1;
    return d->startMs + double(d->lastVideoPts + d->lastVideoDuration);
}

unsigned reelsave::GetFileTime()
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->fileTime;
}

reelsave::Whole reelsave::wholeUntil() const
{
    return {d->wholePictureMs.load(), d->wholeSoundMs.load()};
}
