// The update server's answer is outside input: the reader must take any
// bytes without reading past them, and values never exceed their limit.
#include "launcher/updater/UpdateConfigText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const char* sections[] = {"OvelaCameraUpdate", "config", "comment", ""};
    const char* keys[] = {"Name", "Version", "filesize", "config0", "MaxSpeed", "showversion", ""};
    for (const char* section : sections) {
        for (const char* key : keys) {
            const std::size_t limit = *key ? 259 : 1048575;
            const std::string value = UpdateConfigText::value(text, section, key, "default", limit);
            if (value != "default" && value.size() > limit)
                std::abort();
            if (!*key)
                UpdateConfigText::notes(value);
        }
    }
    return 0;
}
