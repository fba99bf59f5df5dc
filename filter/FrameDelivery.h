#pragma once

#include "filter/FrameFitter.h"
#include "filter/SharedAreaAccess.h"
#include "filter/SplashPicture.h"

#include <cstddef>
#include <cstdint>

// Fills one media sample: the newest engine frame when it is fresh, else the
// splash picture that suits the output's orientation, brought to the output
// size and format. The caller holds the frame lock for the whole fill.
class FrameDelivery {
public:
    // `area` may be null (the shared area could not be mapped): splash only.
    explicit FrameDelivery(SharedAreaAccess* area);

    void fill(std::uint8_t* sample, std::size_t sampleSize, int width, int height, FrameFitter::Format format);

    // Milliseconds the delivery loop sleeps after a sample of the given
    // average frame time (100-ns units).
    static int paceMs(std::int64_t avgTimePerFrame);

private:
    // Fills of one sample at most, when writes keep overlapping them.
    static constexpr int kReadTries = 4;
    // Yields while waiting for a write under way to end.
    static constexpr int kWaitSpins = 10000;

    const SplashPicture* splashFor(int width, int height);

    SharedAreaAccess* area_;
    FrameFitter fitter_;
    SplashPicture landscape_;
    SplashPicture portrait_;
    bool landscapeTried_ = false;
    bool portraitTried_ = false;
};
