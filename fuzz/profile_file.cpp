// The profile functions on any file: reading values through every buffer
// size edge, in both text widths, then changing and saving the file.
#include "platform/win32/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string scratchFile()
{
    // The process id keeps fuzzers running side by side from overwriting each other's file.
    return "/tmp/vantiro-fuzz-profile-" + std::to_string(getpid()) + ".ini";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once per process; each input then replaces the whole file, since "wb" truncates it.
    static const std::string path = scratchFile();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    ProfileFile file = ProfileFile::load(path);
    for (const std::string& group : file.groups()) {
        file.value(group, "name");
        file.value(group, "ver");
    }
    // Four bytes hold exactly "def" and its terminator, so any longer value has to be cut.
    char small[4], large[512];
    for (const char* key : {"ver", "name", "type"}) {
        GetPrivateProfileString("config", key, "def", small, sizeof small, path.c_str());
        GetPrivateProfileString("config", key, "", large, sizeof large, path.c_str());
        GetPrivateProfileInt("config", key, 7, path.c_str());
    }
    // Copying byte by byte into UTF-16 units is correct only while the path is plain ASCII.
    const std::u16string widePath(path.begin(), path.end());
    char16_t wide[3], wideLarge[300];
    GetPrivateProfileStringW(u"filtername", u"name", u"Vantiro", wide, 3, widePath.c_str());
    GetPrivateProfileStringW(u"filtername", u"name", u"", wideLarge, 300, widePath.c_str());
    // Up to 40 raw input bytes become the value, so line breaks, brackets and zero bytes can occur
    // in it.
    file.setValue("config", "ver", std::string(reinterpret_cast<const char*>(data), size < 40 ? size : 40));
    file.removeKey("filtername", "name");
    if (!file.groups().empty())
        file.removeGroup(file.groups().front());
    file.save(path);
    // Parses what save wrote, including that raw value.
    ProfileFile::load(path);
    return 0;
}
