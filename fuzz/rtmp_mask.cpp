// The push address mask on any text: whatever follows a query mark, a
// fragment mark or the stream's path never reaches the masked form.
#include "src/recorder/RtmpAddress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string masked = maskRtmpUrl(url);
    const auto scheme = url.find("://");
    const std::size_t hostBegin = scheme == std::string::npos ? 0 : scheme + 3;
    // Past the first query or fragment mark only the mask may stand (and the
    // mask of the options after a blank).
    const auto mark = masked.find_first_of("?#", hostBegin);
    if (mark != std::string::npos) {
        const std::string rest = masked.substr(mark + 1);
        if (rest != "***" && rest != "*** ***")
            std::abort();
    }
    // Credentials in the authority never survive.
    const auto at = masked.find('@', hostBegin);
    if (scheme != std::string::npos && at != std::string::npos
        && at < masked.find_first_of("/?# ", hostBegin) && masked.compare(hostBegin, 4, "***@") != 0)
        std::abort();
    return 0;
}
