#pragma once

#include <cstdint>

// A producer's capture-time clock: the monotonic counter in 100-ns units,
// never running backwards within one producer.
class CaptureClock {
public:
    CaptureClock();
    std::int64_t now100ns();
    // For checking the never-backwards rule with a given counter reading.
    std::int64_t fromReading(std::int64_t reading);

    static constexpr std::int64_t kFrequency = 1000000000; // counter ticks (ns) per second

private:
    std::int64_t lastReading_ = 0;
};
