#pragma once

#include <functional>
#include <string>

// The debugger output of the sound mixer and the converter: diagnostics
// that stay out of the log. Nothing reads them unless a sink is installed
// (a debugging session or a test).
namespace debug_output {

using Sink = std::function<void(const std::string& text)>;

// Installs the receiver of every later text; an empty sink discards them.
void setSink(Sink sink);
void write(const std::string& text);
// printf-style formatting into write().
void writef(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace debug_output
