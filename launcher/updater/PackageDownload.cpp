/*
 * Fetches a package over HTTPS into a partial file, continuing after the bytes already there, and
 * renames it once it has the announced size. run issues one curl request after another, open-ended
 * or in ranges when a speed limit is set. Curl calls back for headers, body and transfer progress,
 * and these callbacks share one Transfer with run. The response is judged before its first body
 * bytes are written, and after each request run turns the flags left in the Transfer into a
 * Result.
 */
#include "launcher/updater/PackageDownload.h"

#include "launcher/updater/UpdateFailure.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The file, its byte count and the speed figures last for the whole run; checked, rejected,
// contentRange, seenBytes and lastByte are reset before each request. error, discard and stalled
// need no reset, because each of them ends the run.
struct Transfer
{
    int fd = -1;
    std::uint64_t requestedFirst = 0;
    std::uint64_t onDisk = 0;
    std::uint64_t size = 0;
    long status = 0;
    std::string contentRange;
    bool checked = false;
    bool rejected = false;
    // The partial file cannot be completed: run deletes it and returns Discarded instead of
    // Failed.
    bool discard = false;
    std::string error;
    std::uint64_t sinceProgress = 0;
    Clock::time_point windowStart = Clock::now();
    std::uint64_t windowBytes = 0;
    long speed = 0;
    const PackageDownload::Progress* progress = nullptr;
    CURL* curl = nullptr;
    // The body bytes of the request under way when they last grew, and when.
    curl_off_t seenBytes = -1;
    Clock::time_point lastByte = Clock::now();
    bool stalled = false;
};

// Ends the request once nothing has come for the time-out, counted from the
// last byte (or the request's start): the time the user is told.
int onTransferInfo(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* t = static_cast<Transfer*>(user);
    const auto now = Clock::now();
    // seenBytes is -1 at the start of a request, so the first call always differs and restarts the
    // clock.
    if (received != t->seenBytes) {
        t->seenBytes = received;
        t->lastByte = now;
        return 0;
    }
    if (now - t->lastByte < std::chrono::seconds(UpdateFailure::kTimeoutSeconds))
        return 0;
    t->stalled = true;
    // A nonzero result makes curl stop with CURLE_ABORTED_BY_CALLBACK; stalled tells run why.
    return 1;
}

bool startsWithNoCase(const std::string& s, const char* prefix)
{
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::string line(data, size * count);
    // After a redirect each response brings its own status line, so a range noted from an earlier
    // response is dropped here.
    if (startsWithNoCase(line, "HTTP/")) {
        t->contentRange.clear();
    } else if (startsWithNoCase(line, "content-range:")) {
        // 14 is the length of "content-range:"; the space after it stays in the value.
        t->contentRange = line.substr(14);
    }
    return size * count;
}

// "bytes first-last/total"
bool parseContentRange(const std::string& text, std::uint64_t& first, std::uint64_t& last, std::uint64_t& total)
{
    unsigned long long a = 0, b = 0, c = 0;
    if (std::sscanf(text.c_str(), " bytes %llu-%llu/%llu", &a, &b, &c) != 3)
        return false;
    first = a;
    last = b;
    total = c;
    return true;
}

