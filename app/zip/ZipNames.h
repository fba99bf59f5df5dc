#pragma once

#include <optional>
#include <string>
#include <vector>

// An item's stored path with drive prefixes, leading separators and
// "dir/../" climbs taken off, as shown to callers. It can still begin with
// "../"; containedZipPath is what keeps such a name inside a folder.
std::string makeSafeZipName(std::string name);

// A stored name as UTF-8: a name that already is valid UTF-8 stays as it is;
// any other is read as code page 437, the format's own default. The rest of
// the program handles names as Unicode text, and a file written under bytes
// that are no UTF-8 could be neither found nor removed by it.
std::string zipNameAsUtf8(const std::string& stored);

// True for a path that names its own place: a leading '/' or '\'.
bool isAbsoluteZipPath(const std::string& path);

// The folder components of a path meant to stay below a base folder, split at
// both separator styles, with empty and "." components dropped. Nothing is
// returned for a path that could leave the base: a ".." component, a drive
// prefix or a leading separator.
std::optional<std::vector<std::string>> containedZipPath(const std::string& relative);
