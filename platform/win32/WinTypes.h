#pragma once

#include <cstdint>

// The few integer types the system's Win32-shaped calls are written with.
using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using REFERENCE_TIME = std::int64_t;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
