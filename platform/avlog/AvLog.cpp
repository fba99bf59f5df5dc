#include "platform/avlog/AvLog.h"

#include "platform/tracewell/Logger.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Called on the encoders' and muxers' threads; the logger takes lines from
// any thread.
void toLog(void* context, int level, const char* format, va_list args)
{
    // FFmpeg's own debug and trace levels would flood the log with every packet.
    if (level > AV_LOG_VERBOSE || !ov::logger::is_log4plus_level_enabled(ov::logger::root_logger(), ov::logger::kDebug))
        return;
    const std::string text = AvLog::line(context, level, format, args);
    if (!text.empty())
        ov::logger::do_log4plus_forced_log(
            ov::logger::root_logger(), ov::logger::kDebug, text + '\n', "platform\\avlog", 0);
}

} // namespace

void AvLog::intoOurLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(toLog); });
}

std::string AvLog::line(void* context, int level, const char* format, va_list args)
{
    char text[1024];
    // Each piece is written whole, with the name of the part that wrote it.
    int prefix = 1;
    va_list copy;
    va_copy(copy, args);
    const int n = av_log_format_line2(context, level, format, copy, text, sizeof text, &prefix);
    va_end(copy);
    std::string out = n < 0 ? std::string(format) : std::string(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out.empty() ? out : "libav: " + out;
}
