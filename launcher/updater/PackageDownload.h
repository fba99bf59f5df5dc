#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Fetches one package over HTTPS into a partial file and, once it holds
// the announced number of bytes, moves it to its final name. A partial file
// left by an earlier run is continued with a Range request; ranges that the
// server answers wrongly never extend it with wrong bytes.
class PackageDownload
{
public:
    struct Request
    {
        std::string url;          // https:// only
        std::uint64_t size = 0;   // the announced size
        std::string partialPath;  // kept between runs
        std::string targetPath;   // the finished package
        long speedLimit = 0;      // bytes per millisecond; > 0 fetches in ranges
        std::string caFile;       // extra trust anchor (tests); empty: the system's
    };

    // The largest update accepted: an announced size past it is refused
    // before anything is fetched (the body never passes the announced size).
    static constexpr std::uint64_t kMaxPackageBytes = 4ull << 30;

    enum class Result { Done, Failed, Discarded, Stalled };

    // bytes on disk, speed in KB/s
    using Progress = std::function<void(std::uint64_t, long)>;
    // every range asked for: first byte, last byte
    using RangeLog = std::function<void(std::uint64_t, std::uint64_t)>;

    // Failed keeps the partial file for a later resume; Discarded removed it
    // because it cannot belong to the package the server now offers (the
    // server refused the range, sent another length, or has no such file);
    // Stalled keeps it too: the server sent nothing for
    // UpdateFailure::kTimeoutSeconds, or took that long to connect.
    static Result run(const Request& request, const Progress& progress, const RangeLog& ranges, std::string& error);

    // Chunk size of a throttled download.
    static std::uint64_t rangeSize(long speedLimit);
};
