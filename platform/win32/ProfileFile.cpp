/*
 * Reads and edits INI files as a list of text lines, and offers the Win32 profile calls on top of
 * that. Raw bytes are decoded to UTF-8 and split into lines_, and a lookup scans those lines for
 * the heading and then for the key. A write loads the file, changes lines_ and saves the whole
 * through a temporary. The profile calls hold one process-wide mutex while they touch a file;
 * ProfileFile itself does not take it, so code that uses the class directly must keep its own
 * load, change and save together. The cause of a failed write is kept per thread.
 */
#include "platform/win32/ProfileFile.h"

#include "platform/basekit/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ov::common::tools::utf16_to_utf8;
using ov::common::tools::utf8_to_utf16;

// Writers in several threads of one process must not interleave their
// read-modify-write of the same file.
std::mutex& fileMutex()
{
    // Created on first use, so it is ready even for a call made while other static objects are
    // still being set up. It is not recursive: code that holds it must not call readValue or
    // WritePrivateProfileString.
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
               // Folds ASCII letters only and ignores the locale, so the bytes of multi-byte UTF-8
               // characters must match exactly.
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

std::string fromUtf16(const std::string& raw, std::size_t start, bool bigEndian)
{
    std::u16string units;
    // The bound i + 1 drops an odd last byte instead of reading past the end. The bytes 5B 00 give
    // 0x005B in little endian, 00 5B the same in big endian.
    for (std::size_t i = start; i + 1 < raw.size(); i += 2) {
        const unsigned a = static_cast<unsigned char>(raw[i]), b = static_cast<unsigned char>(raw[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : a | (b << 8)));
    }
    return utf16_to_utf8(units);
}

bool validUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        // Bytes 0x80 to 0xC1 and those above 0xF4 cannot begin a character and leave length at 0.
        // The second test catches a character cut off by the end of the text, so the loop below
        // stays within it.
        if (length == 0 || i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// Text holds no zero bytes; control characters together with bytes that are
// not UTF-8 mark bytes that are no text at all (one of them alone is still a
// text: a name with an escape character, an INI file in Latin-1).
// For UTF-16 guessed from its zero bytes (every result is valid UTF-8) any
// control character says the guess was wrong.
bool looksLikeText(const std::string& text, bool guessed)
{
    if (text.find('\0') != std::string::npos)
        return false;
    const bool controls = std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t' && c != '\r' && c != '\n') || u == 0x7F;
    });
    // A lone Latin-1 byte without control characters passes, and so does an escape character in
    // valid UTF-8; the two together fail.
    return !controls || (!guessed && validUtf8(text));
}

// The file's text as UTF-8, or nothing when the bytes are not text. UTF-16
// without a byte order mark shows itself by the zero bytes of its ASCII
// characters (the group and key names are ASCII), all on one side.
std::optional<std::string> decodeFile(const std::string& raw)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(raw[i]); };
    std::string text;
    bool guessed = false;
    // Byte order marks are tested before the search for zero bytes, because marked UTF-16 usually
    // holds zeros as well and its byte order is then known rather than guessed.
    if (raw.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        text = fromUtf16(raw, 2, false);
    } else if (raw.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        text = fromUtf16(raw, 2, true);
    } else if (raw.size() >= 3 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text = raw.substr(3);
    } else if (raw.find('\0') != std::string::npos) {
        std::size_t evenZeros = 0, oddZeros = 0;
        for (std::size_t i = 0; i < raw.size(); ++i)
            if (raw[i] == '\0')
                ++(i % 2 ? oddZeros : evenZeros);
        // Zeros on both sides, or an odd size, rule out UTF-16 with ASCII names. "[a]" in little
        // endian is 5B 00 61 00 5D 00: its zeros sit at offsets 1, 3 and 5, so evenZeros stays 0
        // and the text is read as little endian.
        if (raw.size() % 2 != 0 || (evenZeros > 0) == (oddZeros > 0))
            return std::nullopt;
        text = fromUtf16(raw, 0, evenZeros > 0);
        guessed = true;
    } else {
        text = raw;
    }
    if (!looksLikeText(text, guessed))
        return std::nullopt;
    return text;
}

enum class ReadResult { Read, Missing, Failed };

