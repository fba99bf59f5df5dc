// The push address check beside librtmp's own parser: any address the push
// takes goes to the host and port the push believes. librtmp reads what
// RTMP_SetupURL hands its parser, the text before the first space (the rest
// are its options, which name no server but a proxy, and a proxy is refused
// after the parse), and the push connects to the host and port it read.
#include "src/recorder/RtmpAddress.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        RTMP_LogSetLevel(RTMP_LOGCRIT);
        return true;
    }();
    (void)quiet;
    // The push is handed a C string: the text ends at its first zero byte.
    const auto* text = reinterpret_cast<const char*>(data);
    const std::string typed(text, strnlen(text, size));
    const RtmpAddress address = RtmpAddress::read(typed);
    if (address.fault != RtmpAddress::Fault::None)
        return 0;
    // What is handed on is what was typed, less blanks at its ends.
    if (address.text.size() > RtmpAddress::kMaxLength || typed.find(address.text) == std::string::npos)
        std::abort();
    const std::string url = address.text.substr(0, address.text.find(' '));
    int protocol = 0;
    AVal host {};
    AVal playpath {};
    AVal app {};
    unsigned port = 0;
    const bool parsed = RTMP_ParseURL(url.c_str(), &protocol, &host, &port, &playpath, &app);
    std::free(playpath.av_val);
    // An address librtmp cannot read, or one it would carry through its HTTP
    // tunnel or its own encryption, connects nowhere.
    if (!parsed || (protocol & (RTMP_FEATURE_HTTP | RTMP_FEATURE_ENC | RTMP_FEATURE_MFP)) != 0)
        return 0;
    const std::string librtmpHost = host.av_val ? std::string(host.av_val, std::size_t(host.av_len)) : std::string();
    if (librtmpHost != address.host || port != address.port)
        std::abort();
    return 0;
}
