#include "filter/FramePace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kFrame = 33'333'300; // the client's 30 a second

struct Engine {
    std::int64_t period; // 0: writes nothing
    std::int64_t jitter; // each write up to this much late, pseudo-randomly
};

struct Outcome {
    int samples = 0;
    int pictures = 0; // samples that carried a new picture
    int written = 0;
    std::vector<std::int64_t> delays; // from a picture's write to its sample
};

// The pin's delivery loop against an engine writing at its own pace: the
// loop wakes for each write, fills a sample in `fill`, and sleeps otherwise
// until the pace lets it deliver.
Outcome run(Engine engine, std::int64_t length, std::int64_t fill = 2 * kMs)
{
    std::vector<std::int64_t> writes;
    std::uint32_t seed = 12345;
    for (std::int64_t n = 1; engine.period > 0 && n * engine.period < length; ++n) {
        seed = seed * 1664525u + 1013904223u;
        writes.push_back(n * engine.period + std::int64_t(seed >> 8) % (engine.jitter + 1));
    }
    std::sort(writes.begin(), writes.end());
    Outcome out;
    FramePace pace(kFrame, 0);
    std::size_t delivered = 0; // writes already handed out
    std::int64_t now = 0;
    while (now < length) {
        const std::size_t newest = std::size_t(std::upper_bound(writes.begin(), writes.end(), now) - writes.begin());
        const bool fresh = newest > delivered;
        if (now >= pace.closes() || (fresh && now >= pace.opens())) {
            ++out.samples;
            delivered = newest;
            now += fill;
            if (fresh) {
                ++out.pictures;
                out.delays.push_back(now - writes[newest - 1]);
            }
            pace.delivered(now, fresh);
            continue;
        }
        std::int64_t wake = fresh ? pace.opens() : pace.closes();
        if (!fresh && newest < writes.size())
            wake = std::min(wake, writes[newest]);
        now = wake;
    }
    out.written = int(writes.size());
    return out;
}

std::int64_t percentile(std::vector<std::int64_t> values, int p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() * std::size_t(p) / 100];
}

// Over a minute the client gets its 1800 samples whatever the engine's pace;
// the engine's pictures go out as they come, each at most once.
TEST(FramePace, ClientGetsItsRateAndPicturesGoOutAsTheyAreWritten)
{
    const std::int64_t minute = 60'000 * kMs;
    struct Case {
        const char* name;
        Engine engine;
        std::int64_t medianDelay; // at most
        std::int64_t p95Delay;
    } cases[] = {
        {"same rate, steady", {kFrame, 0}, 3 * kMs, 3 * kMs},
        {"same rate, writes up to 8 ms late at random", {kFrame, 8 * kMs}, 3 * kMs, 3 * kMs},
        {"a camera 0.1 % slower", {33'366'700, 3 * kMs}, 3 * kMs, 3 * kMs},
        {"a camera 0.1 % faster", {33'300'000, 3 * kMs}, 3 * kMs, 3 * kMs},
        {"a camera at 29.97", {33'366'667, 0}, 3 * kMs, 3 * kMs},
        {"engine at 25", {40'000'000, 3 * kMs}, 3 * kMs, 3 * kMs},
        {"engine at 60", {16'666'700, 2 * kMs}, 19 * kMs, 19 * kMs},
        {"engine stopped", {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = run(c.engine, minute);
        EXPECT_NEAR(out.samples, 1800, 1800 / 256 + 2);
        if (c.engine.period >= kFrame - kMs) { // no faster than the client: every picture goes out
            EXPECT_NEAR(out.pictures, out.written, 2);
        }
        if (c.engine.period > 0) {
            EXPECT_LE(percentile(out.delays, 50), c.medianDelay);
            EXPECT_LE(percentile(out.delays, 95), c.p95Delay);
        }
    }
}

// A client that once took a quarter of a second over a sample gets the next
// samples at its pace again, not in a burst to make up for the lost ones.
TEST(FramePace, AHeldUpLoopDoesNotHurry)
{
    FramePace pace(kFrame, 0);
    pace.delivered(2 * kMs, true);
    pace.delivered(250 * kMs, true);
    // The next sample may carry a picture written from now on, and the one
    // after it comes a frame time later.
    EXPECT_LE(pace.opens(), 250 * kMs);
    pace.delivered(251 * kMs, true);
    EXPECT_GE(pace.opens(), 251 * kMs + kFrame / 2 - kMs);
}

} // namespace
