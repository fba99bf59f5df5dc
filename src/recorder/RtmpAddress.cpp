#include "src/recorder/RtmpAddress.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kMask = "***";

// One character of UTF-8 text: where it begins, how many bytes it takes and
// its code point. A byte that begins no well-formed sequence is a character
// of its own, U+FFFD.
struct Character {
    std::size_t at;
    std::size_t length;
    char32_t code;
};

Character characterAt(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return {at, 1, lead};
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
        : lead >= 0xE0 && lead <= 0xEF                      ? 3
        : lead >= 0xF0 && lead <= 0xF4                      ? 4
                                                            : 0;
    if (length == 0 || at + length > text.size())
        return {at, 1, 0xFFFD};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80)
            return {at, 1, 0xFFFD};
        code = (code << 6) | (next & 0x3F);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF)
        return {at, 1, 0xFFFD};
    return {at, length, code};
}

// Blanks, line ends and other control characters, and the spaces that text
// copied from a page or typed on a Chinese keyboard brings along: no-break,
// ideographic, zero-width spaces and the byte-order mark. None of them
// belongs in a server's name, nor at either end of an address.
bool blankOrControl(char32_t c)
{
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200D) || c == 0x2028
        || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

// Where the first blank or control character in [from, to) of text begins;
// `to` when there is none.
std::size_t findBlank(const std::string& text, std::size_t from, std::size_t to)
{
    for (std::size_t at = from; at < to;) {
        const Character c = characterAt(text, at);
        if (blankOrControl(c.code))
            return at;
        at += c.length;
    }
    return to;
}

// The text without the blanks and control characters at its ends.
std::string trimmed(const std::string& text)
{
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const Character c = characterAt(text, at);
        if (!blankOrControl(c.code)) {
            begin = std::min(begin, at);
            end = at + c.length;
        }
        at += c.length;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string();
}

// Where the host begins: after the first "://", as librtmp finds it.
std::size_t hostBeginIn(const std::string& text)
{
    const auto scheme = text.find("://");
    return scheme == std::string::npos ? 0 : scheme + 3;
}

// librtmp's host and port run from the scheme up to the first '/', whatever
// comes before it (a '?' included).
std::size_t pathBeginIn(const std::string& text, std::size_t hostBegin)
{
    return std::min(text.find('/', hostBegin), text.size());
}

// Whether a port, as written after the host's ':', is a whole number from 1
// to 65535 and nothing else.
bool portIsWhole(const std::string& port)
{
    if (port.empty() || port.size() > 5
        || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    const int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

// An IPv6 address in brackets, or bare: two colons or more among hex digits
// and dots ("fe80::1", "::ffff:192.0.2.1").
bool isIpv6(const std::string& server)
{
    if (!server.empty() && server.front() == '[')
        return true;
    return std::count(server.begin(), server.end(), ':') >= 2 && std::all_of(server.begin(), server.end(), [](char c) {
        return c == ':' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
}

// Whether every word after the space at `blank` names one of librtmp's
// options ("name=value", the name in letters), as librtmp reads them.
bool onlyOptionsAfter(const std::string& text, std::size_t blank)
{
    for (std::size_t at = blank; at < text.size();) {
        at = text.find_first_not_of(' ', at);
        if (at == std::string::npos)
            break;
        std::size_t name = at;
        while (name < text.size() && ((text[name] >= 'a' && text[name] <= 'z') || (text[name] >= 'A' && text[name] <= 'Z')))
            ++name;
        if (name == at || name >= text.size() || text[name] != '=')
            return false;
        at = text.find(' ', name);
    }
    return true;
}

// The path of an address, from its first '/' to the first blank: the
// application is kept, what follows it (the stream name or a query) and the
// options after the blank are masked.
std::string maskedPath(const std::string& head, std::size_t slash, bool options)
{
    std::string result;
    if (slash < head.size()) {
        const std::size_t appBegin = slash + 1;
        std::size_t appEnd = head.find_first_of("/?#", appBegin);
        if (appEnd == std::string::npos)
            appEnd = head.size();
        result += head.substr(slash, appEnd - slash);
        if (appEnd < head.size())
            result += head[appEnd] + std::string(kMask);
    }
    return options ? result + ' ' + kMask : result;
}

} // namespace

std::string maskRtmpUrl(const std::string& url)
{
    const std::string text = trimmed(url);
    std::size_t hostBegin = hostBeginIn(text);
    const std::size_t pathBegin = pathBeginIn(text, hostBegin);
    // The options librtmp takes after a blank (or what a reader takes for
    // them) are masked whole.
    const std::size_t blank = findBlank(text, 0, text.size());
    const bool options = blank < text.size();
    if (blank < pathBegin) {
        // The blank stands in front of the path: librtmp's host ends there,
        // a reader's does not, and either may be a user name.
        const auto scheme = text.find("://");
        const bool schemeKept = scheme != std::string::npos && scheme + 3 <= blank;
        const std::size_t pathEnd = findBlank(text, pathBegin, text.size());
        return (schemeKept ? text.substr(0, hostBegin) : std::string()) + kMask
            + maskedPath(text.substr(0, pathEnd), pathBegin, pathEnd < text.size());
    }
    const std::string head = text.substr(0, blank);
    std::string result = head.substr(0, hostBegin);
    // A login runs to the last '@' before the path, a '?' or '#' in it
    // included. Where it holds one of those, what follows its '@' may be the
    // rest of a query: all of it is masked.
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
    const auto colon = hostPart.find(':');
    const bool portWhole = colon == std::string::npos || portIsWhole(hostPart.substr(colon + 1));
    result += portWhole ? hostPart : std::string(kMask);
    if (hostEnd < head.size() && head[hostEnd] != '/')
        return result + head[hostEnd] + kMask + (options ? std::string(" ") + kMask : std::string());
    return result + maskedPath(head, hostEnd, options);
}

RtmpAddress RtmpAddress::read(const std::string& typed)
{
    RtmpAddress address;
    address.text = trimmed(typed);
    const std::string& text = address.text;
    const std::size_t hostBegin = hostBeginIn(text);
    const std::size_t pathBegin = pathBeginIn(text, hostBegin);
    // librtmp reads the text before the first space, and all of it up to the
    // first '/': what stands in front of the path must be read alike. A
    // space there may only part an address without a path from librtmp's
    // options ("rtmp://host:1935 app=live playpath=key"), each word after it
    // naming one, so that nothing a reader could take for the host or a
    // login stands behind it.
    std::size_t serverEnd = pathBegin;
    if (const std::size_t blank = findBlank(text, 0, pathBegin); blank < pathBegin) {
        if (text[blank] != ' ' || blank < hostBegin || !onlyOptionsAfter(text, blank)) {
            address.fault = Fault::BlankBeforePath;
            return address;
        }
        serverEnd = blank;
    }
    const std::string server = text.substr(hostBegin, serverEnd - hostBegin);
    const auto colon = server.find(':');
    if (server.find('@') != std::string::npos)
        address.fault = Fault::Login;
    else if (isIpv6(server))
        address.fault = Fault::Ipv6;
    else if (colon != std::string::npos && !portIsWhole(server.substr(colon + 1)))
        address.fault = Fault::PortNotWhole;
    else if (text.size() > kMaxLength)
        address.fault = Fault::TooLong;
    if (address.fault != Fault::None)
        return address;
    address.host = server.substr(0, colon);
    address.port = colon == std::string::npos ? 0 : unsigned(std::stoi(server.substr(colon + 1)));
    return address;
}
