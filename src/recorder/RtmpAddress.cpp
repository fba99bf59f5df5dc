#include "src/recorder/RtmpAddress.h"

#include <algorithm>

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
    std::size_t hostBegin = scheme == std::string::npos ? 0 : scheme + 3;
    std::string result = head.substr(0, hostBegin);
    // A login runs to the last '@' before the path, a '?' or '#' in it
    // included (see rtmpUrlHasLogin). Where it holds one of those, what
    // follows its '@' may be the rest of a query: all of it is masked.
    const std::size_t pathBegin = std::min(head.find('/', hostBegin), head.size());
    const auto at = pathBegin > hostBegin ? head.rfind('@', pathBegin - 1) : std::string::npos;
    if (at != std::string::npos && at >= hostBegin) {
        const bool plain = head.find_first_of("?#", hostBegin) > at;
        result += plain ? std::string(kMask) + '@' : std::string(kMask);
        hostBegin = plain ? at + 1 : pathBegin;
    }
    // The host ends at the path, a query or a fragment, whichever comes
    // first: a key may follow the host directly ("rtmp://host?key=...").
    std::size_t hostEnd = head.find_first_of("/?#", hostBegin);
    if (hostEnd == std::string::npos)
        hostEnd = head.size();
    // A port that is not a number may hold a login written another way
    // ("user:pass%40host"): the whole host part is masked then.
    const std::string hostPart = head.substr(hostBegin, hostEnd - hostBegin);
    result += rtmpUrlPortIsWhole("rtmp://" + hostPart) ? hostPart : std::string(kMask);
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

bool rtmpUrlHasLogin(const std::string& url)
{
    const std::string head = url.substr(0, url.find_first_of(" \t"));
    const auto scheme = head.find("://");
    const std::size_t hostBegin = scheme == std::string::npos ? 0 : scheme + 3;
    // librtmp's host and port run up to the first '/', whatever comes
    // before it (a '?' included): an '@' anywhere there is a login.
    const std::size_t hostEnd = std::min(head.find('/', hostBegin), head.size());
    return head.find('@', hostBegin) < hostEnd;
}

bool rtmpUrlPortIsWhole(const std::string& url)
{
    const std::string head = url.substr(0, url.find_first_of(" \t"));
    const auto scheme = head.find("://");
    const std::size_t hostBegin = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t hostEnd = std::min(head.find('/', hostBegin), head.size());
    const std::size_t colon = head.find(':', hostBegin);
    if (colon >= hostEnd)
        return true;
    const std::string port = head.substr(colon + 1, hostEnd - colon - 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    const int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}
