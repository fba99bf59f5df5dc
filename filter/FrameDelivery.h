#pragma once

#include "filter/FrameFitter.h"
#include "filter/SharedAreaAccess.h"
#include "filter/SplashPicture.h"

#include <cstddef>
#include <cstdint>
#include <functional>

// Fills one media sample: the newest engine frame when it is fresh, else the
// splash picture that suits the output's orientation, brought to the output
// size and format. The caller holds the frame lock for the whole fill.
class FrameDelivery {
public:
    // `area` may be null (the shared area could not be mapped): splash only.
    // `yield` gives the writer time while a write is under way (tests count
    // it); null: the thread yields.
    explicit FrameDelivery(SharedAreaAccess* area, std::function<void()> yield = {});

    void fill(std::uint8_t* sample, std::size_t sampleSize, int width, int height, FrameFitter::Format format);

private:
    // Fills of one sample at most, when writes keep overlapping them.
    static constexpr int kReadTries = 4;
    // Yields while waiting for a write under way to end.
    static constexpr int kWaitSpins = 10000;

    const SplashPicture* splashFor(int width, int height);
    // Waits for a write under way to end; false when it does not, or when
    // its count is one that already outlasted a whole wait.
    bool writeEnded();

    SharedAreaAccess* area_;
    std::function<void()> yield_;
    // The odd write count of a writer found dead (0: none yet).
    std::uint64_t deadWriteCount_ = 0;
    FrameFitter fitter_;
    SplashPicture landscape_;
    SplashPicture portrait_;
    bool landscapeTried_ = false;
    bool portraitTried_ = false;
};
