#include "src/audio/CSoundMixer.h"

#include "src/audio/CSoundConvert2.h"
#include "src/audio/DebugOutput.h"
#include "platform/threads/ThreadName.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace {
constexpr int kStagingBytes = 65536;
constexpr int kShortestBlockMs = 5;
// A source is waited for twice as long as the longest of its recent
// intervals between pieces (a source of two-second pieces four seconds),
// at least this many timer periods and kLeastWaitMs after its last write,
// and never longer than kLongestWaitMs. A busy machine holds a source's
// thread back for hundreds of milliseconds now and then, a source of large
// pieces by up to one of them, and what it then hands on would come after
// its moment was mixed: the mix goes only to the recorder, which takes it
// late as readily as early, so the wait costs nothing but a later end.
constexpr std::uint32_t kSilentPeriods = 2;
constexpr std::uint32_t kLeastWaitMs = 1000;
constexpr std::uint32_t kLongestWaitMs = 4000;
// A source that has stopped delivering is still waited for this long after
// the moment of a place: a stream that opens (the sound server back,
// another microphone) hands its first sound late, by a block and the
// mixing stage's piece, and that sound belongs at its moment.
constexpr double kFirstSoundGraceMs = 1000;
// The timer wakes the mixer every period; a pass this much later than the
// one before shows the mixer held back.
constexpr std::uint32_t kHeldBackMs = 250;

double steadyMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

struct CSoundMixer::WriteSlot {
    int id = 0;
    CSoundConvert2* converter = nullptr;
    char* staging = nullptr;
    int used = 0;
    int capacity = 0;
    SoundFormat sourceFormat;

    ~WriteSlot()
    {
        delete converter;
        delete[] staging;
    }
    void reserve(int bytes)
    {
        if (bytes <= capacity)
            return;
        auto* grown = new char[std::size_t(bytes)];
        if (staging && used > 0)
            std::memcpy(grown, staging, std::size_t(used));
        delete[] staging;
        staging = grown;
        capacity = bytes;
    }
};

CSoundMixer::CSoundMixer() = default;

CSoundMixer::~CSoundMixer()
{
    // An owner that forgot IO_Close would leave the mixing thread and the
    // timer running against freed members; they are ended here instead.
    if (open_)
        IO_Close();
    queue_.close();
    for (WriteSlot* slot : slots_)
        delete slot;
    slots_.clear();
}

