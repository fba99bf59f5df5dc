// The byte-stream tools on any bytes, with output room both ample and short.
#include "src/recorder/AvcNalTools.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Keeps the length well within int and each run short.
    if (size > (1u << 20))
        return 0;
    const int length = int(size);
    // An input of 300 bytes is tried with room for 464 and then for 150.
    for (unsigned capacity : {unsigned(size) + 64 + unsigned(size) / 3, unsigned(size) / 2}) {
        // The extra byte keeps out.data() a real pointer when the capitalised room is 0, as for an
        // input of one byte.
        std::vector<std::uint8_t> out(capacity + 1);
        std::uint8_t sps[64], pps[64];
        int spsLength = 0, ppsLength = 0;
        bool idr = false;
        unsigned outLength = 0;
        if (AvcNalTools::splitAvcFrame(
                data, length, out.data(), capacity, &outLength, sps, &spsLength, pps, &ppsLength, 64, &idr)
            && outLength > capacity)
            std::abort();
        if (spsLength > 64 || ppsLength > 64)
            std::abort();
    }
    const std::uint8_t* end = data + size;
    for (const std::uint8_t* p = data; p < end;) {
        const std::uint8_t* found = AvcNalTools::findStartCode(p, end);
        if (found < p || found > end)
            std::abort();
        if (found == end)
            break;
        // Stepping past the start code makes each round advance, even when it was found at p
        // itself.
        p = found + 3;
    }
    return 0;
}
