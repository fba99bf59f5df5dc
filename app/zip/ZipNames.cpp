#include "app/zip/ZipNames.h"

namespace {
bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool hasDrivePrefix(const std::string& path)
{
    return path.size() >= 2 && path[1] == ':';
}

// One step of the clean-up; false when nothing applied.
bool dropUnsafePrefix(std::string& name)
{
    if (hasDrivePrefix(name)) {
        name.erase(0, 2);
        return true;
    }
    if (!name.empty() && isSeparator(name[0])) {
        name.erase(0, 1);
        return true;
    }
    for (const char* climb : {"\\..\\", "\\../", "/../", "/..\\"}) {
        const auto at = name.find(climb);
        if (at != std::string::npos) {
            name.erase(0, at + 4);
            return true;
        }
    }
    return false;
}
} // namespace

std::string makeSafeZipName(std::string name)
{
    while (dropUnsafePrefix(name)) { }
    return name;
}

bool isAbsoluteZipPath(const std::string& path)
{
    return !path.empty() && isSeparator(path[0]);
}

std::optional<std::vector<std::string>> containedZipPath(const std::string& relative)
{
    if (isAbsoluteZipPath(relative) || hasDrivePrefix(relative))
        return std::nullopt;
    std::vector<std::string> components;
    std::string part;
    auto finish = [&]() {
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            components.push_back(part);
        part.clear();
        return true;
    };
    for (char c : relative) {
        if (!isSeparator(c)) {
            part += c;
            continue;
        }
        if (!finish())
            return std::nullopt;
    }
    if (!finish())
        return std::nullopt;
    return components;
}