// The whole file; a folder, a pipe or a device, or a file without read
// permission fails with *cause set (never an exception, never a wait).
ReadResult readWhole(const std::string& path, std::string* bytes, std::string* cause)
{
    // O_NONBLOCK lets the open of a pipe without a writer return at once; the check for a regular
    // file then refuses it before any read.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only ENOENT counts as missing. Other errors must stay failures, since a write treats a
        // missing file as empty and would replace one that merely could not be opened.
        if (errno == ENOENT)
            return ReadResult::Missing;
        *cause = std::strerror(errno);
        return ReadResult::Failed;
    }
    struct stat st { };
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *cause = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        close(fd);
        return ReadResult::Failed;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *cause = std::strerror(errno);
            close(fd);
            return ReadResult::Failed;
        }
        bytes->append(chunk, std::size_t(n));
    }
    close(fd);
    return ReadResult::Read;
}

// Per thread, so that one thread's failed write is not reported to another that asks through
// ProfileLastError.
thread_local std::string lastWriteError;

// One line per file and cause in a process: the filter reads its name file
// at every load, and a client should not repeat the same complaint.
void reportUnreadable(const std::string& error)
{
    // A lock of its own, because loadForReading can be called without fileMutex, and readValue
    // comes here while already holding that one.
    static std::mutex m;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(m);
    if (reported.insert(error).second)
        std::fprintf(stderr, "%s: %s; using the defaults\n", program_invocation_short_name, error.c_str());
}

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string cutUtf8(const std::string& s, std::size_t limit)
{
    if (s.size() <= limit)
        return s;
    // Looks at the first byte that would be cut off: while it is a continuation byte, the cut
    // moves back to the start of its character. "aé" is 61 C3 A9; with a limit of 2, n goes from 2
    // to 1 and "a" remains.
    std::size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80)
        --n;
    return s.substr(0, n);
}

std::string stripQuotes(const std::string& v)
{
    // The size test keeps a single quote character from counting as both ends of a pair. Just one
    // pair goes, and both ends must be the same kind of quote.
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

// The one read path of the GetPrivateProfile functions. It parses the file anew at each call, so
// changes by other processes are seen, and a null argument gives nothing, which the callers turn
// into their default.
std::optional<std::string> readValue(const char* group, const char* key, const char* path)
{
    if (!group || !key || !path)
        return std::nullopt;
    std::lock_guard<std::mutex> lock(fileMutex());
    return ProfileFile::loadForReading(path).value(group, key);
}

std::string narrow(const char16_t* s)
{
    // Null and an empty string both come out empty, so a caller for whom null has a meaning must
    // test the pointer before converting.
    if (!s)
        return {};
    std::u16string w(s);
    return utf16_to_utf8(w);
}

} // namespace

ProfileFile ProfileFile::load(const std::string& path)
{
    Status status;
    return load(path, &status, nullptr);
}

ProfileFile ProfileFile::loadForReading(const std::string& path)
{
    Status status;
    std::string error;
    ProfileFile file = load(path, &status, &error);
    if (status == Status::Unreadable)
        reportUnreadable(error);
    return file;
}

// status must not be null, while error may be. Bytes that are not text still count as Loaded, with
// no lines; only holdsText tells them from an empty file.
ProfileFile ProfileFile::load(const std::string& path, Status* status, std::string* error)
{
    ProfileFile file;
    std::string raw, cause;
    switch (readWhole(path, &raw, &cause)) {
    case ReadResult::Missing:
        *status = Status::Missing;
        return file;
    case ReadResult::Failed:
        *status = Status::Unreadable;
        if (error)
            *error = "cannot read " + path + ": " + cause;
        return file;
    case ReadResult::Read:
        break;
    }
    *status = Status::Loaded;
    return fromBytes(raw);
}

ProfileFile ProfileFile::fromBytes(const std::string& raw)
{
    ProfileFile file;
    const std::optional<std::string> decoded = decodeFile(raw);
    if (!decoded) {
        file.text_ = false;
        return file;
    }
    const std::string& text = *decoded;
    std::size_t pos = 0;
    // A final line break does not add an empty line: "a\r\nb\r\n" gives "a" and "b". A carriage
    // return is removed just before the line feed, so both styles of line ending read alike.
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

// Returns the index of the first matching heading or -1, so a second group of the same name is not
// reached by lookups or changes. Text after the closing bracket is ignored: "[ Main ] x" matches
// "main".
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

// Gives the index one past the group's last line. A line that begins with '[' ends the group even
// without a closing bracket, though findGroup would not take such a line for a heading.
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
        // A comment such as ";size=3" holds an equals sign too and must not be taken for a key.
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
    // findKey returns only lines with an equals sign, so the find succeeds, and the first one
    // splits: "a=b=c" has the value "b=c". Trimming comes before the quotes go, so blanks inside
    // quotes survive.
    return stripQuotes(trim(line.substr(line.find('=') + 1)));
}

