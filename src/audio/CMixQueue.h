#pragma once

#include "src/audio/CSys_LockSection.h"

#include <climits>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

// The blocks of every source that wait to be mixed. Writers fill one
// partial block per source; a block is queued only when it is full, so a
// pass only ever sees whole blocks. The lock guards the sources and
// everything in them.
//
// Every block has its place on one timeline, in bytes of the mix: block k
// holds the sound of bytes [k × blockSize, (k + 1) × blockSize), and a pass
// mixes the blocks of one place. A writer that knows when its sound was
// taken says where it goes; its sound is then mixed with the others' sound
// of the same moment, whatever the pace at which each source hands it on.
// Sound for a place already mixed is dropped, so that a source that fell
// behind comes back in step; time a source skipped is silence. Sound told to
// go within the tolerance of where the source's sound ends continues it.
// Sound without a place continues its source's, which starts at the next
// place to be mixed.
class CMixQueue {
public:
    static constexpr std::int64_t kNoPlace = INT64_MIN;
    struct PassResult {
        int bytes = 0;
        bool backlog = false;
        std::int64_t at = 0; // the mixed block's place on the timeline, in bytes
    };
    // Wall-clock time in whole seconds; replaceable so that idle sources can
    // be aged without waiting.
    using Clock = std::function<std::int64_t()>;

    CMixQueue();
    ~CMixQueue();
    CMixQueue(const CMixQueue&) = delete;
    CMixQueue& operator=(const CMixQueue&) = delete;

    // Drops every source with its blocks, starts the timeline again and
    // takes the new sizes (the tolerance in bytes, a whole number of frames).
    void reset(int blockSize, int bytesPerSample, int toleranceBytes = 0);
    // Places bytes of source id at `at` on the timeline (a whole number of
    // frames; kNoPlace: after the source's earlier bytes), starting a source
    // entry on its first write. Returns the bytes of silence left between
    // the source's earlier sound and these, where the mix has not gone yet.
    std::int64_t put(int id, const char* data, int length, int user, std::int64_t at = kNoPlace);
    // Whether a pass must wait for a source that has no sound for the end
    // of the place it would mix: the source still delivers and its next
    // block is only late, or the place is so recent that a source coming
    // back may still hand sound for it. Called under the queue's lock.
    using Awaited = std::function<bool(int id, std::int64_t place)>;
    // Blocks a source may hold while a pass waits for another; beyond them
    // the pass goes on without the missing source (a clock that runs faster
    // than another's must not build up an ever longer delay). More than the
    // longest wait for a late source (four seconds of 64-ms blocks).
    static constexpr std::size_t kMostWaiting = 80;

    // Mixes into out the blocks of the earliest place any source has a
    // whole block for (at most one block per source). Given `awaited`,
    // nothing is mixed while an awaited source has not yet handed its sound
    // up to the end of that place (unless another holds kMostWaiting), so
    // that a source delivering in large, spaced pieces is mixed with the
    // others' sound of the same moment instead of being heard after
    // stretches of their sound alone; the backlog then says whether another
    // pass can mix at once.
    PassResult mixPass(char* out, int room, const Awaited& awaited = {});
    // Marks the queue as ending and drops everything; later passes are empty.
    void close();

    void setClock(Clock clock);
    // Bytes of each source's sound left out since the last call because it
    // came after its moment was mixed, and forgets them; the owner tells
    // the log.
    std::map<int, std::int64_t> takeDropped();
    // Likewise, sound left out because it lay over the source's own sound
    // of the same moment (beyond the tolerance).
    std::map<int, std::int64_t> takeOverlapped();
    // Bytes of the mix made since the last call without a source that still
    // had sound to come (a pass gave up waiting for it), by source, and
    // forgets them: the owner tells the log as the hole is made, before the
    // late sound comes and is left out.
    std::map<int, std::int64_t> takeWentOnWithout();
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
        std::int64_t place = 0; // which block of the timeline
    };
    struct MixSource {
        int id = 0;
        std::int32_t lastBlockTime = 0;
        std::deque<std::unique_ptr<MixBlock>> blocks;
        int blockSize = 0;
        std::unique_ptr<MixBlock> partial;
        bool placed = false; // has had sound
        std::int64_t end = 0; // where its sound so far ends on the timeline
    };
    MixSource* findSource(int id);
    std::int32_t nowSeconds() const;
    // Queues the partial block (its unfilled rest silent) unless its place
    // is mixed already.
    void completePartial(MixSource& source, int user);
    // The place the next pass would mix and whether it may mix it now.
    struct Next {
        bool any = false;
        std::int64_t place = 0;
        bool mayMix = false;
    };
    Next nextPass(const Awaited& awaited) const;

    int blockSize_ = 0;
    int bytesPerSample_ = 2;
    int tolerance_ = 0;
    std::int64_t nextPlace_ = 0; // places below it are mixed
    std::list<std::unique_ptr<MixSource>> sources_;
    CSys_LockSection lock_;
    bool closing_ = false;
    Clock clock_;
    std::map<int, std::int64_t> dropped_;
    std::map<int, std::int64_t> wentOnWithout_;
    std::map<int, std::int64_t> overlapped_;
};
