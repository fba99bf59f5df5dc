/*
 * Parses LRC lyrics into a list sorted by time and finds the line for a playing position. Load
 * reads the file and passes its bytes to LoadBytes, which chooses the UTF-16 or the eight-bit
 * reader by the first two bytes. Both readers cut the data into lines for parseLine, which sorts
 * tags into header fields and times and stores lyrics through addLine. Header tags count only
 * until the first lyric is stored, so an offset must come before the times it is to shift.
 */
#include "src/overlays/CLyric.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cwctype>
#include <functional>
#include <iconv.h>

namespace {

constexpr int kMaxTagChars = 29;
// Nine digits keep the sums in 64 bits: 999999999 minutes are about 6 * 10^13 milliseconds.
constexpr int kMaxNumberChars = 9;

// Checks lead bytes and the number of continuation bytes. Lead bytes 0xC0 and 0xC1, which could
// only start overlong forms, are refused, as are those above 0xF4.
bool validUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        int extra = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2)
            extra = 1;
        else if ((c & 0xF0) == 0xE0)
            extra = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
            extra = 3;
        else
            return false;
        // A character cut off at the end of the string makes it invalid, and the loop below never
        // reads past the end.
        if (extra > 0 && i + std::size_t(extra) >= s.size())
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += std::size_t(extra) + 1;
    }
    return true;
}

// GBK through iconv; bytes that do not decode are left out.
std::wstring fromGbk(const std::string& s)
{
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(s.data(), qsizetype(s.size())).toStdWString();
    // A two-byte GBK character takes at most three bytes in UTF-8, so the output cannot run out of
    // room.
    std::string out(s.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(s.data());
    std::size_t inLeft = s.size();
    char* outPtr = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        // iconv moves the pointers past what it converted, even when it fails. The loop therefore
        // resumes at the bad byte, skips just that one and goes on.
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != std::size_t(-1))
            break;
        if (errno == EILSEQ || errno == EINVAL) {
            ++in;
            --inLeft;
        } else {
            break;
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return QString::fromUtf8(out.data(), qsizetype(out.size())).toStdWString();
}

// Called for each line, so the choice between UTF-8 and GBK is made line by line. Plain ASCII
// passes as UTF-8.
std::wstring decodeEightBit(const std::string& s)
{
    if (validUtf8(s))
        return QString::fromUtf8(s.data(), qsizetype(s.size())).toStdWString();
    return fromGbk(s);
}

bool startsWithNoCase(const std::wstring& s, const wchar_t* prefix)
{
    std::size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size() || std::towlower(s[i]) != std::towlower(prefix[i]))
            return false;
    }
    return true;
}

// Leading decimal digits of s as a non-negative number (at most 9 digits fit).
std::int64_t leadingNumber(const std::wstring& s)
{
    std::int64_t v = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9')
            break;
        v = v * 10 + (c - L'0');
    }
    return v;
}

// Skips blanks, takes one optional sign and then at most nine digits: " +500" gives 500, "-20x"
// gives -20, and text without digits gives 0.
std::int32_t signedNumber(const std::wstring& s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == L' ' || s[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == L'-' || s[i] == L'+')) {
        negative = s[i] == L'-';
        ++i;
    }
    const std::int64_t v = std::min<std::int64_t>(leadingNumber(s.substr(i, kMaxNumberChars)), INT32_MAX);
    return static_cast<std::int32_t>(negative ? -v : v);
}

bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Reads a file or a byte string one byte at a time; -1 at the end.
using ByteSource = std::function<int()>;

} // namespace

CLyric::CLyric()
{
    clear();
}

void CLyric::clear()
{
    artist.clear();
    title.clear();
    album.clear();
    author.clear();
    key.clear();
    offset = 0;
    lineCount_ = 0;
    extraOffset_ = 0;
    loaded_ = false;
    lines_.clear();
    inHeader_ = true;
}

// A file that cannot be opened or has fewer than two bytes gives false and leaves the object
// cleared and not loaded.
bool CLyric::Load(const std::wstring& path, std::int32_t extraOffset)
{
    clear();
    extraOffset_ = extraOffset;
    const QByteArray local = QString::fromStdWString(path).toLocal8Bit();
    std::FILE* f = std::fopen(local.constData(), "rb");
    if (!f)
        return false;
    // Lines beyond the limit are never read, so the file is read as a
    // stream rather than whole.
    std::string head(2, '\0');
    if (std::fread(head.data(), 1, 2, f) != 2) {
        std::printf("CLyric::Load: read file %s failed!\r\n", local.constData());
        std::fclose(f);
        return false;
    }
    std::string bytes = head;
    char buffer[4096];
    std::size_t got = 0;
    // The line limit bounds what is kept: at most 5000 lines of 512 units.
    constexpr std::size_t kReadLimit = std::size_t(kMaxLines + 1) * (kMaxLineUnits + 1) * 2 * 4;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() < kReadLimit)
        bytes.append(buffer, got);
    std::fclose(f);
    // LoadBytes clears once more, so the extra offset has to be passed on.
    LoadBytes(bytes, extraOffset);
    return true;
}