// Replaces the key's line, adds one to its group, or appends a new group at the end of the file.
// The value is stored as given, without added quotes; blanks at its ends are trimmed at the next
// read unless the caller quotes it.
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
    // With "[a]", "x=1", "", "[b]" the group ends at index 3 and insertAt moves back to 2, in
    // front of the blank line. The bound g + 1 keeps the entry below its heading.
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
    // Takes the heading and all up to the next one, comments and blank lines included.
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
    // Written beside the target, synced and renamed over it, so a crash
    // never leaves a half-written file. The temporary's name is the file's
    // with six random characters after it ("name.ini.AbC123"): writers in
    // other processes never share one, and what a killed writer leaves is
    // one the program's start removes. The new file keeps the old one's
    // permissions.
    std::string tmp = path + ".XXXXXX";
    struct stat old { };
    const mode_t mode = stat(path.c_str(), &old) == 0 ? (old.st_mode & 0777) : 0644;
    std::string bytes;
    // Each line gets CR LF, whatever ending the loaded file had.
    for (const auto& line : lines_)
        bytes += line + "\r\n";
    // mkostemp writes the random characters into tmp itself, so the rename and the unlink below
    // use the real name. Being in the target's folder keeps the rename within one file system,
    // where it replaces the target in one step.
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp creates the file with mode 0600; without this the saved file would lose access that
    // others had to the old one.
    fchmod(fd, mode);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    int cause = done == bytes.size() ? 0 : (errno ? errno : EIO);
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (cause == 0 && fsync(fd) != 0)
        cause = errno;
    if (close(fd) != 0 && cause == 0)
        cause = errno;
    if (cause == 0 && std::rename(tmp.c_str(), path.c_str()) != 0)
        cause = errno;
    if (cause != 0) {
        unlink(tmp.c_str());
        // Set again after unlink, which may change errno: WritePrivateProfileString builds its
        // message from it.
        errno = cause;
        return false;
    }
    return true;
}

DWORD GetPrivateProfileString(const char* group, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* path)
{
    // Also keeps size - 1 below from wrapping round to a huge length when size is 0.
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
    // The pointers are tested here because narrow turns null into an empty string, which readValue
    // would look up as a name.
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
    // Reads leading digits and stops at the first other character: "12px" gives 12, and "abc"
    // gives 0, not the default. The bound on n stops long digit strings before they overflow long
    // long.
    while (i < v.size() && v[i] >= '0' && v[i] <= '9' && n < 0x100000000LL)
        n = n * 10 + (v[i++] - '0');
    // A negative number wraps into the unsigned result, so "-5" comes back as -5 once the caller
    // converts it to int.
    return static_cast<UINT>(negative ? -n : n);
}

BOOL WritePrivateProfileString(const char* group, const char* key, const char* value, const char* path)
{
    if (!group || !path)
        return FALSE;
    // Held from load to save; a second thread that loaded in between would save old lines over
    // this change.
    std::lock_guard<std::mutex> lock(fileMutex());
    ProfileFile::Status status;
    std::string error;
    ProfileFile file = ProfileFile::load(path, &status, &error);
    if (status == ProfileFile::Status::Unreadable) {
        // What could not be read would be lost by writing the rest over it.
        lastWriteError = error + " (left as it is)";
        return FALSE;
    }
    // The key is tested first: with a null key the whole group goes, whatever value holds.
    if (!key)
        file.removeGroup(group);
    else if (!value)
        file.removeKey(group, key);
    else
        file.setValue(group, key, value);
    if (!file.save(path)) {
        lastWriteError = std::string("cannot write ") + path + ": " + std::strerror(errno);
        return FALSE;
    }
    lastWriteError.clear();
    return TRUE;
}

BOOL WritePrivateProfileStringW(const char16_t* group, const char16_t* key, const char16_t* value,
                                const char16_t* path)
{
    if (!group || !path)
        return FALSE;
    const std::string k = narrow(key), v = narrow(value);
    // Passes null on as null, since a null key or value asks for a removal. The lock is left to
    // the narrow function; taking it here as well would block forever.
    return WritePrivateProfileString(narrow(group).c_str(), key ? k.c_str() : nullptr, value ? v.c_str() : nullptr,
                                     narrow(path).c_str());
}

std::string ProfileLastError()
{
    return lastWriteError;
}
