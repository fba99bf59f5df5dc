#pragma once

#include <cstdint>

// The two clocks the shared frame area is stamped with: a monotonic clock
// that every process on the machine shares (freshness is judged by it), and
// the local time within the hour that the area's `writeTimeMs` keeps.
// Tests give their own.
class FilterClock {
public:
    virtual ~FilterClock() = default;
    virtual std::int64_t monotonicNs() const = 0;
    // (minute × 60 + second) × 1000 + millisecond of the local time.
    virtual std::int32_t msWithinHour() const = 0;

    static const FilterClock& system();
};
