#pragma once

// How many pictures the recorder said it dropped because it fell behind (a
// machine too busy for its encoder): a recording's count at its finish and a
// push's at its end, as the log tells them. A picture missing from a file or
// a copy is either counted here or a fault.
#include "tests/support/LogCapture.h"

#include <cstdlib>
#include <string>

inline int picturesTheRecorderDropped(const LogCapture& log)
{
    int dropped = 0;
    for (const std::string& line : log.lines()) {
        for (const char* word : {"recorder fell behind: ", "push fell behind: "}) {
            const std::size_t at = line.find(word);
            if (at != std::string::npos)
                dropped += std::atoi(line.c_str() + at + std::char_traits<char>::length(word));
        }
    }
    return dropped;
}
