// LRC lyric files as they come from users and downloads: any bytes, in
// UTF-16, UTF-8 or GBK.
#include "src/overlays/CLyric.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CLyric lyric;
    lyric.LoadBytes(std::string(reinterpret_cast<const char*>(data), size), 0);
    std::uint32_t last = 0;
    for (const CLyric::Line& line : lyric.lines()) {
        if (line.time < last)
            __builtin_trap(); // lines stay sorted
        last = line.time;
    }
    if (lyric.lines().size() > std::size_t(CLyric::kMaxLines))
        __builtin_trap();
    CLyric::Line line;
    for (std::uint32_t t : {0u, 1u, 5000u, last, last + 1})
        lyric.lineText(lyric.lineAt(t, 0), line);
    return 0;
}
