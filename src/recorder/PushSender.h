#pragma once

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class ThreadTimes;
class audio_frame;
class rtmp_publisher;
class video_frame;

// The send path of one live push: the recorder hands it encoded frames,
// which never waits, and a thread of its own sends them to the server. The
// queue between them is bounded: when the network falls behind, whole
// pictures are dropped up to the next key frame that fits (a picture after a
// gap could not be decoded), and sound once it lags much further. A send
// that sees nothing acknowledged by the server for kStallMs fails the push;
// so does a send that fails. finish() ends the push: a server that keeps up
// gets what already waits and the goodbye, within kGoodbyeMs of waiting for
// the server; one that is behind has its connection cut there and then.
// Behind is judged by the time the sender waits for the server (asleep in a
// send), never by the time a frame waits for the sender's own thread, nor by
// the time that thread runs or is held back inside a send: a busy machine
// that runs that thread late or slowly holds nothing up at a server that
// keeps up. A push
// that goes on while its viewers miss a large share of its pictures (a path
// or a server slower than the rate: a trickle of acknowledgements keeps the
// stall bound from acting) is told once, and again only after it got
// through meanwhile.
class PushSender {
public:
    enum class Failure {
        Broken, // a send failed: the connection broke
        Stalled, // the server took nothing for kStallMs
    };
    // Called once, on the sender's thread, unless finish() came first.
    using FailureCallback = std::function<void(Failure)>;
    // Called on the caller's thread of sendVideo, without the sender's lock,
    // with the share of the pictures of the last kStarvedWindowMs dropped,
    // in percent.
    using StarvedCallback = std::function<void(int percentDropped)>;

    static constexpr int kStallMs = 5000;
    static constexpr int kGoodbyeMs = 500;
    // A picture is queued only while the oldest waiting picture is at most
    // this much older than it; sound (against the oldest waiting sound)
    // waits longer, then goes too. A new connection over a far path carries
    // its whole rate only after a few round trips (TCP's slow start): over a
    // 300-ms round trip at the highest rates the pictures wait up to about
    // 1.2 s meanwhile, and are all sent once it is up to speed.
    static constexpr std::int64_t kMaxPictureLagMs = 2000;
    static constexpr std::int64_t kMaxSoundLagMs = 4000;
    static constexpr std::size_t kMaxQueuedBytes = 8 << 20;
    // A send waiting this long for the server, or a frame that has waited
    // this long of the sender's time in sends, says the server is behind.
    static constexpr int kBehindMs = 250;
    // A finished push has its connection cut once the sender has had this
    // long of its own after the finish, running or waiting for the server;
    // the time a busy machine held it back does not count, so a server that
    // keeps up gets the last sound however slowly the machine runs the
    // sender.
    static constexpr int kLongestGoodbyeMs = 4 * kGoodbyeMs;
    // Viewers miss a large share when at least kStarvedShare of the
    // pictures of the last kStarvedWindowMs (of push time) were dropped; the
    // push gets through again once at most kThroughShare of them were. A
    // drop lasts up to the next key frame, so a lone stall just short of
    // kStallMs costs about 6 s of pictures: under the share over the window.
    static constexpr int kStarvedWindowMs = 20000;
    static constexpr double kStarvedShare = 0.4;
    static constexpr double kThroughShare = 0.1;

    PushSender(boost::shared_ptr<rtmp_publisher> publisher, FailureCallback failed, StarvedCallback starved = {});
    // finish(), then waits for the threads (kGoodbyeMs at most, and the cut).
    ~PushSender();
    PushSender(const PushSender&) = delete;
    PushSender& operator=(const PushSender&) = delete;

    // The frame goes out at that push time (ms), or is dropped.
    void sendVideo(const boost::shared_ptr<video_frame>& frame, std::int64_t timestamp);
    void sendAudio(const boost::shared_ptr<audio_frame>& frame, std::int64_t timestamp);
    // Ends the push from any thread; returns at once.
    void finish();
    // Whether the server is behind: pictures are being dropped for it, a
    // send has waited kBehindMs for it, or a frame has waited that long
    // while the sender was waiting for the server.
    bool behind() const;
    // Whether the connection is closed and the threads are done with it.
    bool ended() const;
    int picturesDropped() const;
    // The stall bound in force: kStallMs, or shorter through
    // VANTIRO_PUSH_STALL_MS (tests only shorten it).
    static int stallMs();

private:
    struct Item {
        boost::shared_ptr<video_frame> video;
        boost::shared_ptr<audio_frame> audio;
        std::int64_t timestamp = 0;
        std::size_t bytes = 0;
        // The sender's time in sends when the frame was queued.
        std::chrono::steady_clock::duration queuedAtServerTime {};
    };
    using Clock = std::chrono::steady_clock;

    // All the time the sender has waited for the server in sends (and the
    // goodbye), the one under way included.
    Clock::duration serverTimeLocked(Clock::time_point now) const;
    // How long the send under way has waited for the server so far: its
    // time less what the sender's thread ran or was held back meanwhile, as
    // last seen while that thread slept (what it was held back for is
    // counted only once it runs again).
    Clock::duration sendWaitLocked(Clock::time_point now) const;
    std::chrono::nanoseconds senderAwakeLocked() const;
    std::chrono::nanoseconds senderRunningLocked() const;
    void beginSendLocked();
    // On the sender's thread, as a send returns: what it waited for the
    // server, whole.
    void sendEndedLocked();
    // The push is over from `now`: the goodbye's bounds count from here.
    void finishedLocked(Clock::time_point now);

    // The share of the last window's pictures dropped, in percent, when this
    // picture makes the push one whose viewers miss a large share; else 0.
    int queue(Item item, bool picture, bool key);
    // Notes whether the picture of that push time was dropped; as queue().
    int notePictureLocked(bool dropped, std::int64_t at);
    std::int64_t lagLocked(const Item& item) const;
    bool behindLocked() const;
    void sendLoop();
    void watchLoop();

    boost::shared_ptr<rtmp_publisher> publisher_;
    FailureCallback failed_;
    StarvedCallback starved_;
    const int stallMs_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Item> waiting_;
    std::size_t waitingBytes_ = 0;
    bool skippingToKey_ = false;
    int picturesDropped_ = 0;
    // The pictures handed over the last kStarvedWindowMs of push time, and
    // whether each was dropped; the first picture's time; whether the push
    // was told its viewers miss a large share (and has not got through
    // since).
    struct Handed {
        std::int64_t at;
        bool dropped;
    };
    std::deque<Handed> handed_;
    int handedDropped_ = 0;
    std::optional<std::int64_t> firstPictureMs_;
    bool starvedTold_ = false;
    bool soundDropLogged_ = false;
    bool sending_ = false;
    // The sender's thread's times (made on it as it starts), and how long it
    // had been awake when the send under way began.
    std::unique_ptr<ThreadTimes> senderTimes_;
    std::chrono::nanoseconds awakeAtSend_ {};
    mutable Clock::duration sendAsleep_ {};
    Clock::time_point sendStarted_ {};
    Clock::duration sendTime_ {}; // the sends that have ended
    bool finishing_ = false;
    Clock::duration serverTimeAtFinish_ {};
    std::chrono::nanoseconds runningAtFinish_ {};
    bool cut_ = false;
    bool stalled_ = false;
    bool ended_ = false;
    std::thread sender_;
    std::thread watchdog_;
};
