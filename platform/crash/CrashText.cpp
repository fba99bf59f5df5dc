/*
 * Builds text in a buffer of fixed size and turns seconds into calendar fields by plain
 * arithmetic. The number and name appenders work in small local variables and hand their
 * characters to add(text, length), which alone checks the capacity, moves size_ and sets cut_.
 * Each appender returns the object so that calls can be chained. dumpNamePart is the exception to
 * the fixed buffers, as it returns a std::string.
 */
#include "platform/crash/CrashText.h"

#include <cstring>

namespace ov::crash {

CrashText::CrashText(char* buffer, std::size_t capacity)
    : buffer_(buffer)
    , capacity_(capacity)
{
    if (capacity_)
        buffer_[0] = '\0';
}

CrashText& CrashText::add(const char* text)
{
    return add(text, std::strlen(text));
}

CrashText& CrashText::add(const char* text, std::size_t length)
{
    if (!capacity_)
        return *this;
    for (std::size_t i = 0; i < length; ++i) {
        // One byte stays free for the terminator: with a capacity of 8, seven characters fit and
        // the eighth sets cut_.
        if (size_ + 1 >= capacity_) {
            cut_ = true;
            break;
        }
        buffer_[size_++] = text[i];
    }
    buffer_[size_] = '\0';
    return *this;
}

CrashText& CrashText::addDecimal(unsigned long long value, int minDigits)
{
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are reversed below; the loop runs once even for 0, which
    // gives "0". The value 7 with minDigits 2 becomes "07".
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value && n < 24);
    while (n < minDigits && n < 24)
        digits[n++] = '0';
    char out[24];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return add(out, std::size_t(n));
}

CrashText& CrashText::addSignedDecimal(long long value)
{
    if (value < 0) {
        add("-", 1);
        // Negated as unsigned, because the smallest long long has no positive counterpart.
        return addDecimal(0ULL - static_cast<unsigned long long>(value));
    }
    return addDecimal(static_cast<unsigned long long>(value));
}

CrashText& CrashText::addHex(unsigned long long value, int minDigits)
{
    static const char hex[] = "0123456789ABCDEF";
    char digits[20];
    int n = 0;
    do {
        digits[n++] = hex[value & 0xF];
        value >>= 4;
    } while (value && n < 20);
    while (n < minDigits && n < 20)
        digits[n++] = '0';
    char out[20];
    for (int i = 0; i < n; ++i)
        out[i] = digits[n - 1 - i];
    return add(out, std::size_t(n));
}

CrashText& CrashText::addNamePart(const char* text, std::size_t length, std::size_t maxLength)
{
    if (!length)
        return add("null", 4);
    if (length > maxLength)
        length = maxLength;
    for (std::size_t i = 0; i < length; ++i) {
        char c = text[i] == '-' ? '_' : text[i];
        add(&c, 1);
    }
    return *this;
}

std::string dumpNamePart(const std::string& text)
{
    char buffer[128];
    CrashText out(buffer, sizeof buffer);
    out.addNamePart(text.data(), text.size());
    return out.c_str();
}

CivilTime civilTime(long long seconds)
{
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division rounds toward zero, so times before 1970 need a step back: -1 gives day 0 and rest
    // -1, which becomes day -1 and 86399, or 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to year/month/day in the proleptic Gregorian
    // calendar, counting eras of 400 years from 0000-03-01.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March, so the leap day falls at the year's end: mp 0 is March and mp 10
    // January. For 1970-01-01 dayOfYear is 306, giving mp 10, day 1, month 1 and the year raised
    // by one.
    const long long mp = (5 * dayOfYear + 2) / 153;
    const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return CivilTime {int(year), int(month), int(day), int(rest / 3600), int(rest % 3600 / 60), int(rest % 60)};
}

} // namespace ov::crash
