#include "platform/win32/ProfileFile.h"

#include "platform/basekit/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

namespace {

using ov::common::tools::utf16_to_utf8;
using ov::common::tools::utf8_to_utf16;

// Writers in several threads of one process must not interleave their
// read-modify-write of the same file.
std::mutex& fileMutex()
{
    static std::mutex m;
    return m;
}

std::string trim(const std::string& s)
{
    const char* blanks = " \t\r\n";
    auto b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    auto e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string decodeFile(const std::string& raw)
{
    if (raw.size() >= 2 && static_cast<unsigned char>(raw[0]) == 0xFF && static_cast<unsigned char>(raw[1]) == 0xFE) {
        std::u16string units;
        for (std::size_t i = 2; i + 1 < raw.size(); i += 2)
            units.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                                  (static_cast<unsigned char>(raw[i + 1]) << 8)));
        return utf16_to_utf8(units);
    }
    if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return raw.substr(3);
    return raw;
}

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string cutUtf8(const std::string& s, std::size_t limit)
{
    if (s.size() <= limit)
        return s;
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

std::string stripQuotes(const std::string& v)
{
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        return v.substr(1, v.size() - 2);
    return v;
}

std::string rtrimBlanks(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

std::optional<std::string> readValue(const char* group, const char* key, const char* path)
{
    if (!group || !key || !path)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(fileMutex());
    return ProfileFile::load(path).value(group, key);
}

std::string narrow(const char16_t* s)
{
    if (!s)
        return {};
    std::u16string w(s);
    return utf16_to_utf8(w);
}

} // namespace

ProfileFile ProfileFile::load(const std::string& path)
{
    ProfileFile file;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return file;
    std::string text = decodeFile(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        file.lines_.push_back(line);
        if (nl == std::string::npos)
            break;
        pos = nl + 1;
    }
    return file;
}

int ProfileFile::findGroup(const std::string& group) const
{
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        std::string t = trim(lines_[i]);
        if (t.size() >= 2 && t.front() == '[') {
            auto close = t.find(']');
            if (close != std::string::npos && equalNoCase(trim(t.substr(1, close - 1)), trim(group)))
                return i;
        }
    }
    return -1;
}

int ProfileFile::groupEnd(int groupLine) const
{
    int i = groupLine + 1;
    for (; i < static_cast<int>(lines_.size()); ++i) {
        std::string t = trim(lines_[i]);
        if (!t.empty() && t.front() == '[')
            break;
    }
    return i;
}

int ProfileFile::findKey(int groupLine, const std::string& key) const
{
    const int end = groupEnd(groupLine);
    for (int i = groupLine + 1; i < end; ++i) {
        const std::string& line = lines_[i];
        auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string t = trim(line);
        if (t.empty() || t.front() == ';')
            continue;
        if (equalNoCase(trim(line.substr(0, eq)), trim(key)))
            return i;
    }
    return -1;
}

std::optional<std::string> ProfileFile::value(const std::string& group, const std::string& key) const
{
    int g = findGroup(group);
    if (g < 0)
        return std::nullopt;
    int k = findKey(g, key);
    if (k < 0)
        return std::nullopt;
    const std::string& line = lines_[k];
    return stripQuotes(trim(line.substr(line.find('=') + 1)));
}

void ProfileFile::setValue(const std::string& group, const std::string& key, const std::string& value)
{
    const std::string entry = trim(key) + "=" + value;
    int g = findGroup(group);
    if (g < 0) {
        lines_.push_back("[" + trim(group) + "]");
        lines_.push_back(entry);
        return;
    }
    int k = findKey(g, key);
    if (k >= 0) {
        lines_[k] = entry;
        return;
    }
    // After the group's last non-blank line, so blank separators stay between groups.
    int insertAt = groupEnd(g);
    while (insertAt > g + 1 && trim(lines_[insertAt - 1]).empty())
        --insertAt;
    lines_.insert(lines_.begin() + insertAt, entry);
}

void ProfileFile::removeKey(const std::string& group, const std::string& key)
{
    int g = findGroup(group);
    if (g < 0)
        return;
    int k = findKey(g, key);
    if (k >= 0)
        lines_.erase(lines_.begin() + k);
}

void ProfileFile::removeGroup(const std::string& group)
{
    int g = findGroup(group);
    if (g >= 0)
        lines_.erase(lines_.begin() + g, lines_.begin() + groupEnd(g));
}

std::vector<std::string> ProfileFile::groups() const
{
    std::vector<std::string> names;
    for (const auto& line : lines_) {
        std::string t = trim(line);
        if (t.size() >= 2 && t.front() == '[') {
            auto close = t.find(']');
            if (close != std::string::npos)
                names.push_back(trim(t.substr(1, close - 1)));
        }
    }
    return names;
}

bool ProfileFile::save(const std::string& path) const
{
    // Written beside the target and renamed over it, so a crash never leaves
    // a half-written file.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        for (const auto& line : lines_)
            out << line << "\r\n";
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

DWORD GetPrivateProfileString(const char* group, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* path)
{
    if (!buffer || size == 0)
        return 0;
    std::string value = readValue(group, key, path).value_or(rtrimBlanks(defaultValue ? defaultValue : ""));
    value = cutUtf8(value, size - 1);
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = '\0';
    return static_cast<DWORD>(value.size());
}

DWORD GetPrivateProfileStringW(const char16_t* group, const char16_t* key, const char16_t* defaultValue,
                               char16_t* buffer, DWORD size, const char16_t* path)
{
    if (!buffer || size == 0)
        return 0;
    auto found = (group && key && path) ? readValue(narrow(group).c_str(), narrow(key).c_str(), narrow(path).c_str())
                                        : std::nullopt;
    std::u16string value = found ? utf8_to_utf16(*found) : utf8_to_utf16(rtrimBlanks(narrow(defaultValue)));
    if (value.size() > size - 1)
        value.resize(size - 1);
    std::copy(value.begin(), value.end(), buffer);
    buffer[value.size()] = u'\0';
    return static_cast<DWORD>(value.size());
}

UINT GetPrivateProfileInt(const char* group, const char* key, int defaultValue, const char* path)
{
    auto found = readValue(group, key, path);
    if (!found)
        return static_cast<UINT>(defaultValue);
    const std::string& v = *found;
    std::size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '-' || v[i] == '+'))
        negative = v[i++] == '-';
    long long n = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 0x100000000LL)
        n = n * 10 + (v[i++] - '0');
    return static_cast<UINT>(negative ? -n : n);
}

BOOL WritePrivateProfileString(const char* group, const char* key, const char* value, const char* path)
{
    if (!group || !path)
        return FALSE;
    std::lock_guard<std::mutex> lock(fileMutex());
    ProfileFile file = ProfileFile::load(path);
    if (!key)
        file.removeGroup(group);
    else if (!value)
        file.removeKey(group, key);
    else
        file.setValue(group, key, value);
    return file.save(path) ? TRUE : FALSE;
}

BOOL WritePrivateProfileStringW(const char16_t* group, const char16_t* key, const char16_t* value,
                                const char16_t* path)
{
    if (!group || !path)
        return FALSE;
    const std::string k = narrow(key), v = narrow(value);
    return WritePrivateProfileString(narrow(group).c_str(), key ? k.c_str() : nullptr, value ? v.c_str() : nullptr,
                                     narrow(path).c_str());
}
