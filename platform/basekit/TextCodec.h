#pragma once

#include <string>

// Text conversions. The system's narrow ("ANSI") text is UTF-8 on Linux, so
// the ANSI conversions pass text through; UTF-16 appears where a file format
// or a shared-memory layout fixes it.
namespace ov::common::tools {

std::string utf8_to_ansi(const std::string& text);
std::string ansi_to_utf8(const std::string& text);

// Invalid input becomes U+FFFD rather than being dropped.
std::u16string utf8_to_utf16(const std::string& text);
std::string utf16_to_utf8(const std::u16string& text);
std::string utf16_to_utf8(const char16_t* text, std::size_t length);

} // namespace ov::common::tools
