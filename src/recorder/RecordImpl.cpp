#include "src/recorder/RecordImpl.h"

#include "src/recorder/CComBuf.h"
#include "src/recorder/EncivoLibrary.h"
#include "platform/tracewell/Logger.h"
#include "picture/RgbToI420.h"
#include "src/recorder/RtmpAddress.h"
#include "src/recorder/audio_frame.h"
#include "src/recorder/rtmp_publisher.h"
#include "src/recorder/video_frame.h"
#include "platform/threads/ThreadName.h"

#include <QPainter>

#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>


#include <algorithm>
#include <chrono>
#include <future>
#include <cstring>

namespace {

constexpr const char* kSource = "src\\record";
constexpr int kAudioRate = 32000;
constexpr int kAacFrameSamples = 1024;
constexpr double kAacFrameMs = 1000.0 * kAacFrameSamples / kAudioRate;
// The bars around a picture of another shape: Y 16, U 128, V 127.
constexpr unsigned kFillPixel = 2;

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t nowMs()
{
    return nowNs() / 1000000;
}

int multipleOf4(int side)
{
    return side / 4 * 4;
}

} // namespace

Record::Impl::Impl()
{
    aac.Open(kAudioRate, 2, 64000);
    EncivoLibrary::load();
    work
        = std::make_unique<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(io.get_executor());
    publisher = boost::make_shared<rtmp_publisher>();
    thread = std::thread([this] {
        setThreadName("recorder");
        io.run();
        disconnect();
    });
    threadStarted = true;
}

Record::Impl::~Impl()
{
    if (threadStarted) {
        threadStarted = false;
        work.reset();
        io.stop();
        if (thread.joinable())
            thread.join();
    }
    aac.Close();
    {
        std::lock_guard<std::mutex> lock(callbackLock);
        eventCallback.clear();
    }
    // The file writer finishes a running file when it goes; its receiver
    // may be gone by then.
    flv.set_event_callback({});
    publisher.reset();
    std::lock_guard<std::mutex> lock(encoderLock);
    if (encoder) {
        if (auto destroy = EncivoLibrary::deleteVideoEncoder())
            destroy(encoder);
        encoder = nullptr;
    }
}

void Record::Impl::setEventCallback(EventCallback callback)
{
    // The file writer reports its own events through the same receiver.
    EventCallback forward = callback;
    flv.set_event_callback([forward](reelsave::record_event event, boost::any payload) {
        if (forward)
            forward(record_event(int(event)), payload);
    });
    std::lock_guard<std::mutex> lock(callbackLock);
    eventCallback = std::move(callback);
}

void Record::Impl::setRecordFilePath(const std::string& path)
{
    flv.set_record_file_path(path);
}

void Record::Impl::setRtmpUrl(const std::string& address)
{
    std::lock_guard<std::mutex> lock(urlLock);
    url = address;
}

std::string Record::Impl::rtmpUrl()
{
    std::lock_guard<std::mutex> lock(urlLock);
    return url;
}

void Record::Impl::openEncoder(int rate)
{
    std::lock_guard<std::mutex> lock(encoderLock);
    if (!encoder) {
        if (auto create = EncivoLibrary::newVideoEncoder())
            encoder = create();
    }
    if (!encoder)
        return;
    encoderWidth = width;
    encoderHeight = height;
    encoder->open(encoderWidth, encoderHeight, kEncoderThreads, kFrameRate, kKeyMin, kKeyMax, rate);
}

void Record::Impl::closeEncoder()
{
    std::lock_guard<std::mutex> lock(encoderLock);
    if (encoder)
        encoder->close();
}

void Record::Impl::startRecord(const QSize& size)
{
    paused = false;
    if (recording)
        return;
    if (!pushing) {
        width = multipleOf4(size.width());
        height = multipleOf4(size.height());
        if (!EncivoLibrary::newVideoEncoder()) {
            OV_LOG(ov::logger::kFailure, kSource, 399, "create encoder function is null!");
            return;
        }
        openEncoder(kRecordRate);
        resetTime = true;
    }
    dropLogged = false;
    recording = true;
    needHeaders = true;
    flv.setFlvStatus(true, width, height);
}

void Record::Impl::pauseRecord()
{
    paused = true;
}

