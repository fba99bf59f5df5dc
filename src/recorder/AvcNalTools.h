#pragma once

#include <cstdint>

// H.264 byte-stream tools for the live push: start-code search, conversion
// to 4-byte length prefixes, and picking out the parameter sets.
namespace AvcNalTools {

using byte = std::uint8_t;

// First start code (00 00 01, or 00 00 00 01 taken whole) at or after begin;
// end when there is none. A start code whose 01 is the range's last byte is
// not found.
const byte* findStartCode(const byte* begin, const byte* end);

// Writes each unit as a 4-byte big-endian length and its bytes. The output
// is at most length + 1 byte per unit (bytes before the first start code are
// dropped); outCapacity bounds it: false, with *outLength 0, when it would
// not fit.
bool toLengthPrefixed(const byte* data, int length, byte* out, unsigned outCapacity, unsigned* outLength);

// As toLengthPrefixed, then copies the sequence and picture parameter sets
// (header byte included) into sps/pps when given (each holding setCapacity
// bytes; a longer set is not copied) and sets *idr for an IDR slice.
bool splitAvcFrame(const byte* data, int length, byte* out, unsigned outCapacity, unsigned* outLength, byte* sps,
    int* spsLength, byte* pps, int* ppsLength, int setCapacity, bool* idr);

} // namespace AvcNalTools
