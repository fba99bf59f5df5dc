#pragma once

#include "src/audio/CSys_LockSection.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <vector>

// The blocks of every source that wait to be mixed. Writers fill one
// partial block per source; a block is queued only when it is full, so a
// pass only ever sees whole blocks. The lock guards the sources and
// everything in them.
class CMixQueue {
public:
    struct PassResult {
        int bytes = 0;
        bool backlog = false;
    };
    // Wall-clock time in whole seconds; replaceable so that idle sources can
    // be aged without waiting.
    using Clock = std::function<std::int64_t()>;

    CMixQueue();
    ~CMixQueue();
    CMixQueue(const CMixQueue&) = delete;
    CMixQueue& operator=(const CMixQueue&) = delete;

    // Drops every source with its blocks and takes the new sizes.
    void reset(int blockSize, int bytesPerSample);
    // Appends bytes of source id, starting a source entry on its first write.
    void put(int id, const char* data, int length, int user);
    // Whether a pass must wait for a source that has no whole block: the
    // source still delivers and its next block is only late. Called under
    // the queue's lock.
    using Awaited = std::function<bool(int id)>;
    // Blocks a source may hold while a pass waits for another; beyond them
    // the pass goes on without the missing source (a clock that runs faster
    // than another's must not build up an ever longer delay).
    static constexpr std::size_t kMostWaiting = 48;

    // Takes at most one whole block per source and mixes them into out.
    // Given `awaited`, nothing is mixed while an awaited source has no whole
    // block (unless another holds kMostWaiting), so that a source delivering
    // in large, spaced pieces is mixed with the others' sound of the same
    // moment instead of being heard after stretches of their sound alone; the
    // backlog then says whether another pass can mix at once.
    PassResult mixPass(char* out, int room, const Awaited& awaited = {});
    // Marks the queue as ending and drops everything; later passes are empty.
    void close();

    void setClock(Clock clock);
    // Complete blocks waiting in source id (0 when it has no entry).
    int queuedBlocks(int id);
    bool hasSource(int id);

    // Sums samples of several blocks of equal width, held to the sample range.
    static int mixBlocks(
        const std::vector<const char*>& blocks, int blockBytes, int bytesPerSample, char* out, int room);

private:
    struct MixBlock {
        std::unique_ptr<char[]> data;
        int filled = 0;
        int user = 0;
    };
    struct MixSource {
        int id = 0;
        std::int32_t lastBlockTime = 0;
        std::deque<std::unique_ptr<MixBlock>> blocks;
        int blockSize = 0;
        std::unique_ptr<MixBlock> partial;
    };
    MixSource* findSource(int id);
    std::int32_t nowSeconds() const;

    int blockSize_ = 0;
    int bytesPerSample_ = 2;
    std::list<std::unique_ptr<MixSource>> sources_;
    CSys_LockSection lock_;
    bool closing_ = false;
    Clock clock_;
};
