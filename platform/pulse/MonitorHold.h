#pragma once

#include <optional>

namespace ov::pulse {

// How long a block recorded from a sink's monitor is held before it is
// handed on, so that it goes on once its sound is heard: a monitor hands
// on what its sink renders, up to the sink's latency before it is heard.
//
// The server's word on the stream's timing is only good for a block when
// the server gave it after the block came. A word given before it is
// carried forward by the client library, and another stream that starts on
// the sink changes the sink's latency and re-renders what lay ahead: the
// carried word then says a block was heard tens of milliseconds before it
// was, the block goes on early, and whoever counts the stream from its
// least late blocks places all the sound after it that much early.
class MonitorHold {
public:
    // The longest a block is held: an idle sink renders up to about two
    // seconds ahead, and sound handed on later would be of no use to
    // anyone listening live.
    static constexpr double kMostAheadMs = 2500;

    // The server's word: the sample after all read so far is heard
    // `afterMs` from now (negative: it was heard that long ago); `fresh`
    // when the server gave it after the block came.
    struct Timing {
        double afterMs;
        bool fresh;
    };

    // How long to hold a block after which `heldMs` of sound was read;
    // none while the server is to be asked (again): it has not told the
    // timing yet or told it before the block came, and `mayAsk`. With no
    // word at all the block goes on at once, as it came.
    static std::optional<double> holdMs(const std::optional<Timing>& timing, double heldMs, bool mayAsk);
};

} // namespace ov::pulse