std::uint32_t CSoundMixer::tickCount()
{
    using namespace std::chrono;
    return std::uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int CSoundMixer::bytesPerSecond(const SoundFormat& format)
{
    return format.channels * format.bits / 8 * format.rate;
}

int CSoundMixer::periodFor(const SoundFormat& format, int blockBytes)
{
    const std::int64_t samples = format.bits == 16 ? blockBytes / 2 : blockBytes;
    const std::int64_t perSecond = std::int64_t(format.channels) * format.rate;
    return perSecond > 0 ? int(samples * 1000 / perSecond) : 0;
}

int CSoundMixer::IO_Open(const SoundFormat& format, std::uint16_t blockBytes)
{
    debug_output::writef("CSoundMixer::IO_Open -> (%d %d %d)\n", format.rate, format.bits, format.channels);
    if (open_) {
        debug_output::write("-------------------------- mix open, but opened\n");
        return 0;
    }
    blockSize_ = blockBytes;
    const int frameBytes = std::max(format.channels * format.bits / 8, 1);
    queue_.reset(blockBytes, format.bits / 8, bytesPerSecond(format) / 1000 * kToleranceMs / frameBytes * frameBytes);
    output_ = format;
    period_ = periodFor(format, blockBytes);
    open_ = true;
    try {
        thread_ = std::thread([this] { mixThread(); });
    } catch (const std::system_error&) {
        open_ = false;
        return 0;
    }
    // Highest priority the process may take; without the right to it the
    // mixer runs at normal priority.
    sched_param param {};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    pthread_setschedparam(thread_.native_handle(), SCHED_FIFO, &param);
    {
        std::lock_guard lock(timerMutex_);
        timerStopping_ = false;
    }
    if (period_ > 0)
        timer_ = std::thread([this] { timerThread(); });
    debug_output::write("CSoundMixer::IO_Open, succeed\n");
    return 1;
}

CSoundMixer::WriteSlot* CSoundMixer::slotOf(int id)
{
    for (WriteSlot* slot : slots_)
        if (slot->id == id)
            return slot;
    auto* slot = new WriteSlot;
    slot->id = id;
    slots_.push_back(slot);
    return slot;
}

void CSoundMixer::IO_Write(int id, const char* data, int length, const SoundFormat* format, std::int64_t frame)
{
    if (!open_ || !format || length < 0 || (length > 0 && !data))
        return;
    WriteSlot* slot = slotOf(id);
    const std::int64_t at = frame == kNoPlace ? CMixQueue::kNoPlace : frame * (output_.channels * output_.bits / 8);
    std::int64_t skipped = 0;
    if (*format == output_) {
        slot->reserve(std::max(kStagingBytes, slot->used + length));
        std::memcpy(slot->staging + slot->used, data, std::size_t(length));
        skipped = queue_.put(id, slot->staging + slot->used, length, 0, at);
    } else {
        if (!slot->converter) {
            slot->converter = new CSoundConvert2;
            slot->converter->init(format, &output_);
            slot->reserve(kStagingBytes);
            slot->sourceFormat = *format;
        } else if (!(slot->sourceFormat == *format)) {
            slot->converter->reset();
            slot->converter->init(format, &output_);
            slot->sourceFormat = *format;
        }
        if (length != 0) {
            int taken = length;
            auto produced = unsigned(slot->capacity);
            if (slot->converter->convert(data, &taken, slot->staging, &produced))
                skipped = queue_.put(id, slot->staging, int(produced), 0, at);
        }
    }
    const std::uint32_t now = tickCount();
    // Silence after a source that stopped delivering is the source's own
    // (a muted microphone, a sound server away); after one that still
    // delivers, it is a hole in its sound.
    if (skipped > 0 && stillDelivering(id, now)) {
        std::lock_guard lock(deliveryMutex_);
        skipped_[id] += skipped;
    }
    noteDelivery(id, now, std::uint32_t(std::int64_t(length) * 1000 / std::max(bytesPerSecond(*format), 1)));
    event_.set();
}

void CSoundMixer::noteDelivery(int id, std::uint32_t now, std::uint32_t pieceMs)
{
    std::lock_guard lock(deliveryMutex_);
    auto [entry, fresh] = deliveries_.try_emplace(id);
    Delivery& d = entry->second;
    const std::uint32_t interval = now - d.lastWrite;
    if (!fresh && interval < d.lastPieceMs / 2) {
        // Written much sooner than the sound before it lasts: one large
        // piece handed on in parts. The wait for the next piece grows with it.
        d.burstMs += pieceMs;
        std::uint32_t& current = d.gaps[(d.next + std::size(d.gaps) - 1) % std::size(d.gaps)];
        current = std::max(current, d.burstMs);
    } else {
        // A piece of sound of some length announces the next one about that
        // much later, before any interval between writes has been seen.
        d.burstMs = pieceMs;
        d.gaps[d.next] = fresh ? pieceMs : std::max(interval, pieceMs);
        d.next = (d.next + 1) % int(std::size(d.gaps));
    }
    d.lastPieceMs = pieceMs;
    d.lastWrite = now;
}

std::map<int, std::int64_t> CSoundMixer::takeSkipped()
{
    std::lock_guard lock(deliveryMutex_);
    std::map<int, std::int64_t> taken;
    taken.swap(skipped_);
    return taken;
}

bool CSoundMixer::stillDelivering(int id, std::uint32_t now)
{
    std::lock_guard lock(deliveryMutex_);
    const auto entry = deliveries_.find(id);
    if (entry == deliveries_.end())
        return false;
    const Delivery& d = entry->second;
    const std::uint32_t period = std::uint32_t(std::max(period_.load(), 1));
    std::uint32_t longest = 0;
    for (std::uint32_t gap : d.gaps)
        longest = std::max(longest, gap);
    // Twice the longest recent interval: a busy machine wakes the source's
    // thread late now and then.
    const std::uint32_t allowance
        = std::min(std::max({kSilentPeriods * period, kLeastWaitMs, 2 * longest}), kLongestWaitMs);
    return now - d.lastWrite <= allowance;
}

void CSoundMixer::excuseHeldBack(std::uint32_t now, std::uint32_t excused)
{
    std::lock_guard lock(deliveryMutex_);
    for (auto& [id, d] : deliveries_) {
        const std::uint32_t age = now - d.lastWrite;
        d.lastWrite = now - (age > excused ? age - excused : 0);
    }
}

void CSoundMixer::mixThread()
{
    setThreadName("mixer");
    std::unique_ptr<char[]> out(new char[blockSize_]);
    const int perSecond = bytesPerSecond(output_);
    const int blockMs = std::max(kShortestBlockMs, perSecond > 0 ? blockSize_ * 1000 / perSecond : 0);
    const int frameBytes = output_.channels * output_.bits / 8;
    event_.waitFor(std::chrono::milliseconds(blockMs / 2));
    const auto awaited = [this, perSecond](int id, std::int64_t place) {
        if (stillDelivering(id, tickCount()))
            return true;
        const double origin = timelineOriginMs_;
        if (std::isnan(origin) || perSecond <= 0)
            return false;
        const double placeEndMs = origin + double(place + 1) * blockSize_ * 1000.0 / perSecond;
        return steadyMs() - placeEndMs < kFirstSoundGraceMs;
    };
    std::uint32_t lastPass = tickCount();
    while (open_) {
        const std::uint32_t now = tickCount();
        const auto period = std::uint32_t(std::max(period_.load(), 0));
        if (now - lastPass > std::max(kHeldBackMs, period))
            excuseHeldBack(now, now - lastPass - period);
        lastPass = now;
        const CMixQueue::PassResult pass = queue_.mixPass(out.get(), blockSize_, awaited);
        if (pass.bytes > 0)
            if (IMixCallback* callback = callback_)
                callback->onMixed(out.get(), pass.bytes, user_, pass.at / std::max(frameBytes, 1));
        if (!pass.backlog)
            event_.wait();
    }
}

void CSoundMixer::timerThread()
{
    setThreadName("mixer-timer");
    const auto period = std::chrono::milliseconds(period_.load());
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(timerMutex_);
    while (!timerStop_.wait_until(lock, next, [this] { return timerStopping_; })) {
        next += period;
        // Time alone can end a wait: a source that stayed away too long
        // no longer holds back the others.
        if (open_)
            event_.set();
    }
}

void CSoundMixer::stopTimer()
{
    {
        std::lock_guard lock(timerMutex_);
        timerStopping_ = true;
    }
    timerStop_.notify_all();
    if (timer_.joinable())
        timer_.join();
}

void CSoundMixer::IO_Close()
{
    debug_output::write("CSoundMixer::IO_Close ...\n");
    if (!open_) {
        debug_output::write("CSoundMixer::IO_Close not open\n");
        return;
    }
    open_ = false;
    event_.set();
    stopTimer();
    // The mixing thread leaves its loop at the signal; a pass in progress
    // ends with its callback. Joining (rather than killing it) keeps the
    // queue's lock consistent.
    if (thread_.joinable())
        thread_.join();
    callback_ = nullptr;
    user_ = 0;
    for (WriteSlot* slot : slots_)
        delete slot;
    slots_.clear();
    {
        std::lock_guard lock(deliveryMutex_);
        deliveries_.clear();
        skipped_.clear();
    }
    debug_output::write("CSoundMixer::IO_Close, succeed\n");
}
