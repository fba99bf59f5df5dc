#pragma once

#include <cstdarg>
#include <string>

// FFmpeg's messages belong in the program's log, not on the terminal: an
// AAC encoder that closes says "[aac @ 0x...] Qavg: ..." at the end of every
// recording and push while everything works. Once taken over, each message
// goes to the log at debug level and none to standard error.
class AvLog {
public:
    // Takes over FFmpeg's messages for the whole process; once is enough,
    // more calls do nothing. Called before the libraries are first used.
    static void intoOurLog();

    // One message as the log keeps it: "libav: [aac @ 0x...] Qavg: 1.5",
    // without its line break; empty for a message of no text.
    static std::string line(void* context, int level, const char* format, va_list args);
};
