/*
 * Creates LibVLC instances whose messages go through a callback into the program's logger at debug
 * level, each formatted as one prefixed line.
 */
#include "src/media/VlcLog.h"

#include "platform/tracewell/Logger.h"

#include <vlc/vlc.h>

#include <cstdio>

namespace {

// Called on LibVLC's threads; the logger takes lines from any thread.
void toLog(void*, int, const libvlc_log_t* context, const char* format, va_list args)
{
    // Checked first, so that no message is formatted when debug logging is off.
    if (!ov::logger::is_log4plus_level_enabled(ov::logger::root_logger(), ov::logger::kDebug))
        return;
    const char* module = nullptr;
    libvlc_log_get_context(context, &module, nullptr, nullptr);
    ov::logger::do_log4plus_forced_log(ov::logger::root_logger(), ov::logger::kDebug,
        VlcLog::line(module, format, args) + '\n', "src\\media\\libvlc", 0);
}

} // namespace

libvlc_instance_t* VlcLog::newInstance(std::vector<const char*> args)
{
    args.insert(args.begin(), "--quiet");
    libvlc_instance_t* instance = libvlc_new(int(args.size()), args.data());
    if (instance)
        libvlc_log_set(instance, toLog, nullptr);
    return instance;
}

std::string VlcLog::line(const char* module, const char* format, va_list args)
{
    // Longer messages are cut to 1023 characters.
    char text[1024];
    va_list copy;
    // vsnprintf uses up the list it reads, so it gets a copy.
    va_copy(copy, args);
    const int n = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    std::string out = std::string("LibVLC ") + (module ? module : "core") + ": ";
    // If formatting fails, the raw format string is logged instead.
    out += n < 0 ? std::string(format) : std::string(text);
    return out;
}
