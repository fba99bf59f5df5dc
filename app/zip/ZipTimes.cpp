/*
 * Converts item times between DOS fields, Unix seconds and 100-ns ticks since 1601, with both
 * inbound conversions ending in one shared helper.
 */
#include "app/zip/ZipTimes.h"

namespace {
// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kFileTimeEpochSeconds = 11644473600LL;
constexpr std::int64_t kTicksPerSecond = 10000000LL;

ZipFileTime unixSecondsToFileTime(std::int64_t seconds)
{
    return static_cast<ZipFileTime>((seconds + kFileTimeEpochSeconds) * kTicksPerSecond);
}
} // namespace

ZipFileTime dosTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime)
{
    std::tm local {};
    // tm_year counts from 1900: a stored 44 becomes 124, the year 2024.
    local.tm_year = (dosDate >> 9) + 1980 - 1900;
    local.tm_mon = ((dosDate >> 5) & 15) - 1;
    local.tm_mday = dosDate & 31;
    local.tm_hour = dosTime >> 11;
    local.tm_min = (dosTime >> 5) & 63;
    local.tm_sec = (dosTime & 31) * 2;
    // A negative value lets mktime work out whether daylight saving applied on that date.
    local.tm_isdst = -1;
    const std::time_t utc = std::mktime(&local);
    if (utc == static_cast<std::time_t>(-1))
        return 0;
    return unixSecondsToFileTime(utc);
}

ZipFileTime unixTimeToFileTime(std::int32_t unixSeconds)
{
    return unixSecondsToFileTime(unixSeconds);
}

timespec fileTimeToTimespec(ZipFileTime fileTime)
{
    const auto ticks = static_cast<std::int64_t>(fileTime) - kFileTimeEpochSeconds * kTicksPerSecond;
    std::int64_t seconds = ticks / kTicksPerSecond;
    std::int64_t rest = ticks % kTicksPerSecond;
    // Division truncates toward zero, so one tick before 1970 gives 0 and -1; borrowing a second
    // makes it -1 s plus 9999999 ticks, keeping tv_nsec non-negative.
    if (rest < 0) {
        rest += kTicksPerSecond;
        --seconds;
    }
    timespec ts {};
    ts.tv_sec = static_cast<time_t>(seconds);
    ts.tv_nsec = static_cast<long>(rest * 100);
    return ts;
}
