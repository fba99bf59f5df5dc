/*
 * Lays the sound of several sources on one timeline, counted in bytes and cut into numbered places
 * of one block each, and mixes one place per pass. put fills a source's partial block and queues
 * it when full; mixPass takes the blocks of the lowest waiting place, sums them and moves
 * nextPlace_ past it, so sound arriving later for that place is dropped. Sources, places and loss
 * counts are shared under lock_, while the summing runs outside it on blocks the pass has taken
 * over. reset has to give a positive block size before put accepts sound.
 */
#include "src/audio/CMixQueue.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <thread>

namespace {
// A source without a complete block for longer than this is dropped.
constexpr std::int64_t kIdleSourceSeconds = 10;
// More whole blocks than this left in source 0 make the mixer run again
// at once instead of waiting for its next wake-up.
constexpr std::size_t kSource0Backlog = 3;

// Two-byte samples are signed, low byte first: FF FF gives -1. Other widths come back unsigned, so
// a single byte 80 gives 128, and mixBlocks centres them on zero.
std::int64_t readSample(const char* p, int width)
{
    if (width == 2)
        return std::int16_t(std::uint16_t(std::uint8_t(p[0])) | std::uint16_t(std::uint8_t(p[1]) << 8));
    std::uint64_t raw = 0;
    for (int i = 0; i < width; ++i)
        raw |= std::uint64_t(std::uint8_t(p[i])) << (8 * i);
    return std::int64_t(raw);
}
} // namespace

CMixQueue::CMixQueue() = default;

CMixQueue::~CMixQueue()
{
    close();
}

void CMixQueue::setClock(Clock clock)
{
    CAutoLock lock(&lock_);
    clock_ = std::move(clock);
}

// Takes no lock itself: put and mixPass already hold lock_ when they get here, which keeps
// setClock from swapping the clock during the call.
std::int32_t CMixQueue::nowSeconds() const
{
    const std::int64_t now = clock_ ? clock_() : std::int64_t(std::time(nullptr));
    return std::int32_t(std::uint32_t(std::uint64_t(now)));
}

// Starts the timeline again at place 0 and forgets all queued sound. The loss counts stay until
// they are taken, and a closed queue stays closed.
void CMixQueue::reset(int blockSize, int bytesPerSample, int toleranceBytes)
{
    CAutoLock lock(&lock_);
    sources_.clear();
    blockSize_ = blockSize;
    bytesPerSample_ = bytesPerSample;
    tolerance_ = std::max(toleranceBytes, 0);
    nextPlace_ = 0;
}

// Call with lock_ held; the pointer is good until the source is erased.
CMixQueue::MixSource* CMixQueue::findSource(int id)
{
    for (auto& source : sources_)
        if (source->id == id)
            return source.get();
    return nullptr;
}

// Queues an unfinished block with its rest zeroed: at 3000 of 8192 bytes, 5192 are filled in. The
// block leaves source.partial first, so the next put starts a new one in either case. If the mix
// has passed its place, its bytes are counted as dropped instead.
void CMixQueue::completePartial(MixSource& source, int user)
{
    std::unique_ptr<MixBlock> block = std::move(source.partial);
    if (!block)
        return;
    if (block->place < nextPlace_) {
        dropped_[source.id] += block->filled;
        return;
    }
    std::memset(block->data.get() + block->filled, 0, std::size_t(source.blockSize - block->filled));
    block->filled = source.blockSize;
    block->user = user;
    source.blocks.push_back(std::move(block));
    source.lastBlockTime = nowSeconds();
}

