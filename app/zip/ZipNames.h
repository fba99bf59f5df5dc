#pragma once

#include <optional>
#include <string>
#include <vector>

// An item's stored path with drive prefixes, leading separators and
// "dir/../" climbs taken off, as shown to callers. It can still begin with
// "../"; containedZipPath is what keeps such a name inside a folder.
std::string makeSafeZipName(std::string name);

// True for a path that names its own place: a leading '/' or '\'.
bool isAbsoluteZipPath(const std::string& path);

// The folder components of a path meant to stay below a base folder, split at
// both separator styles, with empty and "." components dropped. Nothing is
// returned for a path that could leave the base: a ".." component, a drive
// prefix or a leading separator.
std::optional<std::vector<std::string>> containedZipPath(const std::string& relative);
