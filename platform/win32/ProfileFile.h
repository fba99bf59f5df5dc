#pragma once

#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

// An INI file as the profile functions see it: groups and keys compared
// without regard to ASCII case, values trimmed and stripped of one pair of
// surrounding quotes. Files are UTF-8; a UTF-16 file (little or big endian,
// with or without its byte order mark) is read too and written back as
// UTF-8. Lines that are not touched by a write are kept as they were.
class ProfileFile {
public:
    enum class Status {
        Loaded, // read; may still hold no text (see holdsText)
        Missing, // no such file: empty
        Unreadable, // there but not readable (a folder, no permission): empty
    };

    // Missing or unreadable files load as empty; never throws.
    static ProfileFile load(const std::string& path);
    // As above, telling which; *error names the path and the cause when the
    // file is there but cannot be read.
    static ProfileFile load(const std::string& path, Status* status, std::string* error);

    // load() for readers that go on with defaults: a file that is there but
    // cannot be read is reported on stderr, once per file and cause.
    static ProfileFile loadForReading(const std::string& path);
    // The file's bytes as load() reads them, for a caller that opened and
    // checked the file itself.
    static ProfileFile fromBytes(const std::string& raw);

    // False when the bytes were not text in any encoding read here (binary
    // garbage): nothing of it can be kept, so a write replaces it whole.
    bool holdsText() const { return text_; }

    std::optional<std::string> value(const std::string& group, const std::string& key) const;
    void setValue(const std::string& group, const std::string& key, const std::string& value);
    void removeKey(const std::string& group, const std::string& key);
    void removeGroup(const std::string& group);
    // Group names in file order, as written.
    std::vector<std::string> groups() const;

    // Writes the whole file, creating it (not its folder) when missing.
    bool save(const std::string& path) const;

private:
    std::vector<std::string> lines_;
    bool text_ = true;

    int findGroup(const std::string& group) const;
    int groupEnd(int groupLine) const;
    int findKey(int groupLine, const std::string& key) const;
};

// The profile functions with their Win32 meaning. Buffer sizes count the
// terminating zero: a value longer than size - 1 is cut there and size - 1 is
// returned. A missing file, group or key gives the default (trailing blanks
// removed). Narrow text is UTF-8 and sizes count bytes (never splitting a
// character); the wide forms count UTF-16 units.
DWORD GetPrivateProfileString(const char* group, const char* key, const char* defaultValue, char* buffer,
                              DWORD size, const char* path);
DWORD GetPrivateProfileStringW(const char16_t* group, const char16_t* key, const char16_t* defaultValue,
                               char16_t* buffer, DWORD size, const char16_t* path);
UINT GetPrivateProfileInt(const char* group, const char* key, int defaultValue, const char* path);
// A null key removes the group, a null value removes the key. A file that is
// there but cannot be read is never written over: the write fails and
// ProfileLastError() names the file and the cause.
BOOL WritePrivateProfileString(const char* group, const char* key, const char* value, const char* path);
BOOL WritePrivateProfileStringW(const char16_t* group, const char16_t* key, const char16_t* value,
                                const char16_t* path);

// The cause of this thread's last failed profile write ("cannot read
// /path/x.ini: Permission denied"), empty after a successful one.
std::string ProfileLastError();
