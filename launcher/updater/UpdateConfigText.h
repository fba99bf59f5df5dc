#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The update server's answer: a small INI text read in memory. Section and
// key names match without regard to the case of A-Z; values keep theirs.
// Lines end in LF or CR LF; there are no comment lines.
class UpdateConfigText
{
public:
    // The value of `key` in `section`, or, for an empty key, the whole body
    // of the section with its lines joined by CR LF. `defaultValue` when the
    // section or key is missing, or when the value is longer than `limit`
    // characters (a value that does not fit is refused, never cut).
    static std::string value(std::string_view text, std::string_view section, std::string_view key,
                             std::string_view defaultValue, std::size_t limit);

    // The notes proper of the [comment] body: the lines between a line that
    // is exactly "b" and the next line that is exactly "e", joined by CR LF.
    // Empty when either marker line is missing or they stand in the wrong order.
    static std::string notes(std::string_view commentBody);
};