void Record::Impl::stopRecord()
{
    if (!recording)
        return;
    recording = false;
    // Pictures and sound handed before the stop are still on their way to
    // the file: the file is finished behind them on the recorder thread, and
    // the caller waits for it so that the file is whole when this returns.
    // Whichever side claims the finish first does it.
    if (std::this_thread::get_id() == thread.get_id()) {
        finishRecording();
        return;
    }
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    boost::asio::post(io, [this, claimed, done] {
        if (!claimed->exchange(true))
            finishRecording();
        done->set_value();
    });
    if (finished.wait_for(std::chrono::milliseconds(kStopWaitMs)) != std::future_status::ready
        && !claimed->exchange(true)) {
        OV_LOG(4, kSource, __LINE__, "recorder thread did not finish the file in time; finished without it");
        finishRecording();
    }
}

void Record::Impl::finishRecording()
{
    flv.setFlvStatus(false, 0, 0);
    if (!pushing)
        closeEncoder();
}

bool Record::Impl::startRtmpPush(const QSize& size, int rate)
{
    boost::asio::post(io, [this, size, rate] { pushStartTask(size, rate); });
    return true;
}

void Record::Impl::stopRtmpPush()
{
    boost::asio::post(io, [this] { pushStopTask(); });
}

void Record::Impl::addVideoData(const QImage& frame)
{
    const std::int64_t t1 = nowNs();
    if (resetTime.exchange(false))
        lastFrameTime = t1;
    // Kept to the nanosecond: intervals cut to whole milliseconds add up to
    // a picture clock that runs slow against the sound's.
    const double delta = double(t1 - lastFrameTime.exchange(t1)) / 1e6;
    const std::int64_t t2 = nowMs();
    const double arrival = double(t1) / 1e6;
    if (queuedPictures.fetch_add(1) >= kMaxQueuedPictures) {
        queuedPictures.fetch_sub(1);
        if (!dropLogged.exchange(true))
            OV_LOG(4, kSource, __LINE__, "recorder falls behind: pictures dropped while more than "
                    << kMaxQueuedPictures << " wait");
        return;
    }
    const bool toFile = recording;
    boost::asio::post(io, [this, frame, delta, t2, arrival, toFile] {
        queuedPictures.fetch_sub(1);
        pictureTask(frame, delta, double(t2), arrival, toFile);
    });
}

void Record::Impl::addAudioData(const void* pcm, int length)
{
    if (!pcm || length <= 0)
        return;
    auto copy
        = std::make_shared<std::vector<char>>(static_cast<const char*>(pcm), static_cast<const char*>(pcm) + length);
    // A block is handed once its last sample is taken: its sound began its
    // own length earlier, which is where it belongs beside the pictures.
    const std::int64_t t = nowMs() - std::int64_t(length) / 4 * 1000 / kAudioRate;
    const bool toFile = recording;
    boost::asio::post(io, [this, copy, t, toFile] { soundTask(*copy, double(t), toFile); });
}

void Record::Impl::pictureTask(const QImage& frame, double delta, double t2, double arrival, bool toFile)
{
    // A picture handed while the recording ran belongs to it, also when it
    // is encoded after the stop (the stop finishes the file behind it).
    if (!toFile && !pushing)
        return;
    const int w = width;
    const int h = height;
    if (w <= 0 || h <= 0 || frame.isNull())
        return;

    QImage canvas;
    if (frame.size() == QSize(w, h)) {
        canvas = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
            ? frame
            : frame.convertToFormat(QImage::Format_ARGB32);
    } else {
        canvas = QImage(w, h, QImage::Format_ARGB32);
        canvas.fill(kFillPixel);
        const QImage scaled = frame.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(w / 2 - scaled.width() / 2, h / 2 - scaled.height() / 2, scaled);
    }

    std::string encoded;
    bool key = false;
    std::list<int> nalTypes;
    std::list<nal_out> parameterSets;
    {
        std::lock_guard<std::mutex> lock(encoderLock);
        if (!encoder) {
            OV_LOG(ov::logger::kFailure, kSource, 192, "video codec is null;");
            return;
        }
        // A start on another thread may have re-opened the encoder at a new
        // size since this picture was fitted; it must not read past the
        // picture.
        if (encoderWidth != w || encoderHeight != h)
            return;
    }
    const std::size_t canvasBytes = std::size_t(canvas.sizeInBytes());
    if (canvasBytes != yuvBuffer.size())
        yuvBuffer.assign(canvasBytes, 0);
    convertRgb32ToI420(canvas.constBits(), yuvBuffer.data(), w, h, true);
    {
        std::lock_guard<std::mutex> lock(encoderLock);
        if (encoderWidth != w || encoderHeight != h)
            return;
        char* data = nullptr;
        int length = 0;
        if (!encoder->encode(yuvBuffer.data(), &data, &length, &key, &nalTypes) || !data || length <= 0) {
            OV_LOG(ov::logger::kFailure, kSource, 230, "encode data failed!");
            return;
        }
        // The encoder's output lives only until its next call.
        encoded.assign(data, std::size_t(length));
        if (needHeaders.exchange(false))
            encoder->headers(&parameterSets);
    }

    if (toFile) {
        auto record = boost::make_shared<flv_video_data>();
        record->width = w;
        record->height = h;
        record->data = encoded;
        record->size = int(encoded.size());
        record->time = delta;
        record->arrival = arrival;
        flv.add_video_data_thread(record, nalTypes, key, parameterSets);
    }
    if (pushing) {
        auto picture = boost::make_shared<video_frame>();
        picture->setFrameFlag(key ? 1 : 0);
        picture->setWidth(w);
        picture->setHeight(h);
        picture->setData(encoded.data(), int(encoded.size()));
        if (connected) {
            std::int64_t ts = pushTime(lastPictureTime, std::int64_t(t2));
            if (publisher->send_video(picture, &ts) != 0)
                raise(rtmp_send_failed);
        }
    }
}

