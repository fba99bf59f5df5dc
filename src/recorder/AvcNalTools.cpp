/*
 * Turns an H.264 byte stream, with units parted by start codes, into units led by 4-byte lengths,
 * and picks out parameter sets. findStartCode marks where units begin and end, toLengthPrefixed
 * copies the bytes between, and splitAvcFrame then walks the finished output by its lengths
 * instead of scanning the input again. No state is kept between calls.
 */
#include "src/recorder/AvcNalTools.h"

#include <cstring>

namespace AvcNalTools {

namespace {
constexpr int kSpsType = 7;
constexpr int kPpsType = 8;
constexpr int kIdrType = 5;
} // namespace

const byte* findStartCode(const byte* begin, const byte* end)
{
    if (end - begin < 4)
        return end;
    for (const byte* p = begin; p <= end - 4; ++p) {
        if (p[0] == 0 && p[1] == 0 && p[2] == 1) {
            // For 00 00 00 01 the match comes at the second zero, so one step back takes the whole
            // code.
            if (p > begin && p[-1] == 0)
                return p - 1;
            return p;
        }
    }
    return end;
}

bool toLengthPrefixed(const byte* data, int length, byte* out, unsigned outCapacity, unsigned* outLength)
{
    *outLength = 0;
    if (!data || length <= 0)
        return true;
    const byte* end = data + length;
    // With no start code this is end: the loop is skipped and the result is true with length 0.
    const byte* p = findStartCode(data, end);
    unsigned written = 0;
    while (p < end) {
        while (p < end && *p == 0)
            ++p;
        if (p < end)
            ++p; // the 01 of the start code
        const byte* unit = p;
        const byte* next = findStartCode(unit, end);
        // Zeros before the next start code belong to it.
        unsigned size = unsigned(next - unit);
        // The last unit has no start code after it, so its trailing zeros stay.
        while (next < end && size > 0 && unit[size - 1] == 0)
            --size;
        // Tested before this unit is written, so out is never overrun; earlier units may already
        // be there.
        if (std::size_t(written) + 4 + size > outCapacity) {
            *outLength = 0;
            return false;
        }
        // A unit of 300 bytes gets the prefix 00 00 01 2C.
        out[written] = byte(size >> 24);
        out[written + 1] = byte(size >> 16);
        out[written + 2] = byte(size >> 8);
        out[written + 3] = byte(size);
        if (size)
            std::memcpy(out + written + 4, unit, size);
        written += 4 + size;
        p = next;
    }
    *outLength = written;
    return true;
}

bool splitAvcFrame(const byte* data, int length, byte* out, unsigned outCapacity, unsigned* outLength, byte* sps,
    int* spsLength, byte* pps, int* ppsLength, int setCapacity, bool* idr)
{
    if (!toLengthPrefixed(data, length, out, outCapacity, outLength))
        return false;
    unsigned offset = 0;
    while (offset + 4 <= *outLength) {
        const unsigned size = unsigned(out[offset]) << 24 | unsigned(out[offset + 1]) << 16
            | unsigned(out[offset + 2]) << 8 | unsigned(out[offset + 3]);
        const byte* unit = out + offset + 4;
        if (size > 0) {
            // The low five bits hold the type: 0x67 gives 7, 0x65 gives 5.
            const int type = unit[0] & 0x1f;
            if (type == kSpsType && sps && spsLength && int(size) <= setCapacity) {
                std::memcpy(sps, unit, size);
                *spsLength = int(size);
            } else if (type == kPpsType && pps && ppsLength && int(size) <= setCapacity) {
                std::memcpy(pps, unit, size);
                *ppsLength = int(size);
            } else if (type == kIdrType && idr) {
                *idr = true;
            }
        }
        offset += size + 4;
    }
    return true;
}

} // namespace AvcNalTools