// Decides from the first body bytes whether they belong at the end of the
// partial file.
bool checkResponse(Transfer& t, CURL* curl)
{
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &t.status);
    // Stays negative when the server names no length; such an answer is accepted here and held to
    // the package size by onBody.
    curl_off_t length = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t.status == 200) {
        if (length >= 0 && static_cast<std::uint64_t>(length) != t.size) {
            t.error = "the server sends " + std::to_string(length) + " bytes, the package has "
                      + std::to_string(t.size);
            t.discard = true;
            return false;
        }
        // A whole file where a range was asked for: the server ignores
        // ranges, so start the partial file again rather than append a
        // second copy.
        if (t.requestedFirst > 0 || t.onDisk > 0) {
            if (::ftruncate(t.fd, 0) != 0 || ::lseek(t.fd, 0, SEEK_SET) != 0) {
                t.error = "cannot restart the partial file";
                return false;
            }
            // Must follow the truncation, since the size check and the start of the next range
            // both count from it.
            t.onDisk = 0;
        }
        return true;
    }
    if (t.status == 206) {
        std::uint64_t first = 0, last = 0, total = 0;
        // Resuming at 5000 of 20000 bytes accepts "bytes 5000-N/20000" with N from 5000 to 19999.
        // N may be lower than asked for; the loop in run then requests the rest.
        if (!parseContentRange(t.contentRange, first, last, total) || first != t.requestedFirst || total != t.size
            || last < first || last >= total) {
            t.error = "the server answers the range with bytes" + t.contentRange;
            // Another total means another file, so the bytes on disk are useless. An unreadable
            // header leaves total at 0, which differs as well; a wrong start alone keeps the
            // partial file.
            t.discard = total != t.size;
            return false;
        }
        return true;
    }
    t.error = "the server answers " + std::to_string(t.status);
    // 416: the partial file is not a beginning of the server's file; 404 and
    // other refusals: the package is gone. Neither partial file can be
    // completed.
    t.discard = t.status == 416 || t.status == 404 || t.status == 410;
    return false;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Returning fewer bytes than were handed over makes curl end the transfer with a write error.
    if (t->rejected)
        return 0;
    // Tested for the whole chunk before any of it is written, so the file never grows past the
    // announced size.
    if (t->onDisk + bytes > t->size) {
        t->error = "the server sends more than the package's size";
        t->discard = true;
        t->rejected = true;
        return 0;
    }
    // Taken in pieces of at most 1024 bytes, each written through at once,
    // so that progress comes at every half per cent whatever the network
    // hands over in one go.
    for (std::size_t at = 0; at < bytes;) {
        const std::size_t piece = std::min<std::size_t>(1024, bytes - at);
        std::size_t done = 0;
        while (done < piece) {
            const ssize_t n = ::write(t->fd, data + at + done, piece - done);
            // An interrupted write is repeated, and a short one continues from done.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                t->error = std::string("cannot write the partial file: ") + std::strerror(errno);
                t->rejected = true;
                return 0;
            }
            done += static_cast<std::size_t>(n);
        }
        at += piece;
        t->onDisk += piece;
        t->sinceProgress += piece;
        t->windowBytes += piece;
        const auto now = Clock::now();
        const auto windowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - t->windowStart).count();
        if (windowMs >= 1000) {
            // The window is at least 1000 ms here, so the divisor is never zero. It counts whole
            // seconds: 307200 bytes in 1500 ms give 300 / 1 = 300.
            t->speed = static_cast<long>(t->windowBytes / 1024 / static_cast<std::uint64_t>(windowMs / 1000));
            t->windowStart = now;
            t->windowBytes = 0;
        }
        // Counts in thousandths of the package: at 1000000 bytes, five full pieces (5120 bytes)
        // reach 5 and trigger a call. run refuses a size of 0, so the division holds.
        if (t->sinceProgress * 1000 / t->size >= 5) {
            t->sinceProgress = 0;
            if (*t->progress)
                (*t->progress)(t->onDisk, t->speed);
        }
    }
    return bytes;
}