void Record::Impl::soundTask(const std::vector<char>& pcm, double t, bool toFile)
{
    std::uint8_t out[kAacOutSize] = {};
    // The encoder's frames are shorter than a mixer block: every frame the
    // block completes is handed on, each a frame's duration later.
    int n = aac.Encode(pcm.data(), int(pcm.size()), out, kAacOutSize);
    for (int k = 0; n > 0; ++k) {
        deliverSound(out, n, t + k * kAacFrameMs, toFile);
        n = aac.Encode(nullptr, 0, out, kAacOutSize);
    }
}

void Record::Impl::deliverSound(const std::uint8_t* frame, int n, double t, bool toFile)
{
    if (toFile)
        flv.add_audio_data_thread(const_cast<std::uint8_t*>(frame), n, t);
    if (pushing) {
        auto buffer = boost::make_shared<CComBuf>(n);
        buffer->Write(frame, n, 0);
        std::int64_t ts = pushTime(lastSoundTime, std::int64_t(t));
        auto sound = boost::make_shared<audio_frame>(0, ts, buffer);
        if (connected && publisher->send_audio(sound, &ts, 1) != 0)
            raise(rtmp_send_failed);
    }
}

std::int64_t Record::Impl::pushTime(std::int64_t& last, std::int64_t arrival)
{
    // Arrival times jitter with the callers' threads; the frames of one
    // stream must still go out in increasing time, or servers record them
    // out of order.
    last = std::max(arrival, last + 1);
    return last;
}

void Record::Impl::pushStartTask(QSize size, int rate)
{
    disconnect();
    if (!connect()) {
        OV_LOG(ov::logger::kFailure, kSource, 610, "rtmp connect failed: " << maskRtmpUrl(rtmpUrl()));
        pushing = false;
        raise(rtmp_connect_failed);
        return;
    }
    width = multipleOf4(size.width());
    height = multipleOf4(size.height());
    if (!EncivoLibrary::newVideoEncoder()) {
        OV_LOG(ov::logger::kFailure, kSource, 626, "create encoder function is null!");
        raise(rtmp_connect_failed);
        return;
    }
    dropLogged = false;
    openEncoder(rate); // kb/s, as the Live page shows it; the encoder counts in kb/s too
    needHeaders = true;
    pushing = true;
    resetTime = true;
    raise(rtmp_connected);
}

void Record::Impl::pushStopTask()
{
    pushing = false;
    disconnect();
    if (!recording)
        closeEncoder();
}

bool Record::Impl::connect()
{
    const std::string address = rtmpUrl();
    std::lock_guard<std::mutex> lock(publisherLock);
    if (address.empty())
        return connected;
    if (!publisher)
        publisher = boost::make_shared<rtmp_publisher>();
    connected = publisher->connect(address);
    if (!connected) {
        // A connection object that failed its start is not used again.
        publisher->destroy();
        publisher.reset();
    }
    return connected;
}

void Record::Impl::disconnect()
{
    std::lock_guard<std::mutex> lock(publisherLock);
    if (!connected)
        return;
    connected = false;
    publisher->close();
    publisher->destroy();
    publisher.reset();
}

void Record::Impl::raise(record_event event)
{
    EventCallback callback;
    {
        std::lock_guard<std::mutex> lock(callbackLock);
        callback = eventCallback;
    }
    if (callback)
        callback(event, boost::any(int(0)));
}
