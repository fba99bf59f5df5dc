/*
 * Defines signed 32-bit result codes and the two tests on their sign. A caller that must tell S_OK
 * from S_FALSE has to compare the value, since both pass SUCCEEDED.
 */
#pragma once

#include <cstdint>

// Result codes as callers test them: negative is failure.
using HRESULT = std::int32_t;

// A code such as 0x80004005 is too large for a signed 32-bit integer; the casts keep its bits and
// give -2147467259, so a set top bit means failure.
#define HR_CODE(x) static_cast<HRESULT>(static_cast<std::uint32_t>(x))

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HR_CODE(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = HR_CODE(0x80004002);
inline constexpr HRESULT E_POINTER = HR_CODE(0x80004003);
inline constexpr HRESULT E_ABORT = HR_CODE(0x80004004);
inline constexpr HRESULT E_FAIL = HR_CODE(0x80004005);
inline constexpr HRESULT E_UNEXPECTED = HR_CODE(0x8000FFFF);
inline constexpr HRESULT E_ACCESSDENIED = HR_CODE(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = HR_CODE(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HR_CODE(0x80070057);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = HR_CODE(0x80040110);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = HR_CODE(0x80040111);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = HR_CODE(0x80040154);
inline constexpr HRESULT CO_E_DLLNOTFOUND = HR_CODE(0x8004F001);
inline constexpr HRESULT CO_E_ERRORINDLL = HR_CODE(0x800401F9);
inline constexpr HRESULT SELFREG_E_CLASS = HR_CODE(0x80040201);
// Codes starting 0x8007 carry a Win32 error in the low 16 bits, here 2, file not found.
inline constexpr HRESULT HRESULT_FILE_NOT_FOUND = HR_CODE(0x80070002);

constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}