// `at` is a byte position on the timeline, or kNoPlace for sound that follows on from the source's
// last. Returns how many bytes of the timeline the source left without sound before this block,
// and 0 for its first.
std::int64_t CMixQueue::put(int id, const char* data, int length, int user, std::int64_t at)
{
    CAutoLock lock(&lock_);
    if (closing_ || blockSize_ <= 0 || length <= 0)
        return 0;
    MixSource* source = findSource(id);
    if (!source) {
        auto fresh = std::make_unique<MixSource>();
        fresh->id = id;
        fresh->lastBlockTime = nowSeconds();
        fresh->blockSize = blockSize_;
        source = fresh.get();
        sources_.push_back(std::move(fresh));
    }
    const std::int64_t mixed = nextPlace_ * blockSize_; // the timeline before it is mixed
    std::int64_t start = at;
    // Small timing differences are snapped to the source's end, so they cause neither gaps nor
    // cuts. With the end at 10000 and a tolerance of 640, sound at 10400 starts at 10000, but
    // sound at 11000 stays there and leaves 1000 bytes of silence.
    if (at == kNoPlace)
        start = source->placed ? std::max(source->end, mixed) : mixed;
    else if (source->placed && std::abs(at - source->end) <= tolerance_)
        start = source->end;
    // What overlaps the source's own earlier sound, or lies where the mix
    // has gone past, is dropped.
    std::int64_t from = source->placed ? std::max(start, source->end) : start;
    from = std::max(from, mixed);
    if (from > start) {
        // Over its own sound (the same moment handed twice: a microphone
        // that took over from another), or after its moment was mixed.
        const std::int64_t overlap
            = source->placed ? std::clamp<std::int64_t>(source->end - start, 0, length) : 0;
        if (overlap > 0)
            overlapped_[id] += overlap;
        // Each lost byte is counted once, as overlap first. With no tolerance, 800 bytes at 1000,
        // an end of 1300 and a mix done up to 1500, 300 count as overlapped, 200 as dropped, and
        // the last 300 are kept.
        if (std::min<std::int64_t>(from - start, length) > overlap)
            dropped_[id] += std::min<std::int64_t>(from - start, length) - overlap;
    }
    if (from >= start + length)
        return 0;
    // Measured before source->end moves on. Time the mix has already passed is left out: end 4000,
    // mixed 8192 and from 9000 give 808.
    const std::int64_t skipped = source->placed ? std::max<std::int64_t>(0, from - std::max(source->end, mixed)) : 0;
    data += from - start;
    length -= int(from - start);
    start = from;

    // A partial block whose place lies behind the new sound is complete:
    // silent after its source's last sound.
    if (source->partial && start >= (source->partial->place + 1) * blockSize_)
        completePartial(*source, user);
    while (length > 0) {
        if (!source->partial) {
            auto block = std::make_unique<MixBlock>();
            block->data.reset(new (std::nothrow) char[std::size_t(source->blockSize)]);
            if (!block->data)
                return skipped; // the rest of the write is lost
            block->user = user;
            block->place = start / blockSize_;
            block->filled = 0;
            source->partial = std::move(block);
        }
        MixBlock& block = *source->partial;
        // Silence where the source left time without sound.
        const int offset = int(start - block.place * blockSize_);
        // With 8192-byte blocks, a start of 20000 falls in place 2 at offset 3616. A new block
        // gets that many zero bytes first, then up to 4576 bytes of sound.
        if (offset > block.filled) {
            std::memset(block.data.get() + block.filled, 0, std::size_t(offset - block.filled));
            block.filled = offset;
        }
        const int take = std::min(length, source->blockSize - block.filled);
        std::memcpy(block.data.get() + block.filled, data, std::size_t(take));
        block.filled += take;
        data += take;
        length -= take;
        start += take;
        if (block.filled == source->blockSize) {
            source->blocks.push_back(std::move(source->partial));
            // Only a completed block renews this time; partial sound does not keep a source from
            // the idle check.
            source->lastBlockTime = nowSeconds();
        }
    }
    source->placed = true;
    source->end = start;
    return skipped;
}

