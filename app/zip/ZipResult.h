#pragma once

#include <cstdint>

// Result codes of the zip reader; zipResultText gives their messages. Some
// exist only so that every code a caller may hold has its text.
constexpr std::int32_t kZipOk = 0x0;
constexpr std::int32_t kZipNoDuplicate = 0x100;
constexpr std::int32_t kZipCannotOpen = 0x200;
constexpr std::int32_t kZipNoMemory = 0x300;
constexpr std::int32_t kZipWriteFailed = 0x400;
constexpr std::int32_t kZipNotFound = 0x500;
constexpr std::int32_t kZipMoreData = 0x600;
constexpr std::int32_t kZipCorrupt = 0x700;
constexpr std::int32_t kZipReadFailed = 0x800;
constexpr std::int32_t kZipPassword = 0x1000;
constexpr std::int32_t kZipBadArguments = 0x10000;
constexpr std::int32_t kZipNotMemoryZip = 0x20000;
constexpr std::int32_t kZipMemorySize = 0x30000;
constexpr std::int32_t kZipPreviousError = 0x40000;
constexpr std::int32_t kZipAlreadyEnded = 0x50000;
constexpr std::int32_t kZipSizeWrong = 0x60000;
constexpr std::int32_t kZipPartlyUnzipped = 0x70000;
constexpr std::int32_t kZipModeMixed = 0x80000;
constexpr std::int32_t kZipNotInitialised = 0x1000000;
constexpr std::int32_t kZipSeekUnseekable = 0x2000000;
constexpr std::int32_t kZipNoChange = 0x4000000;
constexpr std::int32_t kZipFlation = 0x5000000;

// Given to zipResultText instead of a code: the last result.
constexpr std::int32_t kZipLastResult = 1;
