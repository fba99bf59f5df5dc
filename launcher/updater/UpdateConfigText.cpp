/*
 * Looks values up by searching the text itself, without building a table, and cuts the notes out
 * of a comment body. Searches run on a lower-cased copy, and the offsets found there are applied
 * to the text in its own case; this holds because lowerAscii() changes bytes in place and keeps
 * the length. The first section of a name and the first matching key in it win.
 */
#include "launcher/updater/UpdateConfigText.h"

#include <vector>

namespace {

std::string lowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string withoutCr(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != '\r')
            out.push_back(c);
    return out;
}

// The views point into `s`, which must outlive them. A text ending in LF yields a last empty line,
// and an empty text yields one empty line.
std::vector<std::string_view> splitLines(std::string_view s)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= s.size()) {
        const std::size_t end = s.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(s.substr(start));
            break;
        }
        lines.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string joinCrLf(const std::vector<std::string_view>& lines, std::size_t from, std::size_t to)
{
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (i > from)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}

} // namespace

std::string UpdateConfigText::value(std::string_view text, std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::size_t limit)
{
    const std::string header = "\n[" + lowerAscii(section) + "]\n";
    // The leading LF lets a header or key on the first line match; the
    // trailing LF and "[" end the last section.
    const std::string work = "\n" + withoutCr(text) + "\n[";
    const std::string lower = lowerAscii(work);

    // The header must be a whole line: a blank before "[" or after "]" keeps it from matching.
    const std::size_t headerAt = lower.find(header);
    if (headerAt == std::string::npos)
        return std::string(defaultValue);
    const std::size_t bodyStart = headerAt + header.size();
    // The header's own closing LF may be the LF that starts the next section.
    const std::size_t bodyEnd = lower.find("\n[", bodyStart - 1);
    // When "[a]" is followed directly by "[b]", bodyEnd is bodyStart - 1; the length is then taken
    // as 0 instead of wrapping round.
    const std::string body = "\n" + work.substr(bodyStart, bodyEnd < bodyStart ? 0 : bodyEnd - bodyStart) + "\n";

    std::string result;
    if (!key.empty()) {
        // The "=" must follow the key at once, and the LF in front keeps "name" from matching
        // inside "filename=".
        const std::string needle = "\n" + lowerAscii(key) + "=";
        const std::size_t at = lowerAscii(body).find(needle);
        if (at == std::string::npos)
            return std::string(defaultValue);
        const std::size_t from = at + needle.size();
        result = body.substr(from, body.find('\n', from) - from);
    } else {
        // Blank lines at both ends of the section are dropped; those in between stay.
        const std::size_t first = body.find_first_not_of('\n');
        if (first != std::string::npos) {
            const std::size_t last = body.find_last_not_of('\n');
            for (char c : std::string_view(body).substr(first, last - first + 1)) {
                if (c == '\n')
                    result += "\r\n";
                else
                    result.push_back(c);
            }
        }
    }
    // In a section body each line break counts as two characters here.
    if (result.size() > limit)
        return std::string(defaultValue);
    return result;
}

std::string UpdateConfigText::notes(std::string_view commentBody)
{
    const std::string text = withoutCr(commentBody);
    const std::vector<std::string_view> lines = splitLines(text);
    // Starts past the end, so without a "b" line the second loop does not run. That loop begins
    // after "b", so an earlier "e" is passed over.
    std::size_t begin = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "b") {
            begin = i;
            break;
        }
    }
    for (std::size_t i = begin + 1; i < lines.size(); ++i)
        if (lines[i] == "e")
            return joinCrLf(lines, begin + 1, i);
    return {};
}
