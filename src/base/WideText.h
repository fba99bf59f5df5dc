#pragma once

#include <string>

// The engine's wide strings (std::wstring, UTF-32 here) against the device
// layer's UTF-16 text.
std::wstring wideFromUtf16(const std::u16string& text);
std::u16string utf16FromWide(const std::wstring& text);
