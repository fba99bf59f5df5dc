#pragma once

#include <cstdint>
#include <ctime>

// Item times are kept as file times: 100-ns units since 1601-01-01 UTC, the
// unit the archive's consumers compare and store.
using ZipFileTime = std::uint64_t;

// A DOS date and time as stored in an archive's directory. The fields are the
// writer's local time; the result is UTC.
ZipFileTime dosTimeToFileTime(std::uint16_t dosDate, std::uint16_t dosTime);

// Signed 32-bit Unix seconds (the "UT" extra block) to a file time.
ZipFileTime unixTimeToFileTime(std::int32_t unixSeconds);

// The same instant as a timespec for utimensat/futimens.
timespec fileTimeToTimespec(ZipFileTime fileTime);
