#include "platform/pulse/MonitorHold.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using ov::pulse::MonitorHold;

namespace {

struct Case {
    std::string what;
    std::optional<MonitorHold::Timing> timing;
    double heldMs;
    bool mayAsk;
    std::optional<double> holdMs; // none: the server is asked (again)
};

} // namespace

// A block recorded from a sink's monitor goes on once its sound is heard,
// by the server's word given after the block came; a word carried forward
// from before (another stream started on the sink since and changed its
// latency) is asked for again, lest the block go on early.
TEST(MonitorHold, ABlockGoesOnWhenTheServersWordSinceItCameSaysItIsHeard)
{
    const std::optional<MonitorHold::Timing> none;
    const std::vector<Case> cases {
        {"no word yet: the server is asked", none, 0, true, std::nullopt},
        {"no word after all asking: on at once, as it came", none, 0, false, 0.0},
        {"a word from before the block came: asked again", MonitorHold::Timing {-1, false}, 25, true, std::nullopt},
        {"a word from before the block came, and it says the block is yet to be heard: still asked",
            MonitorHold::Timing {60, false}, 10, true, std::nullopt},
        {"only a word from before after all asking: taken", MonitorHold::Timing {40, false}, 25, false, 15.0},
        {"yet to be heard: held until it is", MonitorHold::Timing {40.8, true}, 25.7, true, 15.1},
        {"the sound read after it is yet to be heard too: held for its own sound only",
            MonitorHold::Timing {19.4, true}, 2.7, true, 16.7},
        {"heard already: on at once", MonitorHold::Timing {24.6, true}, 42.4, true, 0.0},
        {"said heard long ago (an idle sink's figure): on at once", MonitorHold::Timing {-555, true}, 42, true, 0.0},
        {"an idle sink rendering far ahead: held at most the longest", MonitorHold::Timing {4000, true}, 0, true,
            MonitorHold::kMostAheadMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<double> hold = MonitorHold::holdMs(c.timing, c.heldMs, c.mayAsk);
        ASSERT_EQ(hold.has_value(), c.holdMs.has_value());
        if (hold) {
            EXPECT_NEAR(*hold, *c.holdMs, 1e-9);
        }
    }
}
