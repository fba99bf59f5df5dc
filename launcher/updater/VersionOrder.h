#pragma once

#include <string_view>

// Dotted version numbers ("3.1.0.7") compared part by part as numbers; a
// missing part counts as 0.
class VersionOrder
{
public:
    // True only when `candidate` is a well-formed version newer than
    // `installed`. An empty installed version is older than any version.
    static bool isNewer(std::string_view candidate, std::string_view installed);
    // True only when both are well-formed versions of the same numbers.
    static bool isSame(std::string_view a, std::string_view b);
    static bool wellFormed(std::string_view v);
};
