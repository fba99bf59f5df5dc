#pragma once

#include <cstdarg>
#include <string>
#include <vector>

struct libvlc_instance_t;

// LibVLC's messages belong in the program's log, not on the terminal: a
// played file makes LibVLC report every picture it converts or drops, most
// of it while everything works. Instances made here say nothing on the
// terminal and hand each message to the log at debug level.
class VlcLog {
public:
    // libvlc_new with these arguments (and --quiet for what it says before
    // its log can be taken over); null when LibVLC cannot start.
    static libvlc_instance_t* newInstance(std::vector<const char*> args);

    // One message as the log keeps it: "LibVLC <module>: <text>".
    static std::string line(const char* module, const char* format, va_list args);
};
