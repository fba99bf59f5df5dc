#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The per-user class registry: what HKEY_CLASSES_ROOT holds for in-process
// servers and filter categories, kept in one INI file under the data folder
// ("vantiro/com-registry.ini"). A key path is a group name whose components
// are joined by backslashes ("CLSID\{...}\InprocServer32"); "@" names a
// key's default value. Components and values are stored escaped, so any
// text (a camera name with brackets or line breaks) stays one component.
// Changes are made under a file lock and written atomically. The registry
// is used only when its folder and file are this user's own and no other
// user can write to them; otherwise nothing is registered, and a reader
// says why (once a process) in the log, or on stderr where nothing logs.
class ClassRegistry {
public:
    static constexpr const char* kDefaultValue = "@";

    // Empty when the user has no home folder: then nothing is registered
    // and no registration is read, never one from a shared folder.
    static std::string filePath();
    // Why the registry is there but not used (another user's file or
    // folder, a link, unreadable); empty when it is used or not there.
    static std::string whyNotUsed();
    // Joins raw components into a key path, escaping each.
    static std::string keyPath(const std::vector<std::string>& components);

    static HRESULT setValue(const std::string& key, const std::string& name, const std::string& value);
    // Sets several values of one key in one write; `replace` first removes
    // the key with everything below it.
    using Values = std::vector<std::pair<std::string, std::string>>;
    static HRESULT writeKey(const std::string& key, const Values& values, bool replace);
    static std::optional<std::string> value(const std::string& key, const std::string& name);
    // Removes a key and all keys below it. Missing: HRESULT_FILE_NOT_FOUND.
    static HRESULT deleteTree(const std::string& key);
    // Raw (unescaped) names of the keys directly below `key`.
    static std::vector<std::string> subkeys(const std::string& key);

    // The library registered for a class ("CLSID\{...}\InprocServer32").
    static std::optional<std::string> inprocServer(const CLSID& clsid);

    // One filter registered in a category ("CLSID\{category}\Instance\<key>").
    struct CategoryEntry {
        std::string instanceKey;
        std::string friendlyName;
        CLSID clsid;
        std::uint32_t merit;
    };
    static std::vector<CategoryEntry> categoryEntries(const GUID& category);
    static std::string instanceKeyPath(const GUID& category, const std::string& instanceKey);
};
