/*
 * Reads the system's monotonic and wall clocks through one stateless object, built on the first
 * call to system() and shared by the process.
 */
#include "filter/FilterClock.h"

#include <ctime>

namespace {

class SystemClock final : public FilterClock {
public:
    std::int64_t monotonicNs() const override
    {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return std::int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }

    std::int32_t msWithinHour() const override
    {
        timespec ts {};
        clock_gettime(CLOCK_REALTIME, &ts);
        tm local {};
        localtime_r(&ts.tv_sec, &local);
        // At 14:05:30.250 this gives (5 × 60 + 30) × 1000 + 250 = 330250.
        return (local.tm_min * 60 + local.tm_sec) * 1000 + static_cast<std::int32_t>(ts.tv_nsec / 1000000);
    }
};

} // namespace

const FilterClock& FilterClock::system()
{
    static const SystemClock clock;
    return clock;
}
