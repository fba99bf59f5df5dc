#pragma once

#include "src/base/AudioData.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Captures of the microphone handing over to one another: another
// microphone chosen while one records. Each capture has its generation,
// a newer one a higher number. The capture that runs stays in the recording
// until its sound reaches the moment the new one's first sound was taken;
// the new one's sound waits meanwhile, then follows. A source that hands
// its sound in large pieces has delivered only up to its last piece when
// the new one starts, and changing over then would leave a hole of up to a
// piece. A new capture whose first sound was taken before the running one's
// ends takes over at once (the mixer leaves the overlap out and says so).
//
// Blocks are stamped on the steady clock in 100-ns units; an unstamped one
// (no capture time) takes over at once, as nothing can be lined up.
class CaptureHandover {
public:
    using Block = boost::shared_ptr<AudioData>;
    using Deliver = std::function<void(Block&)>;

    // The longest the new capture's sound waits for the one before: a
    // piece of any source known is at most two seconds, and the mixer
    // waits for a source at most four.
    static constexpr std::int64_t kLongestWait = 30'000'000; // 3 s

    // A block of `generation`'s sound. What goes into the recording is
    // handed to `deliver`, on the calling thread, in order. True when this
    // block made a newer capture take over: the ones before may be closed.
    bool offer(int generation, Block block, const Deliver& deliver);
    // A capture was closed and hands no more sound: a newer one waiting for
    // it takes over at once, and the next one takes over at its first sound.
    void ended(int generation, const Deliver& deliver);

    // How long a block sounds, in 100-ns units (0 for an unknown format).
    static std::int64_t lengthOf(const AudioData& block);

private:
    void takeOverLocked(const Deliver& deliver);

    std::mutex mutex_;
    int current_ = 0; // the generation whose sound goes into the recording
    // Where the current one's sound handed on ends; none once it ended.
    std::optional<std::int64_t> currentEnd_;
    int waiting_ = -1; // a newer generation whose sound waits, or -1
    std::int64_t waitsFrom_ = 0; // when the waiting one's first sound was taken
    std::int64_t waitingEnd_ = 0;
    std::vector<Block> held_;
};
