#pragma once

#include "filter/FrameFitter.h"
#include "filter/SharedAreaAccess.h"
#include "filter/SplashPicture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Fills one media sample: the newest engine frame when it is fresh, else the
// splash picture that suits the output's orientation, brought to the output
// size and format. A write under way is waited for a few milliseconds at
// most; one that outlasts that (a writer that stalled, died or never ends
// its writes) gives the last picture this delivery made from an engine
// frame, while that frame is fresh, else the splash. The caller holds the
// frame lock for the whole fill.
class FrameDelivery {
public:
    // `area` may be null (the shared area could not be mapped): splash only.
    // `yield` gives the writer time while a write is under way (tests count
    // it and move their clock); null: the thread yields.
    explicit FrameDelivery(SharedAreaAccess* area, std::function<void()> yield = {});

    void fill(std::uint8_t* sample, std::size_t sampleSize, int width, int height, FrameFitter::Format format);

private:
    // Fills of one sample at most, when writes keep overlapping them.
    static constexpr int kReadTries = 4;
    // How long a write under way is waited for, on the area's clock; an
    // engine write takes about a millisecond.
    static constexpr std::int64_t kWriteWaitNs = 4'000'000;

    const SplashPicture* splashFor(int width, int height);
    // Waits for a write under way to end; false when it does not within the
    // bound, or when its count is one that already outlasted a whole wait.
    bool writeEnded();
    // The last good picture into the sample, when it has the sample's size
    // and format and its frame is still fresh.
    bool repeatLastGood(
        std::uint8_t* sample, std::size_t sampleSize, int width, int height, FrameFitter::Format format);

    SharedAreaAccess* area_;
    std::function<void()> yield_;
    // The odd write count of a writer found dead (0: none yet).
    std::uint64_t deadWriteCount_ = 0;
    // The last sample made from an engine frame, and that frame's stamp.
    std::vector<std::uint8_t> lastGood_;
    int lastWidth_ = 0;
    int lastHeight_ = 0;
    FrameFitter::Format lastFormat_ = FrameFitter::Format::Rgb32;
    std::int64_t lastWrittenNs_ = 0;
    FrameFitter fitter_;
    SplashPicture landscape_;
    SplashPicture portrait_;
    bool landscapeTried_ = false;
    bool portraitTried_ = false;
};
