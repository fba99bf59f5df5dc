#include "platform/com/ClassRegistry.h"

#include "platform/basekit/AppPaths.h"
#include "platform/win32/ProfileFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kSeparator = '\\';

bool needsEscape(unsigned char c, bool component)
{
    if (c < 0x20 || c == 0x7F || c == '%' || c == '"' || c == '\'' || c == ' ' || c == ';')
        return true;
    return component && (c == '[' || c == ']' || c == '=' || c == kSeparator);
}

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
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

// Serialises the read-modify-write of the file between threads and processes.
class RegistryLock {
public:
    RegistryLock()
        : guard_(threadMutex())
    {
        const std::string path = ClassRegistry::filePath();
        // No registry without a home folder (see filePath()).
        if (path.empty())
            return;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        fd_ = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) { }
    }
    ~RegistryLock()
    {
        if (fd_ >= 0)
            close(fd_);
    }

private:
    static std::mutex& threadMutex()
    {
        static std::mutex m;
        return m;
    }
    std::lock_guard<std::mutex> guard_;
    int fd_ = -1;
};

// The registry for a change; a file that is there but cannot be read fails
// the change, so the entries of other servers are never written away.
HRESULT loadForChange(ProfileFile* file)
{
    if (ClassRegistry::filePath().empty())
        return E_ACCESSDENIED;
    ProfileFile::Status status;
    *file = ProfileFile::load(ClassRegistry::filePath(), &status, nullptr);
    return status == ProfileFile::Status::Unreadable ? E_ACCESSDENIED : S_OK;
}

HRESULT saveRegistry(const ProfileFile& file)
{
    const std::string path = ClassRegistry::filePath();
    if (path.empty() || !file.save(path))
        return E_ACCESSDENIED;
    chmod(path.c_str(), 0600);
    return S_OK;
}

} // namespace

std::string ClassRegistry::filePath()
{
    return ov::common::tools::get_app_data_directory_utf8("vantiro\\com-registry.ini");
}

std::string ClassRegistry::keyPath(const std::vector<std::string>& components)
{
    std::string path;
    for (const auto& c : components) {
        if (!path.empty())
            path.push_back(kSeparator);
        path += escape(c, true);
    }
    return path;
}

HRESULT ClassRegistry::setValue(const std::string& key, const std::string& name, const std::string& value)
{
    RegistryLock lock;
    ProfileFile file;
    if (HRESULT hr = loadForChange(&file); FAILED(hr))
        return hr;
    file.setValue(key, escape(name, true), escape(value, false));
    return saveRegistry(file);
}

HRESULT ClassRegistry::writeKey(const std::string& key, const Values& values, bool replace)
{
    RegistryLock lock;
    ProfileFile file;
    if (HRESULT hr = loadForChange(&file); FAILED(hr))
        return hr;
    if (replace)
        for (const auto& group : file.groups())
            if (equalNoCase(group, key) || startsWithNoCase(group, key + kSeparator))
                file.removeGroup(group);
    for (const auto& [name, value] : values)
        file.setValue(key, escape(name, true), escape(value, false));
    return saveRegistry(file);
}

std::optional<std::string> ClassRegistry::value(const std::string& key, const std::string& name)
{
    RegistryLock lock;
    auto v = ProfileFile::loadForReading(filePath()).value(key, escape(name, true));
    if (!v)
        return std::nullopt;
    return unescape(*v);
}

HRESULT ClassRegistry::deleteTree(const std::string& key)
{
    RegistryLock lock;
    ProfileFile file;
    if (HRESULT hr = loadForChange(&file); FAILED(hr))
        return hr;
    bool found = false;
    for (const auto& group : file.groups()) {
        if (equalNoCase(group, key) || startsWithNoCase(group, key + kSeparator)) {
            file.removeGroup(group);
            found = true;
        }
    }
    if (!found)
        return HRESULT_FILE_NOT_FOUND;
    return saveRegistry(file);
}

std::vector<std::string> ClassRegistry::subkeys(const std::string& key)
{
    std::vector<std::string> escapedNames;
    {
        RegistryLock lock;
        const std::string prefix = key + kSeparator;
        for (const auto& group : ProfileFile::loadForReading(filePath()).groups()) {
            if (!startsWithNoCase(group, prefix))
                continue;
            std::string rest = group.substr(prefix.size());
            rest = rest.substr(0, rest.find(kSeparator));
            if (!rest.empty() && std::none_of(escapedNames.begin(), escapedNames.end(), [&](const std::string& n) {
                    return equalNoCase(n, rest);
                }))
                escapedNames.push_back(rest);
        }
    }
    std::vector<std::string> names;
    for (const auto& n : escapedNames)
        names.push_back(unescape(n));
    return names;
}

std::optional<std::string> ClassRegistry::inprocServer(const CLSID& clsid)
{
    return value(keyPath({"CLSID", guidToString(clsid), "InprocServer32"}), kDefaultValue);
}

std::string ClassRegistry::instanceKeyPath(const GUID& category, const std::string& instanceKey)
{
    return keyPath({"CLSID", guidToString(category), "Instance", instanceKey});
}

std::vector<ClassRegistry::CategoryEntry> ClassRegistry::categoryEntries(const GUID& category)
{
    std::vector<CategoryEntry> entries;
    for (const auto& instance : subkeys(keyPath({"CLSID", guidToString(category), "Instance"}))) {
        const std::string key = instanceKeyPath(category, instance);
        auto clsid = guidFromString(value(key, "CLSID").value_or(""));
        if (!clsid)
            continue;
        CategoryEntry e {instance, value(key, "FriendlyName").value_or(instance), *clsid, 0};
        e.merit = static_cast<std::uint32_t>(std::strtoul(value(key, "Merit").value_or("0").c_str(), nullptr, 0));
        entries.push_back(e);
    }
    return entries;
}
