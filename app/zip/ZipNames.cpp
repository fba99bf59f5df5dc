/*
 * Prepares the path names stored in a zip archive for display and for use below a folder.
 * zipNameAsUtf8 settles the encoding, makeSafeZipName strips prefixes until none is left, and
 * containedZipPath splits a path into folder names or refuses it. The last two treat ".."
 * differently: one cuts away a climb with what stands before it, the other rejects the whole path.
 * Both compare single bytes, which suits UTF-8, as the bytes of its longer sequences are 0x80 or
 * above and never look like a separator, dot or colon.
 */
#include "app/zip/ZipNames.h"

namespace {
bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool hasDrivePrefix(const std::string& path)
{
    // There is no check for a letter: a colon as the second byte is enough, so "1:x" counts as
    // well as "C:x".
    return path.size() >= 2 && path[1] == ':';
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isValidUtf8(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        char32_t code = 0;
        // The smallest code point that needs this length. C0 AF decodes to 0x2F, below 0x80, and
        // is rejected as overlong.
        char32_t least = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if ((lead & 0xe0) == 0xc0) {
            extra = 1, code = lead & 0x1f, least = 0x80;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2, code = lead & 0x0f, least = 0x800;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra, so that index must exist.
        if (i + extra >= text.size())
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3f);
        }
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        // Three bytes are enough here, as the table's values stay below 0x10000: 0x2502 becomes E2
        // 94 82.
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Code page 437's upper half.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0};

// One step of the clean-up; false when nothing applied.
bool dropUnsafePrefix(std::string& name)
{
    if (hasDrivePrefix(name)) {
        name.erase(0, 2);
        return true;
    }
    if (!name.empty() && isSeparator(name[0])) {
        name.erase(0, 1);
        return true;
    }
    for (const char* climb : {"\\..\\", "\\../", "/../", "/..\\"}) {
        const auto at = name.find(climb);
        if (at != std::string::npos) {
            name.erase(0, at + 4);
            return true;
        }
    }
    return false;
}
} // namespace

std::string makeSafeZipName(std::string name)
{
    // One removal can expose the next: "C:\a\..\D:\b" loses "C:", "\", "a\..\", "D:" and "\",
    // which leaves "b". Each step shortens the name, so the loop ends.
    while (dropUnsafePrefix(name)) { }
    return name;
}

std::string zipNameAsUtf8(const std::string& stored)
{
    // One bad byte sends the whole name through code page 437. A lone 0x82 is entry 2 of the
    // table, 0x00E9, and is written as C3 A9.
    if (isValidUtf8(stored))
        return stored;
    std::string out;
    out.reserve(stored.size() * 2);
    for (char c : stored) {
        const auto byte = static_cast<unsigned char>(c);
        appendUtf8(out, byte < 0x80 ? char32_t(byte) : char32_t(kCp437High[byte - 0x80]));
    }
    return out;
}

bool isAbsoluteZipPath(const std::string& path)
{
    return !path.empty() && isSeparator(path[0]);
}

std::optional<std::vector<std::string>> containedZipPath(const std::string& relative)
{
    if (isAbsoluteZipPath(relative) || hasDrivePrefix(relative))
        return std::nullopt;
    std::vector<std::string> components;
    std::string part;
    auto finish = [&]() {
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            components.push_back(part);
        part.clear();
        return true;
    };
    for (char c : relative) {
        if (!isSeparator(c)) {
            part += c;
            continue;
        }
        if (!finish())
            return std::nullopt;
    }
    // The last component has no separator behind it to trigger this check. "a//./b" gives "a" and
    // "b"; an empty path gives an empty list, not a refusal.
    if (!finish())
        return std::nullopt;
    return components;
}