void CLyric::LoadBytes(const std::string& bytes, std::int32_t extraOffset)
{
    clear();
    extraOffset_ = extraOffset;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE)
        readUtf16(bytes);
    else
        readEightBit(bytes);
    loaded_ = true;
}

void CLyric::readUtf16(const std::string& bytes)
{
    std::size_t pos = 2;
    // Two bytes are needed for a unit, so an odd last byte is ignored. The limit counts stored
    // lyrics, not lines of the file.
    while (pos + 1 < bytes.size() && lineCount_ < kMaxLines) {
        // As a wide-line read with a 512-unit buffer: up to 511 units, or
        // through the line feed.
        std::u16string units;
        // The rest of an overlong line is read as the next line, unlike in the eight-bit reader.
        while (pos + 1 < bytes.size() && int(units.size()) < kMaxLineUnits) {
            const char16_t u = char16_t(static_cast<unsigned char>(bytes[pos]))
                | char16_t(static_cast<unsigned char>(bytes[pos + 1]) << 8);
            pos += 2;
            units.push_back(u);
            if (u == u'\n')
                break;
        }
        // The line feed goes first, because the carriage return stands before it.
        if (!units.empty() && units.back() == u'\n')
            units.pop_back();
        if (!units.empty() && units.back() == u'\r')
            units.pop_back();
        parseLine(QString::fromUtf16(units.data(), qsizetype(units.size())).toStdWString(), false);
    }
}

void CLyric::readEightBit(const std::string& bytes)
{
    std::size_t pos = 0;
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    while (pos < bytes.size() && lineCount_ < kMaxLines) {
        std::string line;
        while (pos < bytes.size()) {
            const char c = bytes[pos++];
            // Either character ends a line, so "\r\n" yields an extra empty line, which holds no
            // tags and adds nothing.
            if (c == '\n' || c == '\r')
                break;
            // Bytes beyond the limit are consumed but dropped, so they do not start a line of
            // their own.
            if (int(line.size()) < kMaxLineUnits)
                line.push_back(c);
        }
        parseLine(decodeEightBit(line), true);
    }
}

// Only the leading letters are compared; the character after them is skipped unchecked as the
// separator. "ti:Song" sets the title to "Song", and "offset:-200" sets the offset to -200.
bool CLyric::headerTag(const std::wstring& tag)
{
    auto after = [&](std::size_t n) { return tag.size() > n ? tag.substr(n) : std::wstring(); };
    if (startsWithNoCase(tag, L"ar"))
        artist = after(3);
    else if (startsWithNoCase(tag, L"ti"))
        title = after(3);
    else if (startsWithNoCase(tag, L"al"))
        album = after(3);
    else if (startsWithNoCase(tag, L"by"))
        author = after(3);
    else if (startsWithNoCase(tag, L"offset"))
        offset = signedNumber(after(7));
    else if (startsWithNoCase(tag, L"key"))
        key = after(4);
    else
        return false;
    return true;
}

// Splits at the last colon and at the last dot after it. "01:02.5" is 60000 + 2000 + 500 = 62500
// ms, and with an offset of 500 it becomes 62000. False means the tag is not a time, because
// minutes or seconds start with something other than a digit.
bool CLyric::timeTag(const std::wstring& tag, std::uint32_t& time) const
{
    const std::size_t colon = tag.rfind(L':');
    std::wstring minutes = colon == std::wstring::npos ? std::wstring() : tag.substr(0, colon);
    std::wstring rest = colon == std::wstring::npos ? tag : tag.substr(colon + 1);
    const std::size_t dot = rest.rfind(L'.');
    std::wstring seconds = dot == std::wstring::npos ? rest : rest.substr(0, dot);
    const std::wstring fraction = dot == std::wstring::npos ? std::wstring() : rest.substr(dot + 1);
    minutes = minutes.substr(0, kMaxNumberChars);
    seconds = seconds.substr(0, kMaxNumberChars);
    if ((!minutes.empty() && !isDigit(minutes[0])) || (!seconds.empty() && !isDigit(seconds[0])))
        return false;
    const std::int64_t m = leadingNumber(minutes);
    const std::int64_t s = leadingNumber(seconds);
    std::int64_t f = 0;
    const bool allDigits = std::all_of(fraction.begin(), fraction.end(), isDigit);
    if (allDigits) {
        // Longer fractions count as none; reading them whole could overflow.
        const std::int64_t v = fraction.size() <= 3 ? leadingNumber(fraction) : 0;
        // The fraction is scaled by its length: "5" is 500 ms, "05" is 50 ms and "005" is 5 ms.
        if (fraction.size() == 1)
            f = v * 100;
        else if (fraction.size() == 2)
            f = v * 10;
        else if (fraction.size() == 3)
            f = v;
    }
    std::int64_t t = m * 60000 + s * 1000 + f;
    t = t - offset - extraOffset_;
    // Offsets may push a time below zero, which the unsigned result could not hold.
    if (t < 1)
        t = 0;
    time = static_cast<std::uint32_t>(std::min<std::int64_t>(t, UINT32_MAX));
    return true;
}

