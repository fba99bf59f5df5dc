/*
 * Keeps a tree of registry keys in one INI file: a key is a group named by its escaped components
 * joined with backslashes, and its values are that group's entries. The file is reached through a
 * RegistryAccess, which holds a process-wide mutex and a file lock until it goes out of scope.
 * Changes load the whole file, edit it in memory and save it; lookups treat an unusable file as
 * empty and log the reason. The mutex is not recursive, so a method must not call another that
 * opens the registry while its own RegistryAccess is alive.
 */
#include "platform/com/ClassRegistry.h"

#include "platform/basekit/AppPaths.h"
#include "platform/basekit/OwnFolder.h"
#include "platform/tracewell/Logger.h"
#include "platform/win32/ProfileFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSeparator = '\\';

// `component` is true for parts of a key and for value names, where brackets, '=' and the
// separator have a meaning of their own; values keep them unescaped. '%' is escaped in both cases,
// or unescape() would take a literal "%41" for "A". Bytes from 0x80 up pass through, so UTF-8 text
// stays as it is.
bool needsEscape(unsigned char c, bool component)
{
    if (c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == '\'' || c == ' ' || c == ';')
        return true;
    return component && (c == '[' || c == ']' || c == '=' || c == kSeparator);
}

// As a component, "a\b c" becomes "a%5Cb%20c"; as a value it becomes "a\b%20c".
std::string escape(const std::string& text, bool component)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (needsEscape(c, component)) {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::string unescape(const std::string& text)
{
    auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' that is not followed by two hexadecimal digits is kept as it stands, so "50%"
        // reads back as "50%".
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    // The sizes must be compared first: this form of std::equal reads as many characters from `b`
    // as `a` has. The casts matter too, as tolower() is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

constexpr const char* kLogSource = "platform\\com";

// A camera client looks the registry up at every device listing: each
// reason it is not used is said once in a process.
void sayNotUsed(const std::string& why)
{
    static std::mutex m;
    static std::set<std::string> said;
    std::lock_guard<std::mutex> lock(m);
    if (said.insert(why).second)
        OV_LOG(ov::logger::kWarning, kLogSource, __LINE__, "the class registry is not used: " << why);
}

std::string wholeFile(int fd)
{
    std::string bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A read interrupted by a signal has failed only for the moment and is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        bytes.append(chunk, std::size_t(n));
    }
    return bytes;
}

// The registry names libraries that every camera client loads, so it is
// used only from a folder that no other user can write to, and only when
// the file is this user's own too: with HOME a shared folder another user
// could otherwise plant it. The folder stays open once checked, so the file
// read is the one in that folder. Also serialises the read-modify-write of
// the file between threads and processes.
class RegistryAccess {
public:
    // With `forChange` a missing folder is made; without it a lookup leaves the disk alone, and
    // the object stays unusable with an empty error().
    explicit RegistryAccess(bool forChange)
        : guard_(threadMutex())
        , path_(ClassRegistry::filePath())
    {
        // No registry without a home folder (see filePath()).
        if (path_.empty())
            return;
        const std::string folder = std::filesystem::path(path_).parent_path().string();
        std::string error;
        struct stat st { };
        if (::lstat(folder.c_str(), &st) != 0 && errno == ENOENT) {
            if (!forChange)
                return; // nothing registered yet
            if (!OwnFolder::make(folder, error))
                return;
        }
        folderFd_ = OwnFolder::openChecked(folder, error);
        error_ = error;
        if (folderFd_ < 0) {
            // A change says why through its caller (regsvr names the cause).
            if (!forChange)
                sayNotUsed(error);
            return;
        }
        // The lock sits on a file of its own, as the registry file may not exist before the first
        // registration. It is opened relative to the checked folder's descriptor, not by its full
        // path.
        lockFd_ = ::openat(
            folderFd_, (std::string(kFileName) + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        // flock() waits while another process holds the lock, and a signal can cut that wait
        // short.
        if (lockFd_ >= 0)
            while (flock(lockFd_, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~RegistryAccess()
    {
        // Closing the descriptor is what gives up the flock() lock.
        if (lockFd_ >= 0)
            close(lockFd_);
        if (folderFd_ >= 0)
            close(folderFd_);
    }
    // A copy would close the same descriptors a second time.
    RegistryAccess(const RegistryAccess&) = delete;
    RegistryAccess& operator=(const RegistryAccess&) = delete;

    bool usable() const { return folderFd_ >= 0; }
    // Why the folder is not used (empty when it is, or is not there).
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

    // The registry's entries. A file that cannot be read, or that another
    // user owns or can write to, is Unreadable with `error` saying why.
    ProfileFile load(ProfileFile::Status& status, std::string& error) const
    {
        // Missing stands for an unusable folder as well as for an absent file; a caller that must
        // tell them apart asks usable() first, as loadForChange() does.
        status = ProfileFile::Status::Missing;
        if (folderFd_ < 0)
            return {};
        // O_NOFOLLOW makes a link at this name fail with ELOOP, and O_NONBLOCK keeps the open from
        // waiting for a writer if the name is a pipe.
        const int fd = ::openat(folderFd_, kFileName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return {};
            status = ProfileFile::Status::Unreadable;
            error = errno == ELOOP ? path_ + " is a link" : "cannot read " + path_ + ": " + std::strerror(errno);
            return {};
        }
        struct stat st { };
        // A folder can be opened for reading without an error, so it is recognised here to be
        // reported as a directory instead of with checkFile()'s more general message.
        const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
        if (folder || !OwnFolder::checkFile(fd, path_, error)) {
            if (folder)
                error = "cannot read " + path_ + ": " + std::strerror(EISDIR);
            ::close(fd);
            status = ProfileFile::Status::Unreadable;
            return {};
        }
        const std::string bytes = wholeFile(fd);
        ::close(fd);
        status = ProfileFile::Status::Loaded;
        return ProfileFile::fromBytes(bytes);
    }

    // For the readers: nothing registered when it cannot be used.
    ProfileFile loadForReading() const
    {
        ProfileFile::Status status;
        std::string error;
        ProfileFile file = load(status, error);
        if (status == ProfileFile::Status::Unreadable)
            sayNotUsed(error);
        return file;
    }

private:
    static constexpr const char* kFileName = "com-registry.ini";
    static std::mutex& threadMutex()
    {
        static std::mutex m;
        return m;
    }
    // Declared first, so the mutex is taken before the other members are set up and released after
    // they are gone. The destructor's body has closed the lock file by then, so the next thread in
    // this process does not find it still held.
    std::lock_guard<std::mutex> guard_;
    std::string path_;
    std::string error_;
    int folderFd_ = -1;
    int lockFd_ = -1;
};

// The registry for a change; a file that is there but cannot be read, or
// may not be trusted, fails the change, so the entries of other servers are
// never written away and nothing is written into another user's file.
HRESULT loadForChange(const RegistryAccess& access, ProfileFile* file)
{
    if (!access.usable())
        return E_ACCESSDENIED;
    ProfileFile::Status status;
    std::string error;
    *file = access.load(status, error);
    // Missing counts as success: the first registration starts from an empty file.
    return status == ProfileFile::Status::Unreadable ? E_ACCESSDENIED : S_OK;
}

HRESULT saveRegistry(const RegistryAccess& access, const ProfileFile& file)
{
    if (!access.usable() || !file.save(access.path()))
        return E_ACCESSDENIED;
    // load() refuses a file that group or others can write to, so a wider mode left by a
    // permissive umask would make the registry unreadable at the next access.
    chmod(access.path().c_str(), 0600);
    return S_OK;
}

} // namespace

std::string ClassRegistry::filePath()
{
    // The backslash becomes a slash in the call. An empty result, when there is no home folder, is
    // what RegistryAccess takes as no registry.
    return ov::common::tools::get_app_data_directory_utf8("vantiro\\com-registry.ini");
}

std::string ClassRegistry::keyPath(const std::vector<std::string>& components)
{
    std::string path;
    for (const auto& c : components) {
        if (!path.empty())
            path.push_back(kSeparator);
        // A separator inside a component is escaped, so it cannot be taken for another level:
        // {"CLSID", "a\b"} gives CLSID\a%5Cb.
        path += escape(c, true);
    }
    return path;
}

// `key` has to be a path already escaped by keyPath(), while `name` and `value` are plain text and
// are escaped here. The locks are held from the load to the save, so a change made by another
// process in between is not overwritten.
HRESULT ClassRegistry::setValue(const std::string& key, const std::string& name, const std::string& value)
{
    RegistryAccess access(true);
    ProfileFile file;
    if (HRESULT hr = loadForChange(access, &file); FAILED(hr))
        return hr;
    file.setValue(key, escape(name, true), escape(value, false));
    return saveRegistry(access, file);
}

HRESULT ClassRegistry::writeKey(const std::string& key, const Values& values, bool replace)
{
    RegistryAccess access(true);
    ProfileFile file;
    if (HRESULT hr = loadForChange(access, &file); FAILED(hr))
        return hr;
    // Removes the key and what lies below it. The separator ends the prefix so that replacing
    // "A\B" leaves its neighbour "A\BC" alone. The removal happens in memory only, so old and new
    // values change places in the one save below.
    if (replace)
        for (const auto& group : file.groups())
            if (equalNoCase(group, key) || startsWithNoCase(group, key + kSeparator))
                file.removeGroup(group);
    for (const auto& [name, value] : values)
        file.setValue(key, escape(name, true), escape(value, false));
    return saveRegistry(access, file);
}

std::optional<std::string> ClassRegistry::value(const std::string& key, const std::string& name)
{
    RegistryAccess access(false);
    // The name is escaped just as it was when written, or names with a space or '=' would not be
    // found.
    auto v = access.loadForReading().value(key, escape(name, true));
    if (!v)
        return std::nullopt;
    return unescape(*v);
}

HRESULT ClassRegistry::deleteTree(const std::string& key)
{
    RegistryAccess access(true);
    ProfileFile file;
    if (HRESULT hr = loadForChange(access, &file); FAILED(hr))
        return hr;
    bool found = false;
    for (const auto& group : file.groups()) {
        if (equalNoCase(group, key) || startsWithNoCase(group, key + kSeparator)) {
            file.removeGroup(group);
            found = true;
        }
    }
    // With no matching group the file is not rewritten, and the caller can tell "nothing to
    // delete" from a refused change.
    if (!found)
        return HRESULT_FILE_NOT_FOUND;
    return saveRegistry(access, file);
}

std::vector<std::string> ClassRegistry::subkeys(const std::string& key)
{
    std::vector<std::string> escapedNames;
    {
        // The inner block gives up the locks as soon as the names are collected.
        RegistryAccess access(false);
        const std::string prefix = key + kSeparator;
        for (const auto& group : access.loadForReading().groups()) {
            if (!startsWithNoCase(group, prefix))
                continue;
            std::string rest = group.substr(prefix.size());
            // A deeper group counts for its first level only: under the prefix "CLSID\", both
            // "CLSID\X" and "CLSID\X\Instance" give "X". Without a further separator find()
            // returns npos and the whole rest is kept.
            rest = rest.substr(0, rest.find(kSeparator));
            // Names that differ only in case are one key; the spelling met first is returned.
            if (!rest.empty() && std::none_of(escapedNames.begin(), escapedNames.end(), [&](const std::string& n) {
                    return equalNoCase(n, rest);
                }))
                escapedNames.push_back(rest);
        }
    }
    std::vector<std::string> names;
    // Callers get plain names because keyPath() escapes them again; an escaped "a%20b" passed back
    // would turn into "a%2520b" and match nothing.
    for (const auto& n : escapedNames)
        names.push_back(unescape(n));
    return names;
}

std::optional<std::string> ClassRegistry::inprocServer(const CLSID& clsid)
{
    // No value comes back when the class is not registered or the registry cannot be used.
    return value(keyPath({"CLSID", guidToString(clsid), "InprocServer32"}), kDefaultValue);
}

std::string ClassRegistry::instanceKeyPath(const GUID& category, const std::string& instanceKey)
{
    return keyPath({"CLSID", guidToString(category), "Instance", instanceKey});
}

// subkeys() and each value() call lock and load the file anew, so the list is not one snapshot: an
// instance deleted meanwhile can still be named, but without a CLSID it is left out.
std::vector<ClassRegistry::CategoryEntry> ClassRegistry::categoryEntries(const GUID& category)
{
    std::vector<CategoryEntry> entries;
    for (const auto& instance : subkeys(keyPath({"CLSID", guidToString(category), "Instance"}))) {
        const std::string key = instanceKeyPath(category, instance);
        auto clsid = guidFromString(value(key, "CLSID").value_or(""));
        if (!clsid)
            continue;
        // An entry without a friendly name is shown under its instance key.
        CategoryEntry e {instance, value(key, "FriendlyName").value_or(instance), *clsid, 0};
        // Base 0 takes decimal and 0x-prefixed text alike, so "0x200000" gives 2097152; text that
        // is not a number gives 0.
        e.merit = static_cast<std::uint32_t>(std::strtoul(value(key, "Merit").value_or("0").c_str(), nullptr, 0));
        entries.push_back(e);
    }
    return entries;
}

// Calls load() directly, since the reason is wanted here as a result and not as a log entry. The
// answer is empty when the registry can be used and also when nothing has been registered yet.
std::string ClassRegistry::whyNotUsed()
{
    RegistryAccess access(false);
    if (!access.usable())
        return access.error();
    ProfileFile::Status status;
    std::string error;
    access.load(status, error);
    return status == ProfileFile::Status::Unreadable ? error : std::string();
}