// Finds the lowest waiting place the mix has not passed and tells whether it may be mixed now. A
// source's blocks lie in rising order of place, so its first one not yet passed is enough. Call
// with lock_ held.
CMixQueue::Next CMixQueue::nextPass(const Awaited& awaited) const
{
    Next next;
    for (const auto& entry : sources_) {
        for (const auto& block : entry->blocks) {
            if (block->place < nextPlace_)
                continue; // dropped by the pass
            if (!next.any || block->place < next.place)
                next.place = block->place;
            next.any = true;
            break;
        }
    }
    if (!next.any)
        return next;
    next.mayMix = true;
    if (!awaited)
        return next;
    bool missing = false;
    bool full = false;
    const std::int64_t placeEnd = (next.place + 1) * blockSize_;
    for (const auto& entry : sources_) {
        full = full || entry->blocks.size() >= kMostWaiting;
        // A source holds the pass back while its sound ends inside or before the place and more is
        // awaited. For place 5 of 8192 bytes the end must reach 49152. A source with kMostWaiting
        // blocks overrides this, so one silent source cannot stall the mix.
        missing = missing || (entry->end < placeEnd && awaited(entry->id, next.place));
    }
    next.mayMix = !missing || full;
    return next;
}

// Mixes at most one place into `out`. The result carries the byte count, the position on the
// timeline and whether another pass can follow at once. `awaited` is called with lock_ held, so a
// slow one holds up put.
CMixQueue::PassResult CMixQueue::mixPass(char* out, int room, const Awaited& awaited)
{
    PassResult result;
    std::vector<std::unique_ptr<MixBlock>> taken;
    int width = 2;
    int blockBytes = 0;
    {
        CAutoLock lock(&lock_);
        if (closing_)
            return result;
        width = bytesPerSample_;
        blockBytes = blockSize_;
        const std::int32_t now = nowSeconds();
        for (auto it = sources_.begin(); it != sources_.end();) {
            MixSource& source = **it;
            // A source last completed at second 100 stays at 110 and goes at 111, along with any
            // partial block. If its sound returns, put enters it as a new source.
            if (source.blocks.empty() && std::int64_t(now) - std::int64_t(source.lastBlockTime) > kIdleSourceSeconds) {
                it = sources_.erase(it);
                continue;
            }
            ++it;
        }
        const Next next = nextPass(awaited);
        if (!next.any || !next.mayMix)
            return result;
        for (auto& entry : sources_) {
            MixSource& source = *entry;
            // The last sound of a source that stopped (or that the pass no
            // longer waits for) goes with this place, silent after it,
            // rather than being left out when its block fills later.
            if (awaited && source.blocks.empty() && source.partial && source.partial->place == next.place)
                completePartial(source, source.partial->user);
            while (!source.blocks.empty() && source.blocks.front()->place < next.place) {
                dropped_[source.id] += blockBytes; // its moment went by without it
                source.blocks.pop_front();
            }
            if (!source.blocks.empty() && source.blocks.front()->place == next.place) {
                // Moving the block out gives this pass sole ownership, so it can be read after the
                // lock is released.
                taken.push_back(std::move(source.blocks.front()));
                source.blocks.pop_front();
            } else if (awaited && source.placed && source.end < (next.place + 1) * blockBytes
                && awaited(source.id, next.place)) {
                // Mixed without a source that still had sound to come (the
                // others held as many blocks as they may): a hole in it,
                // told as it is made.
                const std::int64_t from = next.place * blockBytes;
                // The max keeps the count within this place. For place 3 of 8192 bytes and an end
                // of 20000, 8192 bytes are counted, not the 12768 since that end.
                wentOnWithout_[source.id] += from + blockBytes - std::max(source.end, from);
            }
        }
        // Places where no source had a block are jumped over, so the next result.at may lie more
        // than one block further on.
        nextPlace_ = next.place + 1;
        result.at = next.place * blockBytes;
        if (awaited) {
            // Asked again only after nextPlace_ has moved and the mixed blocks are gone, so it
            // speaks of the following place.
            const Next after = nextPass(awaited);
            result.backlog = after.any && after.mayMix;
        } else {
            for (const auto& entry : sources_)
                result.backlog = result.backlog || (entry->id == 0 && entry->blocks.size() > kSource0Backlog);
        }
    }
    // A lone block needs no summing and is copied as it is. Its bytes beyond `room` are lost, as
    // it has already left the queue.
    if (taken.size() == 1) {
        result.bytes = std::min(room, blockBytes);
        std::memcpy(out, taken.front()->data.get(), std::size_t(result.bytes));
    } else if (taken.size() > 1) {
        std::vector<const char*> blocks;
        for (const auto& block : taken)
            blocks.push_back(block->data.get());
        result.bytes = mixBlocks(blocks, blockBytes, width, out, room);
    }
    return result;
}

