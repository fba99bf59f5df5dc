/*
 * Splits versions at their dots into numbers and compares these from the left; the other two
 * checks rest on the same parser. By number "3.10" is newer than "3.9", which a text comparison
 * would reverse.
 */
#include "launcher/updater/VersionOrder.h"

#include <charconv>
#include <optional>
#include <vector>

namespace {

std::optional<std::vector<unsigned long>> parts(std::string_view v)
{
    std::vector<unsigned long> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = v.find('.', start);
        const std::string_view piece = v.substr(start, dot == std::string_view::npos ? v.npos : dot - start);
        unsigned long n = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), n);
        // Refuses empty parts ("3..1", "3.1."), trailing characters ("3.1a") and numbers too large
        // for the type.
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size())
            return std::nullopt;
        out.push_back(n);
        if (dot == std::string_view::npos)
            return out;
        start = dot + 1;
    }
}

} // namespace

bool VersionOrder::isSame(std::string_view a, std::string_view b)
{
    // isNewer is also false for malformed text, so two unreadable versions would pass as the same
    // without the first two tests.
    return wellFormed(a) && wellFormed(b) && !isNewer(a, b) && !isNewer(b, a);
}

bool VersionOrder::wellFormed(std::string_view v)
{
    return parts(v).has_value();
}

bool VersionOrder::isNewer(std::string_view candidate, std::string_view installed)
{
    const auto c = parts(candidate);
    if (!c)
        return false;
    if (installed.empty())
        return true;
    const auto i = parts(installed);
    if (!i)
        return false;
    const std::size_t n = std::max(c->size(), i->size());
    // The first difference decides. "3.1" and "3.1.0" run through to the end, and neither is
    // newer.
    for (std::size_t k = 0; k < n; ++k) {
        const unsigned long a = k < c->size() ? (*c)[k] : 0;
        const unsigned long b = k < i->size() ? (*i)[k] : 0;
        if (a != b)
            return a > b;
    }
    return false;
}