// Works in two passes: the first collects the tags with their texts, so that the second can look
// ahead for a text shared by several times.
void CLyric::parseLine(const std::wstring& line, bool eightBit)
{
    // Each tag with the text that follows it up to the next complete tag.
    struct Tag {
        std::wstring name;
        std::wstring text;
    };
    std::vector<Tag> tags;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = line.find(L'[', pos);
        if (open == std::wstring::npos)
            break;
        const std::size_t close = line.find(L']', open + 1);
        if (close == std::wstring::npos)
            break;
        std::size_t end = line.size();
        // A bracket that is never closed is part of the text: "[00:01.00]la [la" keeps "la [la".
        const std::size_t next = line.find(L'[', close + 1);
        if (next != std::wstring::npos && line.find(L']', next + 1) != std::wstring::npos)
            end = next;
        Tag tag;
        tag.name = line.substr(open + 1, close - open - 1);
        tag.text = line.substr(close + 1, end - close - 1);
        if (eightBit && int(tag.text.size()) > kMaxAnsiTextChars)
            tag.text.resize(kMaxAnsiTextChars);
        tags.push_back(std::move(tag));
        pos = close + 1;
    }
    for (std::size_t i = 0; i < tags.size() && lineCount_ < kMaxLines; ++i) {
        if (tags[i].name.size() < 2)
            continue;
        // The cut applies to header values too: after "ti:" 26 characters of the title remain.
        const std::wstring name = tags[i].name.substr(0, kMaxTagChars);
        if (inHeader_ && headerTag(name))
            continue;
        std::uint32_t time = 0;
        if (!timeTag(name, time))
            continue;
        // In "[00:01.00][00:05.00]la" the first tag has no text of its own and borrows "la", so
        // the line is stored at both 1000 and 5000 ms.
        std::wstring text = tags[i].text;
        for (std::size_t j = i + 1; text.empty() && j < tags.size(); ++j)
            text = tags[j].text;
        addLine(time, text);
    }
}

// Keeps lines_ sorted, which lineAt relies on.
void CLyric::addLine(std::uint32_t time, const std::wstring& text)
{
    // Empty lines before the first real lyric are dropped, and the header stays open.
    if (lineCount_ == 0 && lines_.empty() && text.empty())
        return;
    if (lines_.empty() || time >= lines_.back().time) {
        lines_.push_back(Line {time, text});
    } else {
        // Inserting after equal times keeps lines with the same time in the order they were read.
        const auto at = std::upper_bound(
            lines_.begin(), lines_.end(), time, [](std::uint32_t t, const Line& l) { return t < l.time; });
        lines_.insert(at, Line {time, text});
    }
    ++lineCount_;
    inHeader_ = false;
}

// With lines at 1000 and 5000 ms and `first` 0, time 3000 gives 0 and time 500 gives -1. The walk
// never goes back before `first`, so after a jump to an earlier time the caller has to pass a
// smaller one.
std::int32_t CLyric::lineAt(std::uint32_t time, std::int32_t first) const
{
    if (time == 0 || lines_.empty())
        return -1;
    const std::int32_t n = static_cast<std::int32_t>(lines_.size());
    for (std::int32_t i = std::max(first, 0); i < n; ++i) {
        if (lines_[std::size_t(i)].time > time)
            return i - 1;
    }
    return n - 1;
}

// An index outside the list, such as the -1 of lineAt, gives false and leaves `out` alone.
bool CLyric::lineText(std::int32_t index, Line& out) const
{
    if (index < 0 || index >= static_cast<std::int32_t>(lines_.size()))
        return false;
    out = lines_[std::size_t(index)];
    return true;
}