// Adds the blocks sample by sample and limits each sum to the sample's range, so loud sound
// flattens instead of wrapping: 30000 + 10000 gives 32767 in 16 bits. Returns the bytes written,
// or 0 for a width outside 1 to 4.
int CMixQueue::mixBlocks(
    const std::vector<const char*>& blocks, int blockBytes, int bytesPerSample, char* out, int room)
{
    if (bytesPerSample <= 0 || bytesPerSample > 4)
        return 0;
    const int bits = 8 * bytesPerSample;
    const std::int64_t bias = std::int64_t(1) << (bits - 1);
    // Ends on a whole sample: a room of 1001 bytes at width 2 gives 1000.
    const int limit = std::min(room, blockBytes) / bytesPerSample * bytesPerSample;
    int pos = 0;
    for (; pos < limit; pos += bytesPerSample) {
        std::int64_t sum = 0;
        for (const char* block : blocks) {
            std::int64_t v = readSample(block + pos, bytesPerSample);
            // Unsigned samples rest at the middle of their range, which has to come off before
            // adding. At width 1, 200 and 100 become 72 and -28, sum to 44 and are stored as 172.
            if (bytesPerSample != 2)
                v -= bias;
            sum += v;
        }
        sum = std::clamp(sum, -bias, bias - 1);
        if (bytesPerSample != 2)
            sum += bias;
        const auto raw = std::uint64_t(sum);
        for (int i = 0; i < bytesPerSample; ++i)
            out[pos + i] = char((raw >> (8 * i)) & 0xFF);
    }
    return pos;
}

// The flag is set first and the lock let go, so calls waiting for it can enter, see closing_ and
// return. put tests the flag under the same lock, so no sound is added after the clearing. A
// second call, as from the destructor, does no harm.
void CMixQueue::close()
{
    {
        CAutoLock lock(&lock_);
        closing_ = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CAutoLock lock(&lock_);
    sources_.clear();
}

// Returns lost bytes by source id and starts the counts again in the same locked step, so no loss
// is reported twice or missed between calls.
std::map<int, std::int64_t> CMixQueue::takeDropped()
{
    CAutoLock lock(&lock_);
    std::map<int, std::int64_t> taken;
    taken.swap(dropped_);
    return taken;
}

std::map<int, std::int64_t> CMixQueue::takeOverlapped()
{
    CAutoLock lock(&lock_);
    std::map<int, std::int64_t> taken;
    taken.swap(overlapped_);
    return taken;
}

std::map<int, std::int64_t> CMixQueue::takeWentOnWithout()
{
    CAutoLock lock(&lock_);
    std::map<int, std::int64_t> taken;
    taken.swap(wentOnWithout_);
    return taken;
}

// Counts complete blocks alone, not the partial one; an unknown source gives 0.
int CMixQueue::queuedBlocks(int id)
{
    CAutoLock lock(&lock_);
    MixSource* source = findSource(id);
    return source ? int(source->blocks.size()) : 0;
}

// True from a source's first accepted put, even if all its sound came too late, until it idles out
// or the queue is reset or closed.
bool CMixQueue::hasSource(int id)
{
    CAutoLock lock(&lock_);
    return findSource(id) != nullptr;
}
