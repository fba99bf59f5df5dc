#pragma once

#include <cstddef>
#include <string>

namespace ov::crash {

// A text built in a caller's fixed buffer. Used inside the crash handler,
// where nothing may allocate: appends never grow the buffer, they cut the
// text at its capacity and remember that they did.
class CrashText {
public:
    CrashText(char* buffer, std::size_t capacity);

    CrashText& add(const char* text);
    CrashText& add(const char* text, std::size_t length);
    CrashText& addDecimal(unsigned long long value, int minDigits = 1);
    CrashText& addSignedDecimal(long long value);
    // Upper-case hexadecimal without prefix, padded with zeros to minDigits.
    CrashText& addHex(unsigned long long value, int minDigits = 1);
    // One part of a dump file name: an empty text becomes "null" and every
    // "-" becomes "_", so the parts can be told apart again; at most
    // maxLength characters are taken, keeping the name within a file
    // system's limit.
    CrashText& addNamePart(const char* text, std::size_t length, std::size_t maxLength = 64);

    const char* c_str() const { return buffer_; }
    std::size_t size() const { return size_; }
    bool cut() const { return cut_; }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    bool cut_ = false;
};

// The name-part rule of CrashText::addNamePart for ordinary strings.
std::string dumpNamePart(const std::string& text);

// Calendar fields of a count of seconds since 1970-01-01 (already moved to
// local time by the caller); pure arithmetic, safe inside a signal handler.
struct CivilTime {
    int year, month, day, hour, minute, second;
};
CivilTime civilTime(long long seconds);

} // namespace ov::crash
