#pragma once

#include "src/audio/CMixQueue.h"
#include "platform/threads/AutoResetEvent.h"
#include "src/base/HalvaneExport.h"
#include "src/audio/SoundFormat.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <thread>

class CSoundConvert2;

// Mixes PCM sound of any number of sources (told apart by an id) into one
// stream of fixed-size blocks in one output format. Mixing runs on a thread
// of its own ("mixer"), woken by every write and by a periodic timer
// ("mixer-timer"). A block is mixed once every source that still delivers
// has its part of it: a source that hands its sound in large pieces, far
// apart, is waited for twice as long as its pieces usually take (a
// second at the least, four at the most), and only a source that stays away
// longer counts as silent. Sources that stop
// delivering whole blocks are dropped after 10 seconds. Sound written with
// its place on the mix's timeline (the frame of the mix it starts at) is
// mixed with the others' sound of that moment, and each mixed block is
// handed on with its place.
//
// The owner sets the callback and the user value, then calls IO_Open,
// IO_Write and IO_Close from one thread.
class HALVANE_API CSoundMixer {
public:
    class IMixCallback {
    public:
        // One mixed block, on the mixing thread, and the frame of the mix's
        // timeline it starts at.
        virtual void onMixed(const char* data, int length, int user, std::int64_t frame) = 0;

    protected:
        ~IMixCallback() = default;
    };

    CSoundMixer();
    virtual ~CSoundMixer();
    CSoundMixer(const CSoundMixer&) = delete;
    CSoundMixer& operator=(const CSoundMixer&) = delete;

    void setCallback(IMixCallback* callback) { callback_ = callback; }
    // Where frame 0 of the mix's timeline lies on the steady clock, in
    // milliseconds: with it, a source that stopped delivering is still
    // waited for a while after a place's moment, so that the late first
    // sound of a stream that opens is mixed at its moment.
    void setTimelineOrigin(double steadyMs) { timelineOriginMs_ = steadyMs; }
    void setUserValue(int user) { user_ = user; }

    // 1 opened, 0 when already open or the thread could not start.
    int IO_Open(const SoundFormat& format, std::uint16_t blockBytes);
    static constexpr std::int64_t kNoPlace = CMixQueue::kNoPlace;
    // Sound told to go within this much of where its source's sound ends
    // continues it.
    static constexpr int kToleranceMs = 8;

    // Queues bytes of source id in format, converting them to the output
    // format on the way when they differ. `frame` is where the first of them
    // goes on the mix's timeline, in frames of the mix; kNoPlace: after the
    // source's earlier sound.
    void IO_Write(int id, const char* data, int length, const SoundFormat* format, std::int64_t frame = kNoPlace);
    void IO_Close();

    bool isOpen() const { return open_; }
    // Bytes of the mix, by source, where a source that still delivers went
    // on later than its sound before ended (its sound jumped ahead on the
    // timeline), so that silence stands in between; forgets them. The owner
    // tells the log as such a hole is made.
    std::map<int, std::int64_t> takeSkipped();
    int period() const { return period_; }
    // The queue, for the owner's inspection and for aging sources in tests.
    CMixQueue& queue() { return queue_; }

    // Milliseconds of one timer period for a block of this many bytes.
    static int periodFor(const SoundFormat& format, int blockBytes);

private:
    struct WriteSlot;
    WriteSlot* slotOf(int id);
    void mixThread();
    void timerThread();
    void stopTimer();
    static std::uint32_t tickCount();
    // Notes a write of source id; a source counts as still delivering while
    // the time since its last write is within what its writes usually take.
    void noteDelivery(int id, std::uint32_t now, std::uint32_t pieceMs);
    static int bytesPerSecond(const SoundFormat& format);
    bool stillDelivering(int id, std::uint32_t now);
    // Time in which the mixer itself could not run (`excused` ms of it, up
    // to `now`) counts against no source: a machine that held the whole
    // program back held the sources' threads too, and when it lets them go
    // the mixer may well run before they hand on what they have.
    void excuseHeldBack(std::uint32_t now, std::uint32_t excused);

    struct Delivery {
        std::uint32_t lastWrite = 0;
        std::uint32_t lastPieceMs = 0; // sound in the last write
        std::uint32_t burstMs = 0; // sound in the writes of the current piece
        std::uint32_t gaps[8] = {}; // the latest intervals between pieces
        int next = 0;
    };
    std::mutex deliveryMutex_;
    std::map<int, Delivery> deliveries_;
    std::map<int, std::int64_t> skipped_; // under deliveryMutex_

    std::list<WriteSlot*> slots_;
    std::uint16_t blockSize_ = 0;
    CMixQueue queue_;
    std::thread timer_;
    std::mutex timerMutex_;
    std::condition_variable timerStop_;
    bool timerStopping_ = false;
    std::atomic<int> user_ {0};
    std::atomic<IMixCallback*> callback_ {nullptr};
    std::thread thread_;
    AutoResetEvent event_;
    SoundFormat output_;
    std::atomic<int> period_ {0};
    std::atomic<double> timelineOriginMs_ {std::numeric_limits<double>::quiet_NaN()};
    std::atomic<bool> open_ {false};
};
