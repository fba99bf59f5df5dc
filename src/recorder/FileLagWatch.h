#pragma once

#include <cstdint>
#include <mutex>

// What a kill (or a crash) would lose of a recording at a moment: everything
// taken since the oldest picture or sound handed to it that its file does
// not yet hold in a whole state. A kill may lose up to `keepsAllButMs` of it
// without a word; beyond that the log must have said so before: it tells
// `marginMs` before the loss would pass the figure it stands by (at first
// keepsAllButMs) how much a kill would lose now, and past what figure it
// tells again (twice that); and once the loss has stayed within
// keepsAllButMs less the margin for a while, that it is back in step. The
// margin covers the time between two checks on a busy machine. Checked from
// the threads that hand pictures and sound and the one that writes them.
class FileLagWatch {
public:
    enum class Word { None, Behind, FurtherBehind, BackInStep };
    struct Told {
        Word word = Word::None;
        std::int64_t behindMs = 0; // what a kill would lose now
        std::int64_t nextWordMs = 0; // what a kill may lose until a further word (Behind, FurtherBehind)
    };

    FileLagWatch(std::int64_t keepsAllButMs, std::int64_t marginMs, std::int64_t steadyForMs);

    // A new file: it stands by keepsAllButMs again.
    void reset();
    // `oldestMs` is when the oldest thing handed to the file that is not yet
    // on the disk in a whole state was taken, -1 when nothing waits; both on
    // one clock.
    Told check(std::int64_t nowMs, std::int64_t oldestMs);

private:
    const std::int64_t keepsAllButMs_;
    const std::int64_t marginMs_;
    const std::int64_t steadyForMs_;
    std::mutex mutex_;
    std::int64_t toldMs_ = 0; // the figure told last; 0 while in step
    std::int64_t withinSinceMs_ = -1;
};
