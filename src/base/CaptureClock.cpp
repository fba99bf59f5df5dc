/*
 * Reads the monotonic clock and converts nanoseconds to 100-ns units, repeating the last reading
 * when a lower one comes.
 */
#include "src/base/CaptureClock.h"

#include <ctime>

CaptureClock::CaptureClock() = default;

std::int64_t CaptureClock::now100ns()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return fromReading(static_cast<std::int64_t>(ts.tv_sec) * kFrequency + ts.tv_nsec);
}

// 1234567890 gives 10000000 for the whole second plus 2345678 for the remainder: 12345678.
std::int64_t CaptureClock::fromReading(std::int64_t reading)
{
    if (reading < lastReading_)
        reading = lastReading_;
    lastReading_ = reading;
    // counter × 10,000,000 / frequency, without overflowing the product
    return reading / kFrequency * 10000000 + reading % kFrequency * 10000000 / kFrequency;
}
