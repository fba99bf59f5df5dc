#pragma once

// What a recording's log last said a kill would lose of its file, in
// seconds: the figure of its last "falls behind" line, past which it would
// have said more; 0 when it said nothing, or said it was back in step after.
#include <cstdlib>
#include <string>

inline double toldLoss(const std::string& log)
{
    static const std::string kPast = "; told again past ";
    const std::size_t past = log.rfind(kPast);
    const std::size_t back = log.rfind("recording back in step");
    if (past == std::string::npos || (back != std::string::npos && back > past))
        return 0;
    return std::strtod(log.c_str() + past + kPast.size(), nullptr) / 1000.0;
}
