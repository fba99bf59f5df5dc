#pragma once

#include <cstdint>
#include <mutex>

// How far a recording's file is behind the moment: the time since its newest
// picture was taken. A kill (or a crash) loses that much besides what the
// file writer has not yet brought to a whole state, so the log tells when it
// grows past a bound: once when it does, again whenever it passes the figure
// last told (twice what was behind then), and once when it has stayed within
// the bound for a while. Checked from the threads that hand pictures and that
// write them.
class FileLagWatch {
public:
    enum class Word { None, Behind, FurtherBehind, BackInStep };
    struct Told {
        Word word = Word::None;
        std::int64_t behindMs = 0; // how far behind the file is now
        std::int64_t nextWordMs = 0; // past this a further word comes (Behind, FurtherBehind)
    };

    FileLagWatch(std::int64_t boundMs, std::int64_t steadyForMs);

    // A new file: nothing is behind until it holds a picture.
    void reset();
    // `newestMs` is when the file's newest picture was taken, -1 while it
    // holds none; both on one clock.
    Told check(std::int64_t nowMs, std::int64_t newestMs);

private:
    const std::int64_t boundMs_;
    const std::int64_t steadyForMs_;
    std::mutex mutex_;
    std::int64_t nextWordMs_ = 0; // 0 while in step
    std::int64_t withinSinceMs_ = -1;
};
