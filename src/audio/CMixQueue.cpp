#include "src/audio/CMixQueue.h"

#include <algorithm>
#include <chrono>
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

std::int32_t CMixQueue::nowSeconds() const
{
    const std::int64_t now = clock_ ? clock_() : std::int64_t(std::time(nullptr));
    return std::int32_t(std::uint32_t(std::uint64_t(now)));
}

void CMixQueue::reset(int blockSize, int bytesPerSample)
{
    CAutoLock lock(&lock_);
    sources_.clear();
    blockSize_ = blockSize;
    bytesPerSample_ = bytesPerSample;
}

CMixQueue::MixSource* CMixQueue::findSource(int id)
{
    for (auto& source : sources_)
        if (source->id == id)
            return source.get();
    return nullptr;
}

void CMixQueue::put(int id, const char* data, int length, int user)
{
    CAutoLock lock(&lock_);
    if (closing_ || blockSize_ <= 0)
        return;
    MixSource* source = findSource(id);
    if (!source) {
        auto fresh = std::make_unique<MixSource>();
        fresh->id = id;
        fresh->lastBlockTime = nowSeconds();
        fresh->blockSize = blockSize_;
        source = fresh.get();
        sources_.push_back(std::move(fresh));
    }
    while (length > 0) {
        if (!source->partial) {
            auto block = std::make_unique<MixBlock>();
            block->data.reset(new (std::nothrow) char[std::size_t(source->blockSize)]);
            if (!block->data)
                return; // the rest of the write is lost
            block->user = user;
            source->partial = std::move(block);
        }
        MixBlock& block = *source->partial;
        const int take = std::min(length, source->blockSize - block.filled);
        std::memcpy(block.data.get() + block.filled, data, std::size_t(take));
        block.filled += take;
        data += take;
        length -= take;
        if (block.filled == source->blockSize) {
            source->blocks.push_back(std::move(source->partial));
            source->lastBlockTime = nowSeconds();
        }
    }
}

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
        bool missing = false;
        bool full = false;
        for (auto it = sources_.begin(); it != sources_.end();) {
            MixSource& source = **it;
            if (source.blocks.empty() && std::int64_t(now) - std::int64_t(source.lastBlockTime) > kIdleSourceSeconds) {
                it = sources_.erase(it);
                continue;
            }
            if (awaited) {
                missing = missing || (source.blocks.empty() && awaited(source.id));
                full = full || source.blocks.size() >= kMostWaiting;
            }
            ++it;
        }
        if (missing && !full)
            return result;
        bool again = !sources_.empty();
        for (auto& entry : sources_) {
            MixSource& source = *entry;
            if (!source.blocks.empty()) {
                taken.push_back(std::move(source.blocks.front()));
                source.blocks.pop_front();
                if (source.id == 0 && source.blocks.size() > kSource0Backlog)
                    result.backlog = true;
            }
            if (awaited && source.blocks.empty() && awaited(source.id))
                again = false;
        }
        if (awaited && !taken.empty()) {
            bool anyLeft = false;
            for (const auto& entry : sources_)
                anyLeft = anyLeft || !entry->blocks.empty();
            result.backlog = again && anyLeft;
        }
    }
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

int CMixQueue::mixBlocks(
    const std::vector<const char*>& blocks, int blockBytes, int bytesPerSample, char* out, int room)
{
    if (bytesPerSample <= 0 || bytesPerSample > 4)
        return 0;
    const int bits = 8 * bytesPerSample;
    const std::int64_t bias = std::int64_t(1) << (bits - 1);
    const int limit = std::min(room, blockBytes) / bytesPerSample * bytesPerSample;
    int pos = 0;
    for (; pos < limit; pos += bytesPerSample) {
        std::int64_t sum = 0;
        for (const char* block : blocks) {
            std::int64_t v = readSample(block + pos, bytesPerSample);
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

int CMixQueue::queuedBlocks(int id)
{
    CAutoLock lock(&lock_);
    MixSource* source = findSource(id);
    return source ? int(source->blocks.size()) : 0;
}

bool CMixQueue::hasSource(int id)
{
    CAutoLock lock(&lock_);
    return findSource(id) != nullptr;
}
