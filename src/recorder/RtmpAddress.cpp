#include "src/recorder/RtmpAddress.h"

namespace {
constexpr const char* kMask = "***";
}

std::string maskRtmpUrl(const std::string& url)
{
    std::string head = url;
    std::string tail;
    const auto space = url.find_first_of(" \t");
    if (space != std::string::npos) {
        head = url.substr(0, space);
        tail = std::string(" ") + kMask;
    }
    const auto scheme = head.find("://");
    const std::size_t hostBegin = scheme == std::string::npos ? 0 : scheme + 3;
    // The host ends at the path, a query or a fragment, whichever comes
    // first: a key may follow the host directly ("rtmp://host?key=...").
    std::size_t hostEnd = head.find_first_of("/?#", hostBegin);
    if (hostEnd == std::string::npos)
        hostEnd = head.size();
    std::string authority = head.substr(hostBegin, hostEnd - hostBegin);
    const auto at = authority.rfind('@');
    if (at != std::string::npos)
        authority = std::string(kMask) + authority.substr(at);
    std::string result = head.substr(0, hostBegin) + authority;
    if (hostEnd < head.size() && head[hostEnd] != '/')
        return result + head[hostEnd] + kMask + tail;
    if (hostEnd < head.size()) {
        // The application is the first path segment; what follows names the
        // stream, or is a query.
        const std::size_t appBegin = hostEnd + 1;
        std::size_t appEnd = head.find_first_of("/?#", appBegin);
        if (appEnd == std::string::npos)
            appEnd = head.size();
        result += head.substr(hostEnd, appEnd - hostEnd);
        if (appEnd < head.size())
            result += head[appEnd] + std::string(kMask);
    }
    return result + tail;
}
