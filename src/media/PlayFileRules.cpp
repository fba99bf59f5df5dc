/*
 * Pure, stateless conversions between what callers hand in and the values a LibVLC player works
 * with. Paths and device names pass through one shared UTF-8 encoder, but only paths have their
 * backslashes turned. The numeric rules settle unknown lengths and rates before any division or
 * scaling.
 */
#include "src/media/PlayFileRules.h"

namespace {

// Expects a code point already filtered by the caller. The lead byte takes the top bits and each
// following byte six more: U+97F3 becomes E9 9F B3.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8(const std::wstring& text, bool slashes)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t w : text) {
        const auto c = static_cast<char32_t>(w);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        appendUtf8(out, slashes && c == U'\\' ? U'/' : c);
    }
    return out;
}

} // namespace

int PlayFileRules::sinkRate(int chosen, double fileRate)
{
    // Containers state 30 a second as 29.97 or 30.05 alike.
    constexpr double kLeeway = 0.5;
    if (fileRate <= 0 || chosen + kLeeway < fileRate)
        return chosen;
    // A 29.97 file with 30 chosen gives 60; a 60 file returns earlier with 30.
    return int(fileRate * 2 + 0.5);
}

std::string PlayFileRules::mediaPath(const std::wstring& path)
{
    return utf8(path, true);
}

std::optional<std::string> PlayFileRules::wantedOutputDevice(const std::wstring& displayName)
{
    return wantedOutputDevice(utf8(displayName, false));
}

std::optional<std::string> PlayFileRules::wantedOutputDevice(const std::string& displayName)
{
    static const std::string pulse = "@device:pulse:";
    if (displayName.compare(0, pulse.size(), pulse) == 0) {
        const std::string sink = displayName.substr(pulse.size(), kDeviceTextBytes - 1);
        if (sink.empty() || sink == kDefaultSink)
            return std::nullopt;
        return sink;
    }
    const auto mark = displayName.find("}\\");
    if (mark == std::string::npos || mark == 0)
        return std::nullopt;
    std::string text = displayName.substr(mark + 2, kDeviceTextBytes - 1);
    // Must precede the prefix cut, which would leave "tSound Device" of this name.
    if (text == "Default DirectSound Device")
        return std::string("Default");
    // Renderer names read "DirectSound: <device>" after the category.
    static constexpr std::size_t kPrefix = 13;
    // Only the length is checked, not the prefix's wording; exactly 13 bytes would leave an empty
    // name.
    if (text.size() <= kPrefix)
        return std::nullopt;
    return text.substr(kPrefix);
}

QString PlayFileRules::trackName(int counter, int id)
{
    return QString::fromUtf8("音轨%1,id:%2").arg(counter).arg(id);
}

int PlayFileRules::clampVolume(int level)
{
    return level < 0 ? 0 : (level > 100 ? 100 : level);
}

int PlayFileRules::wholeSeconds(std::int64_t milliseconds)
{
    return milliseconds <= 0 ? 0 : static_cast<int>(milliseconds / 1000);
}

int PlayFileRules::positionSeconds(float fraction, std::int64_t lengthMs)
{
    // The negated comparison also turns a NaN fraction into 0.
    if (lengthMs <= 0 || !(fraction > 0.0f))
        return 0;
    // Truncates twice: 0.5 of 5000 ms is 2500 ms, hence 2 seconds.
    return static_cast<int>(static_cast<std::int64_t>(fraction * static_cast<double>(lengthMs)) / 1000);
}

std::optional<float> PlayFileRules::seekFraction(int seconds, std::int64_t lengthMs)
{
    if (lengthMs <= 0)
        return std::nullopt;
    // Multiplying by 1000.0 keeps the product out of int range limits; 30 seconds of 120000 ms
    // gives 0.25. The result is not clamped, so a time past the end exceeds 1.
    return static_cast<float>(seconds * 1000.0 / static_cast<double>(lengthMs));
}
