// The push address mask on any text: whatever follows a query mark, a
// fragment mark or the stream's path never reaches the masked form.
#include "src/recorder/RtmpAddress.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string masked = maskRtmpUrl(url);
    // The masked form is judged on its own: the mask decides where the host
    // begins (the input's first "://" may stand in options it masks whole,
    // or after a blank that ends librtmp's address), and keeps no more than
    // the scheme in front of it.
    const auto scheme = masked.find("://");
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
    // What the mask keeps of the server's part holds no blank or control
    // character: there a user name may read as a host.
    const std::size_t pathBegin = masked.find_first_of("/?#", hostBegin);
    for (std::size_t i = 0; i < std::min(pathBegin, masked.size()); ++i) {
        const auto c = static_cast<unsigned char>(masked[i]);
        if (c < 0x20 || c == 0x7f || (c == ' ' && masked.compare(i, 4, " ***") != 0))
            std::abort();
    }
    return 0;
}
