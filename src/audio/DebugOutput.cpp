/*
 * Passes diagnostic text to one process-wide sink, or drops it while none is set. writef formats
 * and hands over to write; write and setSink share a mutex, which is held while the sink runs, so
 * a sink must not call either of them.
 */
#include "src/audio/DebugOutput.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace debug_output {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

Sink& currentSink()
{
    static Sink sink;
    return sink;
}

} // namespace

void setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    currentSink() = std::move(sink);
}

void write(const std::string& text)
{
    std::lock_guard lock(sinkMutex());
    if (currentSink())
        currentSink()(text);
}

void writef(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The measuring pass uses up its argument list, so the second pass needs the untouched one.
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (size >= 0) {
        std::vector<char> text(std::size_t(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, args);
        write(std::string(text.data(), std::size_t(size)));
    }
    va_end(args);
}

} // namespace debug_output
