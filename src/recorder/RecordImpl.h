#pragma once

#include "src/recorder/Record.h"
#include "src/recorder/SoundTrack.h"
#include "platform/reelsave/reelsave.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <QImage>

#include <atomic>
#include <deque>
#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class EncivoEncoder;
class PushSender;
class rtmp_publisher;

class Record::Impl {
public:
    Impl();
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void setEventCallback(EventCallback callback);
    void setRecordFilePath(const std::string& path);
    void setRtmpUrl(const std::string& url);
    void startRecord(const QSize& size);
    void pauseRecord();
    void stopRecord();
    bool startRtmpPush(const QSize& size, int rate);
    void stopRtmpPush();
    void addVideoData(const QImage& frame, std::int64_t captureTime);
    void addAudioData(const void* pcm, int length, std::int64_t captureTime);

    // Flags read by the callers' threads before they hand data.
    std::atomic<bool> recording {false};
    std::atomic<bool> paused {false};
    std::atomic<bool> pushing {false};
    reelsave flv;

private:
    // The encoder's open arguments besides size and rate.
    static constexpr int kEncoderThreads = 8;
    // The rate the pipeline hands pictures at; an encoder opened at another
    // rate misses its bit rate by the same ratio.
    static constexpr int kFrameRate = 30;
    static constexpr int kKeyMin = 32;
    static constexpr int kKeyMax = 100;
    static constexpr int kRecordRate = 3200;
    // Sound of a push waits for its first picture at most this long; then
    // it goes out alone.
    static constexpr double kPushSoundWaitMs = 2000;
    // Pictures waiting for the recorder thread, at most: one second at the
    // pipeline's rate (about 110 MB at 1280 x 720), which rides out a busy
    // moment of the machine. When encoding falls behind further, the newest
    // picture is dropped (the one before it then lasts longer in the file);
    // sound is never dropped.
    static constexpr int kMaxQueuedPictures = 30;
    // A recording whose source stops handing pictures while its sound goes
    // on (a played clip that ended, say) goes on with its last picture, so
    // that its pictures last as long as its sound: once the sound has come
    // this long past the last picture, the last picture is recorded again,
    // at the sound's moment, every kKeepPictureMs.
    static constexpr int kPictureGapMs = 250;
    static constexpr int kKeepPictureMs = 100;
    // How long a stop waits for the pictures handed before it.
    static constexpr int kStopWaitMs = 5000;

    // Opens (or opens again) the encoder; the number of this opening.
    unsigned openEncoder(int rate);
    void closeEncoder();
    void pictureTask(const QImage& frame, double delta, double arrival, bool toFile);
    // Recorder thread: checks every kKeepPictureMs while a recording runs
    // whether its pictures stopped coming, and records the last one again.
    void keepPictures();
    // Finishes the file; with the sound flushed only on the recorder
    // thread, which owns the file's sound track.
    void finishRecording(bool onRecorderThread);
    // `time` is when the sound's last sample arrived, or, when `taken`, when
    // its first one was taken.
    void soundTask(const std::vector<char>& pcm, double time, bool taken, int recordingNumber);
    void pushSound(std::vector<SoundTrack::Frame>& frames);
    void sendPushSound(const SoundTrack::Frame& frame);
    static std::int64_t pushTime(std::int64_t& last, std::int64_t time);
    // Connects a push on the connect thread and hands the session to the
    // recorder thread.
    void connectTask(QSize size, int rate, unsigned stopsSeen);
    void pushStartTask(QSize size, int rate, unsigned stopsSeen, const boost::shared_ptr<rtmp_publisher>& session);
    void pushStopTask();
    void disconnect();
    // Joins the senders of ended pushes whose goodbye is over.
    void reapSenders();
    void raise(record_event event, int payload = 0);
    std::string rtmpUrl();

    std::atomic<int> width {0};
    std::atomic<int> height {0};
    // A key frame with its parameter sets is owed to the push that starts
    // (the next picture itself) and to the file that starts (its own first picture:
    // pictures handed before the start may still be waiting, and a key frame
    // spent on one of them leaves the file without a start).
    std::atomic<bool> needHeaders {false};
    std::atomic<bool> fileNeedsHeaders {false};
    EncivoEncoder* encoder = nullptr;
    int encoderWidth = 0; // size the encoder was last opened at
    int encoderHeight = 0;
    std::vector<std::uint8_t> yuvBuffer;
    std::atomic<std::int64_t> lastFrameTime {0};
    // When the last picture and the last sound were handed (steady clock);
    // the last picture a recording took and when it was last recorded
    // again (recorder thread).
    std::atomic<std::int64_t> lastHandedNs {0};
    std::atomic<std::int64_t> lastSoundNs {0};
    QImage lastPicture;
    std::int64_t lastKeptNs = 0;
    bool keeping = false; // recorder thread
    std::atomic<int> queuedPictures {0};
    std::atomic<bool> dropLogged {false};
    std::mutex encoderLock;
    // Openings of the encoder so far (under encoderLock), and the push's own
    // (recorder thread): a push that ends closes the encoder only when no
    // recording opened it again since.
    unsigned encoderOpens = 0;
    unsigned pushEncoderOpen = 0;
    // The file's and the push's sound: each its own encoder and clock, so
    // that either can end (and drain its encoder) while the other goes on.
    // Recorder thread only.
    SoundTrack fileSound;
    SoundTrack pushSoundTrack;
    // Each recording that starts takes the next number; sound handed during
    // it carries the number, so that the file's track belongs to one file.
    std::atomic<int> recordingNumber {0};
    int fileSoundNumber = -1;
    boost::asio::io_context io;
    boost::asio::steady_timer keeper {io};
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::thread thread;
    // A push connects on a thread of its own: a server that is slow to
    // answer, or never does, holds up neither the recording's pictures nor
    // its finish.
    boost::asio::io_context connectIo;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> connectWork;
    std::thread connectThread;
    // The send path of the push the recorder thread feeds, and those of
    // ended pushes still saying goodbye (recorder thread only).
    std::shared_ptr<PushSender> sender;
    std::vector<std::shared_ptr<PushSender>> retiredSenders;
    std::atomic<bool> connected {false};
    // Push times handed out, recorder thread only. The push's sound waits
    // for its first picture, so that no sound goes out stamped before the
    // moment the server's copy starts from.
    std::int64_t lastPictureTime = 0;
    std::int64_t lastSoundTime = 0;
    double pushFirstPicture = -1;
    std::deque<SoundTrack::Frame> pushHeld;
    std::mutex urlLock;
    std::string url;
    // For the stops of other threads: the session being connected (until
    // the recorder thread takes it), the send path of the one pushed on
    // (a stop ends it at once, whatever the recorder thread is doing), and
    // the number of push stops asked for so far. A start that a stop
    // overtook ends quietly: the user took it back.
    std::mutex connectingLock;
    boost::shared_ptr<rtmp_publisher> connecting;
    std::shared_ptr<PushSender> liveSender;
    unsigned pushStops = 0;
    std::atomic<bool> resetTime {false};
    bool threadStarted = false;
    std::mutex callbackLock;
    EventCallback eventCallback;
};
