// The zip reader on any bytes: opening, listing every item, reading each into
// memory in small parts, and looking names up.
#include "app/zip/ZipReader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ZipHandle* handle = openZipMemory(data, size, size % 2 ? "secret" : nullptr);
    if (!handle)
        return 0;
    ZipEntry entry;
    if (readZipEntry(handle, -1, &entry) == kZipOk) {
        const std::int32_t count = entry.index < 64 ? entry.index : 64;
        std::vector<std::uint8_t> buffer(4096);
        for (std::int32_t i = 0; i < count; ++i) {
            ZipEntry item;
            if (readZipEntry(handle, i, &item) != kZipOk)
                continue;
            // Bounded reads: an archive may claim gigabytes.
            for (int part = 0; part < 64; ++part)
                if (unzipItemToMemory(handle, i, buffer.data(), buffer.size()) != kZipMoreData)
                    break;
            findZipItem(handle, item.name, true, nullptr, nullptr);
        }
    }
    char text[64];
    zipResultText(kZipLastResult, text, sizeof text);
    closeZip(handle);
    return 0;
}
