#pragma once

#include "src/recorder/FileLagWatch.h"
#include "src/recorder/Record.h"
#include "src/recorder/SoundTrack.h"
#include "platform/reelsave/reelsave.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <QImage>

#include <atomic>
#include <deque>
#include <functional>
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
    void pictureSourceEnded() { sourceShows = false; }

    // Flags read by the callers' threads before they hand data.
    std::atomic<bool> recording {false};
    // A stopped recording whose file still takes the sound taken before
    // the stop (on its way through the mixer) until it is finished.
    std::atomic<bool> finishing {false};
    std::atomic<bool> finishTaken {false};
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
    // A recording whose source stops handing pictures (a played clip that
    // ended, a source that stalls) goes on with what camera programs are
    // shown meanwhile, at the recording's own rate: once no picture came for
    // kPictureGapMs, the last picture, while it is fresh for them
    // (kFreshMs), then the standby picture. A source known to be gone (the
    // camera unplugged, turned off) is followed by the standby picture at
    // once, in the recording and in a push.
    static constexpr int kPictureGapMs = 250;
    static constexpr int kFreshMs = 2000;
    // A source that shows but stalls may only be held back (a busy machine
    // runs its thread late) and hand the pictures of the gap late, each
    // stamped with its own moment: stand-ins go only this far behind now,
    // so that pictures up to this late are recorded themselves, not the
    // one before them again in their place. (At the stop the gap is filled
    // up to the stop.)
    static constexpr int kLatePictureMs = 1000;
    // A kill loses what was handed to the file and is not yet on the disk
    // in a whole state: nothing taken more than kFileKeepsAllButMs before it
    // may be lost without a word. The log tells kFileLagMarginMs before a
    // kill would lose more (pictures that reach the encoder late, sound the
    // mixer hands on late, a disk that takes long), and when it has stayed
    // within for kInStepForMs again (a machine at its limit crosses the
    // bound back and forth: a few lines a minute at the most).
    static constexpr int kFileKeepsAllButMs = 1000;
    static constexpr int kFileLagMarginMs = 250;
    static constexpr int kInStepForMs = 5000;
    // A stopped recording's file waits for the sound taken up to the end of
    // its pictures, which the mixer hands on late (sources that deliver in
    // pieces, a busy machine): at most kSoundDrainMs after the stop, and no
    // longer after the last sound came than kQuietSoundMs, or half as long
    // again as the longest wait between sounds of the last kSoundGapMemoryMs
    // (a source that hands its sound in blocks of seconds). Sound taken up
    // to kStopSlackMs after the stop is still the recording's: the last
    // picture lasts a little past it.
    static constexpr int kSoundDrainMs = 4000;
    static constexpr int kQuietSoundMs = 1500;
    static constexpr int kSoundGapMemoryMs = 10000;
    static constexpr int kStopSlackMs = 100;
    static constexpr int kDrainCheckMs = 40;
    // Where no sound comes at all (no sound server), the file's track is
    // silent: silence is written up to this long before now while the
    // recording runs, and to the pictures' end at the finish.
    static constexpr int kSilentAfterMs = 5000;
    // How long a stop waits for the pictures handed before it.
    static constexpr int kStopWaitMs = 5000;

    // Opens (or opens again) the encoder; the number of this opening.
    unsigned openEncoder(int rate);
    void closeEncoder();
    void pictureTask(const QImage& frame, double delta, double arrival, bool toFile);
    // Recorder thread: checks at the recording's rate while a recording or
    // a push runs whether its pictures stopped coming, and records what
    // camera programs are shown in their place; writes silence where no
    // sound comes.
    void keepPictures();
    // Recorder thread: stand-ins for the moments up to `upToNs` (steady
    // clock) where no picture came; `stopping`: the file's last moments
    // at its stop, where no late picture is waited for any more.
    void fillPictureGap(std::int64_t upToNs, bool stopping);
    // Tells the log when a kill would lose more of the file than it may, or
    // that it is back in step (the threads that hand pictures and sound, and
    // the recorder thread).
    void checkFileLag(std::int64_t nowNs);
    // Recorder thread: keeps pictures from now on, unless it does already.
    void startKeeping();
    // The standby picture at the recording's size, as camera programs get it.
    const QImage& standbyPicture(int w, int h);
    // Recorder thread, from the stop on: the file waits for its sound.
    void beginDrain();
    void checkDrain();
    // Any thread: has the recorder thread finish a stopped recording's file
    // now, and waits for it.
    void finishNow();
    // Whether this caller finishes the stopped recording's file (one does).
    bool claimFinish();
    // Recorder thread: finishes the file.
    void finishRecording();
    // Recorder thread: the file's sound track from where its sound ends up to
    // `untilMs` (frame times), silent.
    void fileSilenceUntil(double untilMs);
    // Recorder thread: hands the file's sound frames to the file as far as
    // its pictures reach, holding the rest until they do; once the
    // recording stopped (endMs given), only those that begin before its
    // pictures end. `last`: the file's end, where a file without pictures
    // takes all its sound.
    void writeFileSound(std::vector<SoundTrack::Frame>& frames, double endMs, bool last = false);
    // `time` is when the sound's last sample arrived, or, when `taken`, when
    // its first one was taken.
    void soundTask(const std::vector<char>& pcm, double time, bool taken, int recordingNumber);
    // Recorder thread: how long after the last sound came a stop's wait for
    // sound gives up, in nanoseconds.
    std::int64_t quietNs() const;
    // Cuts off the sound taken before `start` (sound with the time it was
    // taken); false when nothing is left.
    static bool cutBefore(const char*& pcm, int& length, double& time, double start);
    // A track that starts at `start` with its first sound at `time`.
    static void startWithSilence(SoundTrack& track, double start, double time, std::vector<SoundTrack::Frame>& frames);
    // Recorder thread: the push's sound into its track.
    void pushSoundTask(const char* pcm, int length, double time, bool taken);
    void pushEarlySound();
    // Recorder thread: the recording's sound into the file's track.
    void fileSoundTask(const char* pcm, int length, double time, bool taken, int recordingNumber);
    // Recorder thread, once the file has its first picture: the sound that
    // came before it goes into the track.
    void fileEarlySound();
    void pushSound(std::vector<SoundTrack::Frame>& frames, bool last = false);
    // How far the sound may go while pictures still come: to the last
    // picture's moment and one picture's length past it. The last picture
    // lasts as long as the gap before it only once the output ends; before
    // that, a gap left by dropped pictures (a busy machine) would let sound
    // that came ahead run past the pictures that follow the gap, and past
    // the end of the file or the server's copy at the stop.
    static double soundReachMs(double lastPictureMs, double pictureEndMs);
    static void holdSoundForPictures(std::deque<SoundTrack::Frame>& ahead, std::vector<SoundTrack::Frame>& frames,
        double limitMs, bool ending, bool goesWithoutPictures,
        const std::function<void(const SoundTrack::Frame&)>& send);
    void sendPushSound(const SoundTrack::Frame& frame);
    static std::int64_t pushTime(std::int64_t& last, std::int64_t time);
    // Connects a push on the connect thread and hands the session to the
    // recorder thread.
    void connectTask(QSize size, int rate, unsigned stopsSeen);
    void pushStartTask(QSize size, int rate, unsigned stopsSeen, const boost::shared_ptr<rtmp_publisher>& session);
    // Recorder thread: a push that stops sends the sound taken up to its
    // last picture's end (the mixer hands it on late), then ends.
    void pushStopAsked();
    void checkPushDrain();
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
    // The newest handed picture's own moment (when it was taken).
    std::atomic<std::int64_t> lastTakenNs {0};
    // Whether a source shows: no one said it ended, or it handed a picture
    // since.
    std::atomic<bool> sourceShows {true};
    std::atomic<std::int64_t> lastSoundNs {0};
    // The longer waits between sounds of the last kSoundGapMemoryMs, and
    // when each ended (recorder thread).
    struct SoundGap {
        std::int64_t endNs;
        std::int64_t lengthNs;
    };
    std::deque<SoundGap> soundGaps;
    QImage lastPicture;
    std::int64_t lastKeptNs = 0;
    std::int64_t lastLookNs = 0; // the keeper's last look at a gap (recorder thread)
    // Where the file's newest picture lies (frame times), -1 before the
    // first: recorder thread.
    double lastFilePictureMs = -1;
    // What a kill would lose of the file: when the newest picture and the
    // end of the newest sound handed to it were taken (-1: none yet), how
    // much later than that the file places them (its sound track's lag),
    // and from when on anything counts (the file's start, the end of a
    // pause); steady clock, ms. And what the log was told of it.
    std::atomic<double> fileHandedPictureMs {-1};
    std::atomic<double> fileHandedSoundMs {-1};
    std::atomic<double> fileShiftMs {0};
    std::atomic<double> fileCountsFromMs {0};
    FileLagWatch fileLag {kFileKeepsAllButMs, kFileLagMarginMs, kInStepForMs};
    bool keeping = false; // recorder thread
    QImage standby; // recorder thread
    // The stop of the recording whose file is finishing (steady clock), and
    // the recorder thread's part of it.
    std::atomic<std::int64_t> stopNs {0};
    std::atomic<std::int64_t> recordStartNs {0};
    bool draining = false;
    // Whether the file's track is fed sound with the time it was taken.
    bool fileSoundTaken = true;
    std::atomic<int> queuedPictures {0};
    std::atomic<bool> dropLogged {false};
    // Pictures dropped since the recording started (the log tells how many
    // at its finish).
    std::atomic<int> droppedPictures {0};
    // And since the push started (told at its end).
    std::atomic<int> droppedPushPictures {0};
    // Pictures that came after stand-ins filled their moments (counted on
    // the recorder thread; the log tells how many at the finish).
    std::atomic<int> latePictures {0};
    // A finish that could not wait for the recorder thread any longer: the
    // file's pictures and sound still queued are left out, so that the
    // thread comes to the finish at once.
    std::atomic<bool> fileHurried {false};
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
    // The recording's sound that came before its first picture was in the
    // file (recorder thread), at most a few seconds of it.
    struct EarlySound {
        std::vector<char> pcm;
        double time;
        bool taken;
    };
    static constexpr std::size_t kMostEarlySoundBlocks = 160;
    std::deque<EarlySound> earlyFileSound;
    // The file's and the push's sound frames that wait for their pictures
    // to reach them.
    static constexpr std::size_t kMostSoundAhead = 400;
    std::deque<SoundTrack::Frame> fileSoundAhead;
    std::deque<SoundTrack::Frame> pushSoundAhead;
    int earlyFileNumber = -1;
    boost::asio::io_context io;
    boost::asio::steady_timer keeper {io};
    boost::asio::steady_timer drainTimer {io};
    boost::asio::steady_timer pushDrainTimer {io};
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
    double pushStartedMs = 0; // steady clock
    std::deque<EarlySound> pushEarly;
    // A push that stops (recorder thread, but the stop's moment): where
    // its pictures end, and that its sound is being awaited.
    std::atomic<std::int64_t> pushStopNs {0};
    double pushLastPictureMs = -1;
    double pushPictureEndMs = -1;
    double pushSoundEndMs = -1;
    bool pushDraining = false;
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
