#pragma once

#include "src/audio/CMixQueue.h"
#include "platform/threads/AutoResetEvent.h"
#include "src/base/HalvaneExport.h"
#include "src/audio/SoundFormat.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

class CSoundConvert2;

// Mixes PCM sound of any number of sources (told apart by an id) into one
// stream of fixed-size blocks in one output format. Mixing runs on a thread
// of its own ("mixer"), paced by the writes of source 0 and, while source 0
// is silent, by a periodic timer ("mixer-timer"). Sources that stop
// delivering whole blocks are dropped after 10 seconds.
//
// The owner sets the callback and the user value, then calls IO_Open,
// IO_Write and IO_Close from one thread.
class HALVANE_API CSoundMixer {
public:
    class IMixCallback {
    public:
        // One mixed block, on the mixing thread.
        virtual void onMixed(const char* data, int length, int user) = 0;

    protected:
        ~IMixCallback() = default;
    };

    CSoundMixer();
    virtual ~CSoundMixer();
    CSoundMixer(const CSoundMixer&) = delete;
    CSoundMixer& operator=(const CSoundMixer&) = delete;

    void setCallback(IMixCallback* callback) { callback_ = callback; }
    void setUserValue(int user) { user_ = user; }

    // 1 opened, 0 when already open or the thread could not start.
    int IO_Open(const SoundFormat& format, std::uint16_t blockBytes);
    // Queues bytes of source id in format, converting them to the output
    // format on the way when they differ.
    void IO_Write(int id, const char* data, int length, const SoundFormat* format);
    void IO_Close();

    bool isOpen() const { return open_; }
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
    std::atomic<std::uint32_t> lastSource0Write_ {0};
    std::atomic<bool> open_ {false};
};
