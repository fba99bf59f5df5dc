/*
 * Each stamp uses the two readings before it: starting at 0 ms with later readings of 10 and 76
 * ms, three frames get 0, 10 and 76.
 */
#include "src/screencap/SampleStamper.h"

SampleStamper::SampleStamper(std::int64_t startNs)
    : lastReadingNs_(startNs)
    , previousReadingNs_(startNs)
{
}

std::int64_t SampleStamper::stamp(std::int64_t afterNs)
{
    const std::int64_t sample = lastSampleMs_ < 0 ? 0 : lastSampleMs_ + (lastReadingNs_ - previousReadingNs_) / 1000000;
    lastSampleMs_ = sample;
    previousReadingNs_ = lastReadingNs_;
    lastReadingNs_ = afterNs;
    return sample;
}