struct CurlInit
{
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

// The limit counts bytes per millisecond, so a range is about 300 ms of transfer, but at least
// 20480 bytes: a limit of 50 gives 15000, raised to 20480, and 100 gives 30000.
std::uint64_t PackageDownload::rangeSize(long speedLimit)
{
    return std::max<std::uint64_t>(static_cast<std::uint64_t>(speedLimit) * 300, 20480);
}

PackageDownload::Result PackageDownload::run(const Request& request, const Progress& progress, const RangeLog& ranges,
                                             std::string& error)
{
    // A function-local static, so curl's global set-up runs once, on the first call.
    static CurlInit init;
    if (request.size == 0) {
        error = "the package size is not announced";
        return Result::Failed;
    }
    if (request.size > kMaxPackageBytes) {
        error = "the package is announced at " + std::to_string(request.size) + " bytes, more than the "
                + std::to_string(kMaxPackageBytes) + " an update may have";
        return Result::Failed;
    }
    if (request.url.rfind("https://", 0) != 0) {
        error = "the package address is not an https:// address: " + request.url;
        return Result::Failed;
    }

    Transfer t;
    t.size = request.size;
    t.progress = &progress;
    // O_APPEND puts each write after the bytes already there, which resuming relies on. O_NOFOLLOW
    // makes the open fail if the path is a symbolic link.
    t.fd = ::open(request.partialPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (t.fd < 0) {
        error = "cannot open " + request.partialPath + ": " + std::strerror(errno);
        return Result::Failed;
    }
    struct FdCloser
    {
        // A reference, so that setting t.fd to -1 after an explicit close keeps the destructor
        // from closing it again.
        int& fd;
        ~FdCloser()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{t.fd};
    struct stat st {};
    ::fstat(t.fd, &st);
    t.onDisk = static_cast<std::uint64_t>(st.st_size);
    if (t.onDisk > t.size) {
        // Longer than the package: it cannot be a beginning of it.
        if (::ftruncate(t.fd, 0) != 0) {
            error = "cannot restart " + request.partialPath;
            return Result::Failed;
        }
        t.onDisk = 0;
    }
    // Reports the resumed bytes before the network is used, with no speed measured yet.
    if (progress)
        progress(t.onDisk, 0);

    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        error = "cannot start a transfer";
        return Result::Failed;
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // Redirects are followed for at most five hops, and each must stay on https.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(c, CURLOPT_USERAGENT, "OvelaHttpDownload");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    // Not curl's low-speed limit: it averages the speed over its last
    // seconds, so it ends a stalled transfer well after the time-out.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    // Curl calls this only because CURLOPT_NOPROGRESS is switched off above.
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onTransferInfo);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    // The body callback checks the status on its first bytes; a body-less
    // answer is checked after the transfer.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) -> size_t {
        auto* tr = static_cast<Transfer*>(u);
        if (!tr->checked) {
            tr->checked = true;
            if (!checkResponse(*tr, tr->curl)) {
                tr->rejected = true;
                return 0;
            }
        }
        return onBody(d, s, n, u);
    });
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);

    t.curl = c;
    const auto started = Clock::now();
    // A partial file that is already complete skips the loop and is only renamed. Each turn must
    // add bytes or the run ends below, so the loop cannot spin.
    while (t.onDisk < t.size) {
        std::string range;
        t.requestedFirst = t.onDisk;
        if (request.speedLimit > 0) {
            // Keep the average since the start, the resumed part included,
            // under the limit before asking for the next range.
            while (true) {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
                // The test for ms > 0 avoids a division by zero. With 5000000 bytes resumed and a
                // limit of 1000, the first request waits about five seconds.
                if (ms > 0 && t.onDisk / static_cast<std::uint64_t>(ms) <= static_cast<std::uint64_t>(request.speedLimit))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // Range ends are inclusive, hence the - 1. A limit of 100 and a package of 50000 bytes
            // give 0-29999, then 30000-49999.
            const std::uint64_t last = std::min(t.onDisk + rangeSize(request.speedLimit), t.size) - 1;
            range = std::to_string(t.onDisk) + "-" + std::to_string(last);
            if (ranges)
                ranges(t.onDisk, last);
            curl_easy_setopt(c, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(request.speedLimit) * 1000);
        } else if (t.onDisk > 0) {
            range = std::to_string(t.onDisk) + "-";
            if (ranges)
                ranges(t.onDisk, t.size - 1);
        }
        // Null clears the range of the previous turn; without a limit and with nothing on disk,
        // the whole file is requested.
        curl_easy_setopt(c, CURLOPT_RANGE, range.empty() ? nullptr : range.c_str());
        t.checked = false;
        t.rejected = false;
        t.contentRange.clear();
        t.seenBytes = -1;
        t.lastByte = Clock::now();
        const std::uint64_t before = t.onDisk;

        const CURLcode code = curl_easy_perform(c);
        // Without body bytes the write callback never runs, so a bare 404, for example, gets its
        // error and discard flag here.
        if (!t.checked && code == CURLE_OK) {
            t.checked = true;
            checkResponse(t, c);
        }
        // Tested first because curl's own code would only say that a callback aborted. The partial
        // file stays, so a later run can resume it.
        if (t.error.empty() && code == CURLE_ABORTED_BY_CALLBACK && t.stalled) {
            error = "the mirror sent nothing for " + std::to_string(UpdateFailure::kTimeoutSeconds) + " s";
            return Result::Stalled;
        }
        if (!t.error.empty() || code != CURLE_OK) {
            // The callbacks' own text comes first, since curl would report their refusal merely as
            // a write error.
            error = !t.error.empty() ? t.error : std::string("the transfer fails: ") + curl_easy_strerror(code);
            if (t.discard) {
                ::close(t.fd);
                t.fd = -1;
                ::unlink(request.partialPath.c_str());
                return Result::Discarded;
            }
            return Result::Failed;
        }
        if (t.onDisk == before) {
            error = "the server sends no bytes";
            return Result::Failed;
        }
    }
    // The data is flushed before the rename, so that after a crash the final name does not stand
    // for bytes that never reached the disk.
    if (::fsync(t.fd) != 0 || ::close(t.fd) != 0) {
        t.fd = -1;
        error = "cannot finish " + request.partialPath;
        return Result::Failed;
    }
    t.fd = -1;
    // Replaces an existing target in one step; both paths must lie on the same file system, or the
    // rename fails.
    if (::rename(request.partialPath.c_str(), request.targetPath.c_str()) != 0) {
        error = "cannot move the package to " + request.targetPath + ": " + std::strerror(errno);
        return Result::Failed;
    }
    return Result::Done;
}
